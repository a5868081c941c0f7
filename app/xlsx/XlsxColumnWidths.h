#pragma once

#include <QList>

#include <map>

namespace corvane::hmi::xlsx {

// Column widths as a sheet stores them: by ranges of columns, so that a width
// set for a whole row of 16 384 columns is one entry, not 16 384.
class ColumnWidths {
public:
    struct Range {
        int first = 0;
        int last = 0;
        double width = 0;
        bool operator==(const Range&) const = default;
    };

    // Gives columns first..last the width; what other ranges held of them is
    // replaced, the rest of those ranges stays.
    void set(int first, int last, double width);
    // 0 when never set.
    double at(int column) const;
    bool isEmpty() const { return ranges_.empty(); }
    qsizetype rangeCount() const { return qsizetype(ranges_.size()); }
    // In column order, none overlapping.
    QList<Range> ranges() const;

private:
    std::map<int, Range> ranges_; // by first column
};

} // namespace corvane::hmi::xlsx
