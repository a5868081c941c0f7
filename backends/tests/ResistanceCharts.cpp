// The resistance test's charts: the sweep files of a run folder read,
// parsed and thinned side by side, and the thinned series handed to the
// chart views.
#include "backends/tests/ResistanceTestBackend.h"

#include "app/ReadFile.h"
#include "backends/charts/PixelColumns.h"

#include <QDebug>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QVariantMap>
#include <QXYSeries>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane::hmi {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// What the sweep files hold: an optional sign, digits and at most one
// decimal point, read from p up to the first character that is not part of
// it (p is left there). Whole mantissa over a power of ten is correctly
// rounded as long as both are exact doubles, hence at most 15 digits; false
// for no digit or more.
inline bool scanPlainNumber(const char*& p, const char* end, double& out)
{
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    // The digits from p on into the mantissa; how many.
    const auto scanDigits = [&] {
        const char* const first = p;
        for (; p < end && unsigned(*p - '0') <= 9; ++p)
            mantissa = mantissa * 10 + unsigned(*p - '0');
        return int(p - first);
    };
    int digits = scanDigits();
    int fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        fraction = scanDigits();
        digits += fraction;
    }
    if (digits == 0 || digits > 15)
        return false;
    // Most fields are whole numbers, and a division is the dearest step of a
    // row: they skip it (over 1 it changes nothing).
    const double value = fraction > 0 ? double(mantissa) / kPow10[fraction] : double(mantissa);
    out = negative ? -value : value;
    return true;
}

bool parseNumber(const char* begin, const char* end, double& out)
{
    const char* p = begin;
    if (scanPlainNumber(p, end, out) && p == end)
        return true;
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    if (ec == std::errc() && ptr == end)
        return true;
    // Slow path for what the fast ones do not take (blanks, a leading '+').
    bool ok = false;
    out = QByteArray(begin, int(end - begin)).toDouble(&ok);
    return ok;
}

// A line as the engines write it, read in one pass: fields 0, 3 and 4 plain
// numbers, each ended by its comma (field 4 also by the line feed or the end
// of the data). Returns where the next line starts, or null when the line
// needs the general reading (anything else, CR LF line ends included).
const char* readPlainLine(const char* p, const char* end, double& t, double& cmd, double& fb)
{
    if (!scanPlainNumber(p, end, t) || p == end || *p != ',')
        return nullptr;
    ++p;
    for (int skipped = 0; skipped < 2; ++skipped) {
        while (p < end && *p != ',' && *p != '\n')
            ++p;
        if (p == end || *p != ',')
            return nullptr;
        ++p;
    }
    if (!scanPlainNumber(p, end, cmd) || p == end || *p != ',')
        return nullptr;
    ++p;
    if (!scanPlainNumber(p, end, fb))
        return nullptr;
    if (p == end)
        return end;
    if (*p == '\n')
        return p + 1;
    if (*p != ',')
        return nullptr;
    // The fields after it are a few characters: looked through here rather
    // than by a call.
    while (p < end && *p != '\n')
        ++p;
    return p < end ? p + 1 : end;
}

struct Row {
    double t, cmd, fb;
};

constexpr qint64 kMaxSweepFileBytes = qint64(256) * 1024 * 1024;

// The bytes of a sweep file into data. False when the file is missing,
// unreadable, larger than a sweep ever gets (hours of samples) or no regular
// file: a folder handed to the tool may hold anything under a sweep's name,
// and a pipe there must not hold the window, nor a link to a device fill
// memory.
bool readSweepFile(const QString& path, QByteArray& data)
{
    ReadResult read = readRegularFile(path, kMaxSweepFileBytes);
    if (!read) {
        if (read.tooLarge || QFileInfo::exists(path))
            qWarning().noquote() << "[ResistanceTestBackend]" << read.error;
        return false;
    }
    data = std::move(read.data);
    return true;
}

// Where the rows of a sweep file's bytes begin: the first line is a header,
// whatever it holds.
const char* rowsBegin(const char* begin, const char* end)
{
    const char* nl = static_cast<const char*>(memchr(begin, '\n', size_t(end - begin)));
    return nl ? nl + 1 : end;
}

