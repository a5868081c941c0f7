#include "LoginPictures.h"

#include <QImage>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace corvane::hmi {

namespace {

constexpr auto kProviderName = "kaldorbench-login";
constexpr auto kBackgroundId = "login33.png";

// As Qt Quick reads a picture file for an Image without a source size.
QImage readPicture(const QString& file)
{
    QImageReader reader(file);
    QImage image;
    reader.read(&image);
    return image;
}

} // namespace

struct LoginPictures::Decoding {
    std::mutex mutex;
    std::condition_variable decoded;
    bool done = false;
    bool taken = false;
    QImage background;
};

namespace {

class LoginPictureProvider final : public QQuickImageProvider {
public:
    explicit LoginPictureProvider(std::shared_ptr<LoginPictures::Decoding> decoding)
        : QQuickImageProvider(QQuickImageProvider::Image), decoding_(std::move(decoding))
    {
    }

    // The page gives the background no source size, so `requestedSize` is
    // not looked at: the picture is given whole, as Qt Quick reads it.
    QImage requestImage(const QString& id, QSize* size, const QSize&) override
    {
        if (id != QLatin1String(kBackgroundId))
            return {};
        QImage image;
        {
            // The decoded picture is handed over once; a later request (the
            // page loaded again after Qt Quick's cache let it go) reads the
            // file anew.
            std::unique_lock lock(decoding_->mutex);
            decoding_->decoded.wait(lock, [this] { return decoding_->done; });
            if (!decoding_->taken) {
                decoding_->taken = true;
                image = std::exchange(decoding_->background, QImage());
            }
        }
        if (image.isNull())
            image = readPicture(LoginPictures::backgroundFile());
        if (size)
            *size = image.size();
        return image;
    }

private:
    std::shared_ptr<LoginPictures::Decoding> decoding_;
};

} // namespace

LoginPictures::LoginPictures() : decoding_(std::make_shared<Decoding>())
{
    try {
        decoder_ = std::thread([decoding = decoding_] {
            QImage image = readPicture(backgroundFile());
            std::lock_guard lock(decoding->mutex);
            decoding->background = std::move(image);
            decoding->done = true;
            decoding->decoded.notify_all();
        });
    } catch (...) {
        // No thread to spare: nothing is installed and the page reads its
        // picture itself.
        decoding_.reset();
    }
}

LoginPictures::~LoginPictures()
{
    if (decoder_.joinable())
        decoder_.join();
}

void LoginPictures::install(QQmlEngine& engine)
{
    if (!decoding_)
        return;
    engine.addImageProvider(QString::fromLatin1(kProviderName), new LoginPictureProvider(decoding_));
    engine.addUrlInterceptor(this);
}

QUrl LoginPictures::intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type)
{
    if (type == QQmlAbstractUrlInterceptor::UrlString && url == backgroundUrl()) {
        QUrl provided;
        provided.setScheme(QStringLiteral("image"));
        provided.setHost(QString::fromLatin1(kProviderName));
        provided.setPath(QLatin1Char('/') + QLatin1String(kBackgroundId));
        return provided;
    }
    return url;
}

QUrl LoginPictures::backgroundUrl()
{
    return QUrl(QStringLiteral("qrc:/image/login33.png"));
}

QString LoginPictures::backgroundFile()
{
    return QStringLiteral(":/image/login33.png");
}

} // namespace corvane::hmi
