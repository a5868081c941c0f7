#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QString>
#include <QUrl>

#include <memory>
#include <thread>

class QQmlEngine;

namespace corvane::hmi {

// The login page's background decoded on a thread of its own from the moment
// this is made, while the UI thread starts the application and builds the
// page, instead of on the UI thread when the page's Image asks for it. Made
// before the application object, installed on the login's engine before the
// page loads and kept until that engine is gone: the page's Image then gets
// the same picture, through an image provider, without decoding it itself.
// A page loaded by an engine without it reads the file as before.
class LoginPictures final : public QQmlAbstractUrlInterceptor {
public:
    LoginPictures();
    ~LoginPictures() override;
    LoginPictures(const LoginPictures&) = delete;
    LoginPictures& operator=(const LoginPictures&) = delete;

    // Gives `engine` the provider and sends the background's URL to it.
    void install(QQmlEngine& engine);

    QUrl intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type) override;

    // The URL the page names the background by, and the resource it is read from.
    static QUrl backgroundUrl();
    static QString backgroundFile();

    struct Decoding;

private:
    std::shared_ptr<Decoding> decoding_;
    std::thread decoder_;
};

} // namespace corvane::hmi