// The rows of whole lines [p, end) (end is the end of the data or the start
// of a line) that carry a time, a commanded and a fed-back position (columns
// 0, 3 and 4), appended to rows. A last line without its line end was cut
// short (a full disk ended the file): it is left out rather than read as a
// row it never was.
void appendRows(const char* p, const char* end, std::vector<Row>& rows)
{
    while (end > p && end[-1] != '\n')
        --end;
    while (p < end) {
        double t = 0, cmd = 0, fb = 0;
        if (const char* next = readPlainLine(p, end, t, cmd, fb)) {
            rows.push_back({t, cmd, fb});
            p = next;
            continue;
        }
        const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        if (lineEnd > p && lineEnd[-1] == '\r') // a file with CR LF line ends
            --lineEnd;
        if (lineEnd > p) {
            // Fields 0, 3 and 4; a line needs at least five fields.
            const char* fieldStart[5] = {};
            const char* fieldEnd[5] = {};
            int field = 0;
            const char* s = p;
            while (field < 5) {
                const char* comma = static_cast<const char*>(memchr(s, ',', size_t(lineEnd - s)));
                fieldStart[field] = s;
                fieldEnd[field] = comma ? comma : lineEnd;
                ++field;
                if (!comma)
                    break;
                s = comma + 1;
            }
            if (field == 5 && parseNumber(fieldStart[0], fieldEnd[0], t)
                && parseNumber(fieldStart[3], fieldEnd[3], cmd) && parseNumber(fieldStart[4], fieldEnd[4], fb))
                rows.push_back({t, cmd, fb});
        }
        p = nl ? nl + 1 : end;
    }
}

// The rows of a sweep file, into rows (cleared first). False when the file
// is empty or readSweepFile refuses it.
bool readRows(const QString& path, std::vector<Row>& rows)
{
    rows.clear();
    QByteArray data;
    if (!readSweepFile(path, data) || data.isEmpty())
        return false;
    const char* const end = data.constData() + data.size();
    const char* const begin = rowsBegin(data.constData(), end);
    rows.reserve(size_t(data.size() / 24));
    appendRows(begin, end, rows);
    return true;
}

// Calls keep(i) for the points the thinning keeps of n points whose times
// timeAt gives: all of them up to limit (or for a limit below 3), else every
// step-th from 0 (step = ceil(n / limit)) and then n - 1 when the last kept
// time differs from the last time or either is not a number.
template <typename TimeAt, typename Keep>
void forEachKept(qsizetype n, int limit, TimeAt timeAt, Keep keep)
{
    if (n <= 0)
        return;
    if (n <= limit || limit < 3) {
        for (qsizetype i = 0; i < n; ++i)
            keep(i);
        return;
    }
    const qsizetype step = static_cast<qsizetype>(std::ceil(double(n) / double(limit)));
    qsizetype lastKept = 0;
    for (qsizetype i = 0; i < n; i += step) {
        keep(i);
        lastKept = i;
    }
    const double kept = timeAt(lastKept);
    const double last = timeAt(n - 1);
    if (kept != last || std::isnan(kept) || std::isnan(last))
        keep(n - 1);
}

// The start of the first line at or after `at` among the lines [begin, end).
const char* lineStartFrom(const char* begin, const char* at, const char* end)
{
    if (at <= begin)
        return begin;
    if (at >= end)
        return end;
    const char* nl = static_cast<const char*>(memchr(at - 1, '\n', size_t(end - (at - 1))));
    return nl ? nl + 1 : end;
}

// A chart file on its way in. The worker that reads it parses its pieces in
// turn while its bytes are still in that worker's cache; a worker with no
// file left to read takes the pieces not yet taken, and whichever finishes
// the last piece thins the rows.
struct FileLoad {
    QByteArray data;
    const char* rows = nullptr; // where the rows begin, after the header
    int pieceCount = 0;         // none for a file unread or empty
    std::vector<std::vector<Row>> pieces;
    std::atomic<bool> read {false}; // all of the above is set
    std::atomic<int> nextPiece {0};
    std::atomic<int> piecesLeft {0};

