#include "backends/engineering/CorvMainWindow.h"

#include <QDebug>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace corvane::hmi {

CorvMainWindow* CorvMainWindow::s_instance_ = nullptr;

CorvMainWindow::CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent)
    : QObject(parent)
    , engine_(engine)
{
    Q_UNUSED(productType);
    qDebug() << "[CorvMainWindow] ctor BEGIN, engine=" << engine;
    s_instance_ = this;
    setupEngine();
    qDebug() << "[CorvMainWindow] ctor END";
}

CorvMainWindow::~CorvMainWindow()
{
    if (s_instance_ == this)
        s_instance_ = nullptr;
    if (engine_ && engine_->parent() == this)
        delete engine_;
    engine_ = nullptr;
}

CorvMainWindow* CorvMainWindow::instance() { return s_instance_; }

void CorvMainWindow::setupEngine()
{
    if (!engine_) {
        engine_ = new QQmlApplicationEngine(this);
        engine_->addImportPath(QStringLiteral("qrc:/"));
        qDebug() << "[CorvMainWindow] created NEW engine:" << engine_;
    }
    connect(engine_, &QQmlApplicationEngine::objectCreated, this,
            [this](QObject* obj, const QUrl& url) {
                if (!obj) {
                    qWarning() << "[CorvMainWindow] Failed to create QML object:" << url;
                    return;
                }
                if (auto* window = qobject_cast<QQuickWindow*>(obj))
                    // QQuickCloseEvent is not a public type, so the signal is joined by meta-method.
                    connect(window, QMetaMethod::fromSignal(&QQuickWindow::closing), this,
                            QMetaMethod::fromSignal(&CorvMainWindow::windowClosed));
            });
    engine_->load(QUrl(QStringLiteral("qrc:/KaldorBench/main/CorvMainPage.qml")));
}

void CorvMainWindow::show()
{
    qDebug() << "[CorvMainWindow] show() BEGIN, engine_=" << engine_;
    if (!engine_)
        return;
    const QList<QObject*> roots = engine_->rootObjects();
    qDebug() << "[CorvMainWindow] show() rootObjects count=" << roots.size();
    for (qsizetype i = roots.size() - 1; i >= 0; --i) {
        auto* window = qobject_cast<QQuickWindow*>(roots.at(i));
        qDebug() << "[CorvMainWindow] show() rootObject[" << i << "]=" << roots.at(i)
                 << "isWindow=" << (window != nullptr);
        if (window) {
            qDebug() << "[CorvMainWindow] showing window:" << window;
            window->showMaximized();
            return;
        }
    }
    qWarning() << "[CorvMainWindow] show() no QQuickWindow found!";
}

} // namespace corvane::hmi
