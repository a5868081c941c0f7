#include "CsvPartFile.h"

#include "FileLog.h"
#include "SaveFile.h"

#include <QDateTime>

#include <cstring>

namespace corvane::hmi {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
// Text files end their lines the platform's way.
#ifdef Q_OS_WIN
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif
constexpr qsizetype kLineEndSize = sizeof(kLineEnd) - 1;
// The size of the file is checked on every 50th line.
constexpr int kSizeCheckEveryLines = 50;

} // namespace

CsvPartFile::CsvPartFile(const QString& basePath, qint64 partLimit, std::function<QStringList()> header)
    : basePath_(basePath)
    , partLimit_(partLimit)
    , header_(std::move(header))
    , path_(basePath + QStringLiteral(".csv"))
{
}

CsvPartFile::~CsvPartFile()
{
    close();
}

void CsvPartFile::close()
{
    if (file_) {
        file_->close();
        file_.reset();
    }
}

bool CsvPartFile::open()
{
    close();
    auto next = std::make_unique<QFile>(path_);
    // Unbuffered: each batch goes to the file in one write whose count
    // tells which rows are whole, so a full disk shows at the row it cut.
    if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error_ = QStringLiteral("cannot open %1: %2").arg(path_, next->errorString());
        return false;
    }
    file_ = std::move(next);
    position_ = file_->size();
    // A continued file already starts with its mark; one in the middle
    // would show up as a stray character in the next line.
    bomPending_ = position_ == 0;
    if (position_ == 0) {
        lineCounter_ = 1;
        headerPending_ = true;
    }
    return true;
}

void CsvPartFile::startNextPart()
{
    ++part_;
    path_ = basePath_ + QStringLiteral("-%1.csv").arg(part_);
    lineCounter_ = 1;
    headerPending_ = true;
    // A part that does not open fails the next row, which tries again.
    open();
}

qsizetype CsvPartFile::fillChunk(const RowBatch& batch, qint64& lines, qsizetype& headerEnd, bool& partFull)
{
    chunk_.resize(0);
    rowEnds_.clear();
    if (bomPending_)
        chunk_ += kUtf8Bom;
    headerEnd = -1;
    lines = lineCounter_;
    if (headerPending_ && lineCounter_ == 1) {
        chunk_ += FileLog::csvLine(header_()).toUtf8();
        chunk_ += kLineEnd;
        headerEnd = chunk_.size();
        ++lines;
    }
    // The rows of one write are stamped with the time it is made; their
    // lines are copied into room made once for all of them.
    stamp_.resize(0);
    time_.append(stamp_, QDateTime::currentMSecsSinceEpoch());
    const qsizetype lineExtra = stamp_.size() + kLineEndSize;
    const qsizetype at = chunk_.size();
    const qsizetype rows = batch.size() - batch.next;
    chunk_.resize(at + (rows == 0 ? 0 : batch.ends.last() - batch.rowStart(batch.next)) + rows * lineExtra);
    char* const out = chunk_.data();
    qsizetype used = at;
    partFull = false;
    qsizetype end = batch.next;
    while (end < batch.size()) {
        const qsizetype row = end++;
        if (batch.isEmptyRow(row)) {
            rowEnds_.push_back(-1);
            continue;
        }
        const qsizetype from = batch.rowStart(row);
        const qsizetype size = batch.ends.at(row) - from;
        std::memcpy(out + used, stamp_.constData(), std::size_t(stamp_.size()));
        used += stamp_.size();
        std::memcpy(out + used, batch.bytes.constData() + from, std::size_t(size));
        used += size;
        std::memcpy(out + used, kLineEnd, std::size_t(kLineEndSize));
        used += kLineEndSize;
        rowEnds_.push_back(used);
        if (++lines % kSizeCheckEveryLines == 0 && position_ + used >= partLimit_) {
            partFull = true;
            break;
        }
    }
    chunk_.resize(used);
    return end;
}

qint64 CsvPartFile::write(RowBatch& batch, bool& ok)
{
    ok = false;
    if (!file_ && !open())
        return 0;
    qint64 lines = 0;
    qsizetype headerEnd = -1;
    bool partFull = false;
    const qsizetype end = fillChunk(batch, lines, headerEnd, partFull);

    qint64 taken = 0;
    const SaveResult result = writeAndFlush(*file_, chunk_, &taken);
    if (!result && taken < chunk_.size()) {
        error_ = result.error;
        return keepWholeRows(batch, taken, headerEnd);
    }
    qint64 rows = 0;
    for (const qsizetype rowEnd : rowEnds_)
        rows += rowEnd >= 0 ? 1 : 0;
    batch.next = end;
    position_ += chunk_.size();
    bomPending_ = false;
    headerPending_ = headerPending_ && headerEnd < 0;
    lineCounter_ = lines;
    ok = true;
    if (partFull)
        startNextPart();
    return rows;
}

qint64 CsvPartFile::keepWholeRows(RowBatch& batch, qint64 taken, qsizetype headerEnd)
{
    // A header with no whole row below it goes too: the next try writes it
    // again.
    qint64 whole = 0;
    qint64 rows = 0;
    qsizetype passed = 0;
    for (const qsizetype rowEnd : rowEnds_) {
        if (rowEnd >= 0 && taken < rowEnd)
            break;
        ++passed;
        if (rowEnd >= 0) {
            whole = rowEnd;
            ++rows;
        }
    }
    if (rows > 0) {
        batch.next += passed;
        bomPending_ = false;
        if (headerEnd >= 0) {
            headerPending_ = false;
            ++lineCounter_;
        }
        lineCounter_ += rows;
    }
    if (taken > whole)
        file_->resize(position_ + whole);
    position_ += whole;
    return rows;
}

} // namespace corvane::hmi
