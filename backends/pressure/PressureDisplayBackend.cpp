/*
 * Converts integer tactile lists into QVariantLists and keeps the latest one per region for QML
 * bindings. The hand, fingertip and gripper entries all end in setRegionData or setFingerData,
 * which store the lists and then announce them. The fingertip flag and the two point totals signal
 * only when their value changes.
 */
#include "backends/pressure/PressureDisplayBackend.h"

namespace corvane::hmi {

namespace {

QVariantList toVariantList(const QList<int>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (int v : values)
        list.append(v);
    return list;
}

} // namespace

PressureDisplayBackend::PressureDisplayBackend(QObject* parent)
    : QObject(parent)
{
}

void PressureDisplayBackend::setFingerData(const QList<int>& thumb, const QList<int>& indexFinger,
                                           const QList<int>& middleFinger, const QList<int>& ringFinger,
                                           const QList<int>& pinkyFinger)
{
    thumb_ = toVariantList(thumb);
    index_ = toVariantList(indexFinger);
    middle_ = toVariantList(middleFinger);
    ring_ = toVariantList(ringFinger);
    pinky_ = toVariantList(pinkyFinger);
    // Emitted once all five lists are stored, so a directly connected handler of the first signal
    // already reads the new values of the other fingers.
    emit thumbDataChanged();
    emit indexFingerDataChanged();
    emit middleFingerDataChanged();
    emit ringFingerDataChanged();
    emit pinkyFingerDataChanged();
}

void PressureDisplayBackend::setRegionData(const QList<int>& thumb, const QList<int>& indexFinger,
                                           const QList<int>& middleFinger, const QList<int>& ringFinger,
                                           const QList<int>& pinkyFinger, const QList<int>& palm,
                                           const QList<int>& back)
{
    // The finger signals fire in here, before palm_ and back_ are written; a direct handler of
    // them still reads the previous palm and back.
    setFingerData(thumb, indexFinger, middleFinger, ringFinger, pinkyFinger);
    palm_ = toVariantList(palm);
    back_ = toVariantList(back);
    emit palmDataChanged();
    emit backDataChanged();
}

void PressureDisplayBackend::setHandData(const TactileHandData& data)
{
    setRegionData(data.thumb, data.indexFinger, data.middleFinger, data.ringFinger, data.pinkyFinger, data.palm,
                  data.back);
}

void PressureDisplayBackend::setFingertipData(const TactileFingertipData& data)
{
    setFingerData(data.thumb, data.indexFinger, data.middleFinger, data.ringFinger, data.pinkyFinger);
}

void PressureDisplayBackend::setFingertipOnly(bool fingertipOnly)
{
    if (fingertipOnly_ == fingertipOnly)
        return;
    fingertipOnly_ = fingertipOnly;
    emit fingertipOnlyChanged();
}

void PressureDisplayBackend::setGripperFaceData(const QList<int>& faceA, const QList<int>& faceB)
{
    // Empty lists clear the five regions not used for the faces, so values from an earlier hand do
    // not linger.
    const QList<int> none;
    setRegionData(faceA, faceB, none, none, none, none, none);
    // Faces of 60 and 40 values give 100; further readings of the same total emit nothing here.
    const int total = static_cast<int>(faceA.size() + faceB.size());
    if (total != gr3TotalPoints_) {
        gr3TotalPoints_ = total;
        emit gr3TotalPointsChanged();
    }
}

// Unlike gr3TotalPoints_, this total comes from the caller and is not derived from the stored
// lists.
void PressureDisplayBackend::setKm3TotalPoints(int total)
{
    if (total == km3TotalPoints_)
        return;
    km3TotalPoints_ = total;
    emit km3TotalPointsChanged();
}

} // namespace corvane::hmi
