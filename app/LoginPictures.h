#pragma once

#include "PicturesAhead.h"

#include <QString>
#include <QUrl>

namespace corvane::hmi {

// The login page's background decoded ahead (PicturesAhead), from before the
// application object is made: installed on the login's engine before the
// page loads and kept until that engine is gone.
class LoginPictures final : public PicturesAhead {
public:
    LoginPictures();

    // The URL the page names the background by, and the resource it is read from.
    static QUrl backgroundUrl();
    static QString backgroundFile();
};

} // namespace corvane::hmi
