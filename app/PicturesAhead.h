#pragma once

#include <QList>
#include <QQmlAbstractUrlInterceptor>
#include <QString>
#include <QUrl>

#include <memory>
#include <thread>

class QQmlEngine;

namespace corvane::hmi {

// A page's pictures decoded on a thread of their own, in the order given,
// from the moment this is made, while the UI thread goes on building the
// page, instead of on the UI thread when the page's Image asks for each.
// Installed on an engine before its page loads and kept until that engine
// is gone: the page's Image then gets the same picture through an image
// provider, without decoding it itself. A picture not decoded yet when asked
// for is waited for; the wait is at most what decoding it on the UI thread
// would have taken. Each decoded picture is handed over once: a later request
// (the page made anew once Qt Quick's cache let it go) reads the file as the
// page would, so the decoded copy is not held for the whole run. A page
// loaded by an engine without it reads its files as before.
//
// Only pictures a page shows at their own size belong here: the provider
// gives each whole, as Qt Quick reads a file for an Image with no source size.
class PicturesAhead : public QQmlAbstractUrlInterceptor {
public:
    // `pictures` are the qrc: URLs the pages name them by.
    PicturesAhead(QString providerName, QList<QUrl> pictures);
    ~PicturesAhead() override;
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // Gives `engine` the provider and sends the pictures' URLs to it; nothing
    // when no thread could be had for the decoding.
    void install(QQmlEngine& engine);

    QUrl intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type) override;

    // The resource a qrc: URL names (qrc:/image/a.png is :/image/a.png).
    static QString fileOf(const QUrl& url);

    struct Decoding;

private:
    const QString providerName_;
    const QList<QUrl> pictures_;
    std::shared_ptr<Decoding> decoding_;
    std::thread decoder_;
};

} // namespace corvane::hmi
