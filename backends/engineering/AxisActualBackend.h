/*
 * Declares the state behind a single joint tile and the two sides that work with it. The page
 * reads the state through properties and calls the invokable methods, which take a number or the
 * text of an entry field. C++ code calls the plain setters, among them the ones with 16-bit
 * arguments for positions and limits. Actions leave as signals that, apart from the warning, carry
 * the joint's index first, so one receiver can serve several tiles.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace corvane::hmi {

// Model of one joint tile of the calibration page. It checks the engineer's
// entries against the joint's range, keeps the commanded position inside it
// and turns every action into a request signal; the calibration backend
// carries the requests out and feeds the measured values back.
class AxisActualBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int axisIndex READ axisIndex WRITE setAxisIndex NOTIFY axisIndexChanged)
    Q_PROPERTY(QString axisTitle READ axisTitle NOTIFY axisIndexChanged)
    Q_PROPERTY(int commandPosition READ commandPosition NOTIFY commandPositionChanged)
    Q_PROPERTY(int positionState READ positionState NOTIFY positionStateChanged)
    Q_PROPERTY(int maxPosition READ maxPosition WRITE setMaxPosition NOTIFY maxPositionChanged)
    Q_PROPERTY(int minPosition READ minPosition WRITE setMinPosition NOTIFY minPositionChanged)
    Q_PROPERTY(int currentMinLimit READ currentMinLimit NOTIFY currentMinLimitChanged)
    Q_PROPERTY(int currentMaxLimit READ currentMaxLimit NOTIFY currentMaxLimitChanged)
    Q_PROPERTY(bool showButtonVisible READ showButtonVisible NOTIFY showButtonVisibleChanged)
    Q_PROPERTY(bool resetEnabled READ resetEnabled NOTIFY resetEnabledChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)

public:
    explicit AxisActualBackend(QObject* parent = nullptr);

    int axisIndex() const { return axisIndex_; }
    // Built from the index on each read and not stored, which is why the axisTitle property uses
    // axisIndexChanged as its notifier: index 3 gives "#3".
    QString axisTitle() const { return QStringLiteral("#%1").arg(axisIndex_); }
    int commandPosition() const { return commandPosition_; }
    int positionState() const { return positionState_; }
    int maxPosition() const { return maxPosition_; }
    int minPosition() const { return minPosition_; }
    int currentMinLimit() const { return currentMinLimit_; }
    int currentMaxLimit() const { return currentMaxLimit_; }
    bool showButtonVisible() const { return showButtonVisible_; }
    bool resetEnabled() const { return resetEnabled_; }
    bool connected() const { return connected_; }

    void setAxisIndex(int index);
    void setMinPosition(int min);
    void setMaxPosition(int max);
    void setConnected(bool connected);
    // The property has no WRITE, so QML can only read this flag; C++ has to set it.
    void setShowButtonVisible(bool visible);
    void setCommandPosition(qint16 pos);
    // Both limits come in together, and their properties are read-only for QML. What an engineer
    // types enters through saveMinLimit and saveMaxLimit instead.
    void setCurrentLimits(qint16 minLimit, qint16 maxLimit);
    void setPositionState(qint16 pos);

    Q_INVOKABLE void setPositionFromUi(int pos);
    Q_INVOKABLE void homingFromUi(const QString& text);
    Q_INVOKABLE void showDetails();
    Q_INVOKABLE void saveMinLimit(const QString& text);
    Q_INVOKABLE void saveMaxLimit(const QString& text);
    Q_INVOKABLE void resetLimits();
    Q_INVOKABLE void moveToZero();
    Q_INVOKABLE void moveToMax();

signals:
    void axisIndexChanged();
    void commandPositionChanged();
    void positionStateChanged();
    void maxPositionChanged();
    void minPositionChanged();
    void currentMinLimitChanged();
    void currentMaxLimitChanged();
    void showButtonVisibleChanged();
    void resetEnabledChanged();
    void connectedChanged();
    // Positions are kept as int but travel as int16_t, so a value must lie within -32768 to 32767
    // to arrive unchanged. The default top of the range, 4095, does.
    void setActualPosRequested(int index, int16_t pos);
    void actualHomingRequested(int index, int value);
    void actualShowRequested(int index);
    void setMinPosRequested(int index, int16_t pos);
    void setMaxPosRequested(int index, int16_t pos);
    void setPositionBDRequested(int index, int16_t pos);
    void warningRequested(QString title, QString message);

private:
    // Being const, it works out a value without touching commandPosition_; storing is a separate
    // step.
    int clamped(int value) const;
    void storeCommand(int value);
    void moveTo(int end);
    // A limit entry that reads as an integer within the range, or none.
    bool readLimit(const QString& text, int* value);

    int axisIndex_ = 0;
    int commandPosition_ = 0;
    int positionState_ = 0;
    int currentMinLimit_ = 0;
    int currentMaxLimit_ = 0;
    bool showButtonVisible_ = true;
    // No public setter exists, so this flag changes only from inside the class.
    bool resetEnabled_ = false;
    bool connected_ = false;
    // Until the range setters are called the tile spans 0 to 4095, both ends included.
    int maxPosition_ = 4095;
    int minPosition_ = 0;
};

} // namespace corvane::hmi
