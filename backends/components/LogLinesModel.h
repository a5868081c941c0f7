#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// A log that grows line by line, as the list a log view (LogLinesView)
// shows: one row per entry, an entry's own line breaks included. Its owner
// appends and clears; the text (text()) follows every append at once, while
// the rows follow at most twenty times a second: every change of the list
// draws it and its scroll bar again, and the eye reads no faster. A line after
// a pause shows with the next turn of the event loop. With a maximum, the
// newest maximumLines entries stay; the oldest rows leave with the next
// refresh. UI thread only.
class LogLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // 0: no limit. Setting it keeps the newest entries.
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines NOTIFY maximumLinesChanged)
    // The rows the views show now.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { LineRole = Qt::UserRole + 1 };
    static constexpr int kRefreshMs = 50;

    explicit LogLinesModel(QObject* parent = nullptr);
    explicit LogLinesModel(int maximumLines, QObject* parent = nullptr);

    int maximumLines() const { return maximumLines_; }
    void setMaximumLines(int maximumLines);

    Q_INVOKABLE void appendLine(const QString& line);
    Q_INVOKABLE void appendLines(const QStringList& lines);
    Q_INVOKABLE void clear();

    // Every entry of the log, those not yet shown included, joined with line
    // feeds.
    QString text() const { return text_; }
    QStringList lines() const;
    int lineCount() const { return int(rows_.size()) - dropped_ + int(waiting_.size()); }
    bool isEmpty() const { return lineCount() == 0; }
    // Whether the rows show the whole log (no refresh is due).
    bool isSettled() const { return waiting_.isEmpty() && dropped_ == 0; }

    // The text of the rows from row firstRow at character firstPos to row
    // lastRow at character lastPos (-1: the row's end), rows joined with line
    // feeds; the two ends may come in either order.
    Q_INVOKABLE QString textBetween(int firstRow, int firstPos, int lastRow, int lastPos) const;
    // Puts that text on the clipboard.
    Q_INVOKABLE void copy(int firstRow, int firstPos, int lastRow, int lastPos) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void maximumLinesChanged();
    void countChanged();

private:
    void add(const QString& line);
    void dropOldest();
    void refreshSoon();
    void onRefreshTimer();
    void refresh();

    QStringList rows_;     // what the views show
    int dropped_ = 0;      // leading rows the log no longer has; they leave with the next refresh
    QStringList waiting_;  // entries the rows do not have yet
    QString text_;         // rows_ from dropped_ on and waiting_, joined
    int maximumLines_ = 0;
    QTimer refreshTimer_;
};

} // namespace corvane::hmi
