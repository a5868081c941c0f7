#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace corvane::kaldor {
class KaldorM4;
class PrivateKaldor;
} // namespace corvane::kaldor

namespace corvane::hmi {

// Model of the main page's resistance test popup. The engineering window
// hands it the hand (the private interface for the 10-joint test, the
// 20-joint product class for the other), pauses polling and shows it; the
// popup's closing resumes polling.
class ResistanceTestBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    explicit ResistanceTestBackend(QObject* parent = nullptr);

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool isRunning() const { return running_; }

    void setPrivateHand(corvane::kaldor::PrivateKaldor* hand);
    void setKM4UHand(corvane::kaldor::KaldorM4* hand, int jointCount);
    void setRightHand(bool right) { rightHand_ = right; }

    corvane::kaldor::PrivateKaldor* privateHand() const { return privateHand_; }
    corvane::kaldor::KaldorM4* km4Hand() const { return km4Hand_; }
    int jointCount() const { return jointCount_; }
    bool rightHand() const { return rightHand_; }

signals:
    void requestPausePolling();
    void requestResumePolling();
    void visibleChanged();
    void runningChanged();
    void errorOccurred(QString source, QString message);

private:
    bool visible_ = false;
    bool running_ = false;
    bool rightHand_ = true;
    int jointCount_ = 10;
    corvane::kaldor::PrivateKaldor* privateHand_ = nullptr;
    corvane::kaldor::KaldorM4* km4Hand_ = nullptr;
};

} // namespace corvane::hmi
