/*
 * Keeps four lists, one per measured quantity, that are replaced as a whole and announced by one
 * shared signal. init() fills them with zeros, updateJointData() with a poll's values, and a
 * disconnect empties them.
 */
#include "backends/joints/JointMatrixBackend.h"

namespace corvane::hmi {

namespace {

// Gives exactly count entries, padding with 0 and dropping extra values: {5, 7} with count 3
// becomes 5, 7, 0.
template <typename T>
QVariantList perJoint(const std::vector<T>& values, int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(i < static_cast<int>(values.size()) ? static_cast<int>(values[static_cast<size_t>(i)]) : 0);
    return list;
}

} // namespace

JointMatrixBackend::JointMatrixBackend(QObject* parent)
    : QObject(parent)
{
}

void JointMatrixBackend::setConnected(bool connected)
{
    if (connected_ == connected)
        return;
    connected_ = connected;
    // The values of a hand that went are not shown as the next one's: "--"
    // until that hand's first poll.
    if (!connected) {
        // Emptied rather than zeroed, since 0 would look like a reading.
        positions_.clear();
        temperatures_.clear();
        currents_.clear();
        errorCodes_.clear();
        emit allJointDataChanged();
    }
    emit connectedChanged();
}

void JointMatrixBackend::init(int jointCount)
{
    const int count = jointCount <= 0 ? 1 : jointCount;
    if (count != jointCount_) {
        jointCount_ = count;
        emit jointCountChanged();
    }
    // An empty input makes perJoint() return all zeros. This runs even when the count is
    // unchanged, so init() also resets the values.
    const std::vector<int16_t> none;
    positions_ = perJoint(none, jointCount_);
    temperatures_ = positions_;
    currents_ = positions_;
    errorCodes_ = positions_;
    emit allJointDataChanged();
}

void JointMatrixBackend::updateJointData(const std::vector<int16_t>& positions,
                                         const std::vector<int16_t>& temperatures,
                                         const std::vector<int16_t>& currents,
                                         const std::vector<uint16_t>& errorCodes)
{
    positions_ = perJoint(positions, jointCount_);
    temperatures_ = perJoint(temperatures, jointCount_);
    currents_ = perJoint(currents, jointCount_);
    errorCodes_ = perJoint(errorCodes, jointCount_);
    // Emitted after all four lists are set, so a reader gets values of the same poll.
    emit allJointDataChanged();
}

} // namespace corvane::hmi
