#pragma once

#include "app/LongTasks.h"
#include "connection/ProductCatalog.h"
#include "kaldor/KaldorTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::hmi {

class AxisSimpleBackend;

// Action playback of the engineering main page: the stored actions of the
// current product, playing typed positions on all joints, the hand's preset
// gestures, saving the joints' positions as an action and opening the
// product's custom action file.
//
// Threading rule. Everything runs on the UI thread but the saves, each a long
// task of this object's own (app/LongTasks.h) that appends to the product's
// file through the action store; waitForSaves and this object's end wait for
// them.
class ActionPlaybackBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList actionList READ actionList NOTIFY actionListChanged)

public:
    explicit ActionPlaybackBackend(QObject* parent = nullptr);
    // Waits for the saves still pending (see waitForSaves).
    ~ActionPlaybackBackend() override;

    void init(int jointCount, ProductType productType, const QList<AxisSimpleBackend*>& tiles);
    bool reloadActions();
    void setConnected(bool connected) { connected_.store(connected); }
    // Appends the action to the product's custom file on a thread of its own.
    void saveAction(const QString& name, const std::vector<uint16_t>& positions);
    // Returns once every save asked for so far has ended. A save holds the
    // action store, so whoever deletes the store calls this first.
    void waitForSaves();

    QStringList actionList() const { return actionList_; }
    int jointCount() const { return jointCount_; }

    Q_INVOKABLE void loadActionClicked(const QString& name);
    Q_INVOKABLE void playActionClicked(const QVariantList& positions);
    Q_INVOKABLE void presetPlayClicked(int gestureId);
    Q_INVOKABLE void refreshConfigClicked();
    Q_INVOKABLE void openConfigClicked();

    // The desktop's opener of a local file; tests put their own in (null
    // puts the desktop's back).
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpenerForTests(UrlOpener opener);

signals:
    void actionListChanged();
    void actionPositionsLoaded(QVariantList positions);
    void allPositionSetRequested(std::vector<uint16_t> pos);
    void setHandGestureRequest(int gestureId);
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void inputActionNameRequested();
    void configLoaded();

private:
    int jointCount_ = 10;
    ProductType productType_ = ProductType::KaldorM1;
    QList<QPointer<AxisSimpleBackend>> tiles_;
    std::atomic<bool> connected_{false};
    QStringList actionList_;
    // Last: it ends first.
    LongTasks saves_{this};
};

} // namespace corvane::hmi
