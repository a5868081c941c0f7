#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlApplicationEngine;

namespace corvane::hmi {

// Controller of the engineering role's main window. The visible window is the
// QML ApplicationWindow of CorvMainPage; this object owns the page's engine
// (when it made one), and is published to QML as the singleton instance
// "CorvMainWindow".
class CorvMainWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CorvMainWindow is created by the login")

public:
    CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent = nullptr);
    ~CorvMainWindow() override;

    static CorvMainWindow* instance();

    void show();

signals:
    void windowClosed();

private:
    void setupEngine();

    static CorvMainWindow* s_instance_;
    QQmlApplicationEngine* engine_ = nullptr;
};

} // namespace corvane::hmi
