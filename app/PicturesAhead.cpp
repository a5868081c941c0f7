#include "PicturesAhead.h"

#include <QImage>
#include <QImageReader>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane::hmi {

namespace {

// As Qt Quick reads a picture file for an Image without a source size.
QImage readPicture(const QString& file)
{
    QImageReader reader(file);
    QImage image;
    reader.read(&image);
    return image;
}

// The provider's id of the picture at `index`: its position, then its file
// name for whoever reads a log or a URL.
QString pictureId(qsizetype index, const QUrl& url)
{
    return QString::number(index) + QLatin1Char('/') + url.fileName();
}

} // namespace

struct PicturesAhead::Decoding {
    std::mutex mutex;
    std::condition_variable decoded;
    // The pictures decoded so far, from the first on.
    qsizetype done = 0;
    std::vector<QImage> images;
    std::vector<bool> taken;
    QStringList files;
};

namespace {

class AheadProvider final : public QQuickImageProvider {
public:
    explicit AheadProvider(std::shared_ptr<PicturesAhead::Decoding> decoding)
        : QQuickImageProvider(QQuickImageProvider::Image), decoding_(std::move(decoding))
    {
    }

    // Asked for with no source size, so `requestedSize` is not looked at:
    // the picture is given whole, as Qt Quick reads it.
    QImage requestImage(const QString& id, QSize* size, const QSize&) override
    {
        bool ok = false;
        const qsizetype index = id.section(QLatin1Char('/'), 0, 0).toLongLong(&ok);
        if (!ok || index < 0 || index >= decoding_->files.size())
            return {};
        QImage image;
        {
            std::unique_lock lock(decoding_->mutex);
            decoding_->decoded.wait(lock, [this, index] { return decoding_->done > index; });
            if (!decoding_->taken[size_t(index)]) {
                decoding_->taken[size_t(index)] = true;
                image = std::exchange(decoding_->images[size_t(index)], QImage());
            }
        }
        if (image.isNull())
            image = readPicture(decoding_->files.at(index));
        if (size)
            *size = image.size();
        return image;
    }

private:
    std::shared_ptr<PicturesAhead::Decoding> decoding_;
};

} // namespace

PicturesAhead::PicturesAhead(QString providerName, QList<QUrl> pictures)
    : providerName_(std::move(providerName)), pictures_(std::move(pictures)), decoding_(std::make_shared<Decoding>())
{
    for (const QUrl& url : pictures_)
        decoding_->files.append(fileOf(url));
    decoding_->images.resize(size_t(pictures_.size()));
    decoding_->taken.resize(size_t(pictures_.size()), false);
    try {
        decoder_ = std::thread([decoding = decoding_] {
            for (const QString& file : std::as_const(decoding->files)) {
                QImage image = readPicture(file);
                std::lock_guard lock(decoding->mutex);
                decoding->images[size_t(decoding->done)] = std::move(image);
                ++decoding->done;
                decoding->decoded.notify_all();
            }
        });
    } catch (...) {
        // No thread to spare: nothing is installed and the page reads its
        // pictures itself.
        decoding_.reset();
    }
}

PicturesAhead::~PicturesAhead()
{
    if (decoder_.joinable())
        decoder_.join();
}

void PicturesAhead::install(QQmlEngine& engine)
{
    if (!decoding_)
        return;
    engine.addImageProvider(providerName_, new AheadProvider(decoding_));
    engine.addUrlInterceptor(this);
}

QUrl PicturesAhead::intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type)
{
    if (type != QQmlAbstractUrlInterceptor::UrlString)
        return url;
    const qsizetype index = pictures_.indexOf(url);
    if (index < 0)
        return url;
    QUrl provided;
    provided.setScheme(QStringLiteral("image"));
    provided.setHost(providerName_);
    provided.setPath(QLatin1Char('/') + pictureId(index, url));
    return provided;
}

QString PicturesAhead::fileOf(const QUrl& url)
{
    return QLatin1Char(':') + url.path();
}

} // namespace corvane::hmi
