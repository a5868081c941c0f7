/*
 * Hands the login background to PicturesAhead as its single picture.
 */
#include "LoginPictures.h"

namespace corvane::hmi {

LoginPictures::LoginPictures() : PicturesAhead(QStringLiteral("kaldorbench-login"), {backgroundUrl()})
{
}

QUrl LoginPictures::backgroundUrl()
{
    return QUrl(QStringLiteral("qrc:/image/login33.png"));
}

QString LoginPictures::backgroundFile()
{
    // Derived from the URL, so a new picture is set only there.
    return fileOf(backgroundUrl());
}

} // namespace corvane::hmi
