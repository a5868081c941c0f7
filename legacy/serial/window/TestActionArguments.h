#pragma once

#include <QMetaType>

#include <cstdint>
#include <vector>

// One run of stored actions handed from the action cycle page to whoever
// plays it: per step the joint values in column order and the wait after it.
struct TestActionArguments {
    std::vector<std::vector<uint16_t>> positions;
    std::vector<int> stepTimesMs;
    int loopCount = 0;
    bool reserved = false;
    bool infinite = false;

    void clear()
    {
        positions.clear();
        stepTimesMs.clear();
        loopCount = 0;
        reserved = false;
        infinite = false;
    }
};
Q_DECLARE_METATYPE(TestActionArguments)