    void load(const QString& path)
    {
        if (readSweepFile(path, data) && !data.isEmpty()) {
            rows = rowsBegin(data.constData(), data.constData() + data.size());
            const qsizetype length = data.constData() + data.size() - rows;
            pieceCount = int(std::max<qsizetype>(1, (length + ResistanceTestBackend::kChartPieceBytes - 1)
                                                         / ResistanceTestBackend::kChartPieceBytes));
            pieces.resize(size_t(pieceCount));
            piecesLeft = pieceCount;
        }
        read = true;
        read.notify_all();
    }
    // Takes the pieces left one by one; true for the worker that finished the last.
    bool parsePieces()
    {
        bool last = false;
        for (int k = nextPiece++; k < pieceCount; k = nextPiece++) {
            parsePiece(k);
            if (piecesLeft.fetch_sub(1) == 1)
                last = true;
        }
        return last;
    }
    // The lines that start in piece k's bytes.
    void parsePiece(int k)
    {
        const char* const end = data.constData() + data.size();
        const qsizetype piece = ResistanceTestBackend::kChartPieceBytes;
        const char* const from = lineStartFrom(rows, rows + std::min<qsizetype>(end - rows, piece * k), end);
        const char* const to = lineStartFrom(rows, rows + std::min<qsizetype>(end - rows, piece * (k + 1)), end);
        std::vector<Row>& out = pieces[size_t(k)];
        out.reserve(size_t((to - from) / 24));
        appendRows(from, to, out);
    }
    // Row i of the file: the pieces' rows in their order.
    const Row& row(qsizetype i) const
    {
        size_t k = 0;
        while (i >= qsizetype(pieces[k].size()))
            i -= qsizetype(pieces[k++].size());
        return pieces[k][size_t(i)];
    }
    // The rows thinned as decimateSeries thins them; the file's bytes and
    // rows are let go.
    void thinInto(QVector<double>& tMs, QVector<double>& fbPos, QVector<double>& cmdPos)
    {
        qsizetype n = 0;
        for (const std::vector<Row>& piece : pieces)
            n += qsizetype(piece.size());
        const qsizetype most = std::min<qsizetype>(n, ResistanceTestBackend::kMaxChartPoints + 1);
        tMs.resize(most);
        fbPos.resize(most);
        cmdPos.resize(most);
        double* t = tMs.data();
        double* fb = fbPos.data();
        double* cmd = cmdPos.data();
        qsizetype kept = 0;
        forEachKept(n, ResistanceTestBackend::kMaxChartPoints, [&](qsizetype i) { return row(i).t; },
                    [&](qsizetype i) {
                        const Row& r = row(i);
                        t[kept] = r.t;
                        fb[kept] = r.fb;
                        cmd[kept] = r.cmd;
                        ++kept;
                    });
        tMs.resize(kept);
        fbPos.resize(kept);
        cmdPos.resize(kept);
        pieces = {};
        data = QByteArray();
    }
};

} // namespace

void ResistanceTestBackend::reloadCharts(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString tKey = QStringLiteral("tMs");
    const QString fbKey = QStringLiteral("fbPos");
    const QString cmdKey = QStringLiteral("cmdPos");
    // The files are read, parsed and thinned side by side: a run holds
    // millions of rows, and one file after another kept the window waiting
    // for all of them in turn. Only the thinned series come back.
    const qsizetype count = chartModels_.size();
    std::vector<ChartSeries> loaded(static_cast<size_t>(count));
    std::vector<FileLoad> files(static_cast<size_t>(count));
    std::vector<QString> paths;
    for (qsizetype i = 0; i < count; ++i)
        paths.push_back(folder + QLatin1Char('/') + chartFiles_.value(i));
    std::atomic<qsizetype> nextFile {0};
    const auto work = [&] {
        for (qsizetype i = nextFile++; i < count; i = nextFile++) {
            FileLoad& file = files[size_t(i)];
            file.load(paths[size_t(i)]);
            if (file.parsePieces()) {
                ChartSeries& series = loaded[size_t(i)];
                file.thinInto(series.tMs, series.fbPos, series.cmdPos);
            }
        }
        // Every file has been taken for reading: what is left are pieces of
        // files being read or parsed right now.
        for (qsizetype i = 0; i < count; ++i) {
            FileLoad& file = files[size_t(i)];
            file.read.wait(false);
            if (file.parsePieces()) {
                ChartSeries& series = loaded[size_t(i)];
                file.thinInto(series.tMs, series.fbPos, series.cmdPos);
            }
        }
    };
    // One reader a processor, at most one a file, each doing the work above;
    // their threads are kept from one reload to the next (making and ending
    // fourteen of them took about a sixth of a whole run's reload) and end
    // with the backend.
    const int readers = int(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())));
    if (!chartReaders_) {
        chartReaders_ = std::make_unique<QThreadPool>();
        chartReaders_->setObjectName(QStringLiteral("ResistanceChartReaders"));
        chartReaders_->setExpiryTimeout(-1);
    }
    chartReaders_->setMaxThreadCount(std::max(1, readers));
    QList<int> each(std::max(1, readers));
    QtConcurrent::blockingMap(chartReaders_.get(), each, [&work](int&) { work(); });

    for (qsizetype i = 0; i < count; ++i) {
        QVariantMap entry = chartModels_.at(i).toMap();
        ChartSeries series = std::move(loaded[size_t(i)]);
        // Lists of numbers that share their data with the typed copy.
        entry.insert(tKey, QVariant::fromValue(series.tMs));
        entry.insert(fbKey, QVariant::fromValue(series.fbPos));
        entry.insert(cmdKey, QVariant::fromValue(series.cmdPos));
        chartModels_[i] = entry;
        chartSeries_[i] = std::move(series);
    }
    emit chartModelsChanged();
}

