#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// One hand's tactile lists as the engineering feeders hand them over.
struct TactileHandData {
    QList<int> thumb;
    QList<int> indexFinger;
    QList<int> middleFinger;
    QList<int> ringFinger;
    QList<int> pinkyFinger;
    QList<int> palm;
    QList<int> back;
};

// The five fingertip lists alone.
struct TactileFingertipData {
    QList<int> thumb;
    QList<int> indexFinger;
    QList<int> middleFinger;
    QList<int> ringFinger;
    QList<int> pinkyFinger;
};

// The latest tactile values of one hand, one list per sensor region, for the
// tactile pictures and heat maps of the pages.
class PressureDisplayBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList thumbData READ thumbData NOTIFY thumbDataChanged)
    Q_PROPERTY(QVariantList indexFingerData READ indexFingerData NOTIFY indexFingerDataChanged)
    Q_PROPERTY(QVariantList middleFingerData READ middleFingerData NOTIFY middleFingerDataChanged)
    Q_PROPERTY(QVariantList ringFingerData READ ringFingerData NOTIFY ringFingerDataChanged)
    Q_PROPERTY(QVariantList pinkyFingerData READ pinkyFingerData NOTIFY pinkyFingerDataChanged)
    Q_PROPERTY(QVariantList palmData READ palmData NOTIFY palmDataChanged)
    Q_PROPERTY(QVariantList backData READ backData NOTIFY backDataChanged)
    Q_PROPERTY(bool fingertipOnly READ fingertipOnly WRITE setFingertipOnly NOTIFY fingertipOnlyChanged)
    Q_PROPERTY(int gr3TotalPoints READ gr3TotalPoints NOTIFY gr3TotalPointsChanged)
    Q_PROPERTY(int km3TotalPoints READ km3TotalPoints NOTIFY km3TotalPointsChanged)

public:
    explicit PressureDisplayBackend(QObject* parent = nullptr);

    QVariantList thumbData() const { return thumb_; }
    QVariantList indexFingerData() const { return index_; }
    QVariantList middleFingerData() const { return middle_; }
    QVariantList ringFingerData() const { return ring_; }
    QVariantList pinkyFingerData() const { return pinky_; }
    QVariantList palmData() const { return palm_; }
    QVariantList backData() const { return back_; }
    bool fingertipOnly() const { return fingertipOnly_; }
    void setFingertipOnly(bool fingertipOnly);
    int gr3TotalPoints() const { return gr3TotalPoints_; }
    int km3TotalPoints() const { return km3TotalPoints_; }

    // Every entry below emits the change signal of each list it writes, also
    // when the values are the same as before: the views refresh on every poll.

    void setFingerData(const QList<int>& thumb, const QList<int>& indexFinger, const QList<int>& middleFinger,
                       const QList<int>& ringFinger, const QList<int>& pinkyFinger);
    void setRegionData(const QList<int>& thumb, const QList<int>& indexFinger, const QList<int>& middleFinger,
                       const QList<int>& ringFinger, const QList<int>& pinkyFinger, const QList<int>& palm,
                       const QList<int>& back);
    void setHandData(const TactileHandData& data);
    // Palm and back keep their values.
    void setFingertipData(const TactileFingertipData& data);
    // The two faces of a two-face gripper: face A as the thumb list, face B as the index list.
    void setGripperFaceData(const QList<int>& faceA, const QList<int>& faceB);
    void setKm3TotalPoints(int total);

signals:
    void thumbDataChanged();
    void indexFingerDataChanged();
    void middleFingerDataChanged();
    void ringFingerDataChanged();
    void pinkyFingerDataChanged();
    void palmDataChanged();
    void backDataChanged();
    void fingertipOnlyChanged();
    void gr3TotalPointsChanged();
    void km3TotalPointsChanged();

private:
    QVariantList thumb_, index_, middle_, ring_, pinky_, palm_, back_;
    bool fingertipOnly_ = false;
    int gr3TotalPoints_ = 0;
    int km3TotalPoints_ = 0;
};

} // namespace corvane::hmi
