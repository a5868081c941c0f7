#include "app/xlsx/XlsxColumnWidths.h"

namespace corvane::hmi::xlsx {

void ColumnWidths::set(int first, int last, double width)
{
    if (first > last)
        return;
    // The range that starts before `first` may reach into the new one.
    auto it = ranges_.lower_bound(first);
    if (it != ranges_.begin()) {
        auto before = std::prev(it);
        if (before->second.last >= first) {
            const Range old = before->second;
            before->second.last = first - 1;
            if (old.last > last)
                ranges_.emplace(last + 1, Range { last + 1, old.last, old.width });
        }
    }
    // Ranges that start inside the new one go, but for a part past its end.
    while (it != ranges_.end() && it->first <= last) {
        const Range old = it->second;
        it = ranges_.erase(it);
        if (old.last > last) {
            ranges_.emplace(last + 1, Range { last + 1, old.last, old.width });
            break;
        }
    }
    ranges_.emplace(first, Range { first, last, width });
}

double ColumnWidths::at(int column) const
{
    auto it = ranges_.upper_bound(column);
    if (it == ranges_.begin())
        return 0;
    --it;
    return column <= it->second.last ? it->second.width : 0;
}

QList<ColumnWidths::Range> ColumnWidths::ranges() const
{
    QList<Range> out;
    out.reserve(qsizetype(ranges_.size()));
    for (const auto& entry : ranges_)
        out.append(entry.second);
    return out;
}

} // namespace corvane::hmi::xlsx