QString ResistanceTestBackend::chartTitle(int entry) const
{
    return chartModels_.value(entry).toMap().value(QStringLiteral("title")).toString();
}

int ResistanceTestBackend::chartPointCount(int entry) const
{
    return entry >= 0 && entry < chartSeries_.size() ? int(chartSeries_.at(entry).tMs.size()) : 0;
}

QVariantList ResistanceTestBackend::plotEntry(int entry, QObject* fbSeries, QObject* cmdSeries, int columns) const
{
    auto* fb = qobject_cast<QXYSeries*>(fbSeries);
    auto* cmd = qobject_cast<QXYSeries*>(cmdSeries);
    if (fb)
        fb->clear();
    if (cmd)
        cmd->clear();
    if (entry < 0 || entry >= chartSeries_.size())
        return {};
    const ChartSeries& s = chartSeries_.at(entry);
    if (s.tMs.isEmpty())
        return {};
    double minT = s.tMs.first();
    double maxT = minT;
    for (const double x : s.tMs) {
        minT = std::min(minT, x);
        maxT = std::max(maxT, x);
    }
    if (fb)
        fb->replace(samplePixelColumns(s.tMs, s.fbPos, minT, maxT, columns));
    if (cmd)
        cmd->replace(samplePixelColumns(s.tMs, s.cmdPos, minT, maxT, columns));
    return {minT, maxT};
}

QList<QPointF> ResistanceTestBackend::samplePixelColumns(const QVector<double>& t, const QVector<double>& y,
                                                         double tMin, double tMax, int columns)
{
    const qsizetype n = std::min(t.size(), y.size());
    QList<QPointF> out;
    const double span = tMax - tMin;
    if (columns < 1 || n <= columns || !(span > 0) || !std::isfinite(span)) {
        out.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            out.append(QPointF(t[i], y[i]));
        return out;
    }
    out.reserve(std::min<qsizetype>(n, 4 * qsizetype(columns) + 4));
    const double scale = double(columns) / span;
    forEachPixelColumnPoint(
        0, n, [&](qsizetype i) { return pixelColumnOf(t[i], y[i], tMin, scale, columns); },
        [&](qsizetype i) { return y[i]; }, [&](qsizetype i) { out.append(QPointF(t[i], y[i])); });
    return out;
}

bool ResistanceTestBackend::readResistanceCsv(const QString& path, QVector<double>& tMs, QVector<double>& fbPos,
                                              QVector<double>& cmdPos)
{
    std::vector<Row> rows;
    const bool read = readRows(path, rows);
    tMs.clear();
    fbPos.clear();
    cmdPos.clear();
    tMs.reserve(qsizetype(rows.size()));
    fbPos.reserve(qsizetype(rows.size()));
    cmdPos.reserve(qsizetype(rows.size()));
    for (const Row& r : rows) {
        tMs.append(r.t);
        fbPos.append(r.fb);
        cmdPos.append(r.cmd);
    }
    return read && !rows.empty();
}

void ResistanceTestBackend::decimateSeries(QVector<double>& tMs, QVector<double>& fbPos, QVector<double>& cmdPos,
                                           int limit)
{
    const qsizetype n = tMs.size();
    if (n == 0) {
        fbPos.clear();
        cmdPos.clear();
        return;
    }
    if (n <= limit || limit < 3)
        return;
    QVector<double> t, b, c;
    t.reserve(limit + 1);
    b.reserve(limit + 1);
    c.reserve(limit + 1);
    forEachKept(n, limit, [&](qsizetype i) { return tMs[i]; },
                [&](qsizetype i) {
                    t.append(tMs[i]);
                    b.append(fbPos[i]);
                    c.append(cmdPos[i]);
                });
    tMs = std::move(t);
    fbPos = std::move(b);
    cmdPos = std::move(c);
}

} // namespace corvane::hmi
