/*
 * Declares the QML type that keeps a matrix chart's axes, cells, colour rules and styling, and
 * answers questions about the text and colours of a cell. Data comes in as loose variant lists and
 * maps, through property writes, configure() or the single-cell setters; hashes beside the lists
 * serve look-ups by id. The text and colour helpers take a cell map, and the colour ones a rule as
 * well, so one look-up can feed several of them. While configure() runs, change signals are
 * collected, so listeners hear of them at its end.
 */
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Model of the matrix chart: columns are the x-axis items, rows the y-axis
// items, and a cell is addressed by an x id and a y id. Every setter compares
// before it stores, so an owner may send the whole configuration on every
// update; `revision` rises once per change that can alter how a cell looks.
class UniversalMatrixChartBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString xAxisLabel READ xAxisLabel WRITE setXAxisLabel NOTIFY xAxisLabelChanged)
    Q_PROPERTY(QString yAxisLabel READ yAxisLabel WRITE setYAxisLabel NOTIFY yAxisLabelChanged)
    Q_PROPERTY(QVariantList xAxisItems READ xAxisItems WRITE setXAxisItems NOTIFY xAxisItemsChanged)
    Q_PROPERTY(QVariantList yAxisItems READ yAxisItems WRITE setYAxisItems NOTIFY yAxisItemsChanged)
    Q_PROPERTY(QVariantList cells READ cells WRITE setCells NOTIFY cellsChanged)
    Q_PROPERTY(QVariantList colorRules READ colorRules WRITE setColorRules NOTIFY colorRulesChanged)
    Q_PROPERTY(QString displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(bool showUnit READ showUnit WRITE setShowUnit NOTIFY showUnitChanged)
    Q_PROPERTY(bool showGridLine READ showGridLine WRITE setShowGridLine NOTIFY showGridLineChanged)
    Q_PROPERTY(bool stickyHeader READ stickyHeader WRITE setStickyHeader NOTIFY stickyHeaderChanged)
    Q_PROPERTY(bool debugLogging READ debugLogging WRITE setDebugLogging NOTIFY debugLoggingChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString emptyCellText READ emptyCellText WRITE setEmptyCellText NOTIFY emptyCellTextChanged)
    Q_PROPERTY(int valuePrecision READ valuePrecision WRITE setValuePrecision NOTIFY valuePrecisionChanged)
    Q_PROPERTY(QString valueModeBackground READ valueModeBackground WRITE setValueModeBackground NOTIFY valueModeBackgroundChanged)
    Q_PROPERTY(QString valueModeTextColor READ valueModeTextColor WRITE setValueModeTextColor NOTIFY valueModeTextColorChanged)
    Q_PROPERTY(QString emptyCellTextColor READ emptyCellTextColor WRITE setEmptyCellTextColor NOTIFY emptyCellTextColorChanged)
    Q_PROPERTY(QString noRuleBackground READ noRuleBackground WRITE setNoRuleBackground NOTIFY noRuleBackgroundChanged)
    Q_PROPERTY(QString noRuleTextColor READ noRuleTextColor WRITE setNoRuleTextColor NOTIFY noRuleTextColorChanged)
    Q_PROPERTY(QVariantMap statusColors READ statusColors WRITE setStatusColors NOTIFY statusColorsChanged)

public:
    explicit UniversalMatrixChartBackend(QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& v);
    QString xAxisLabel() const { return xAxisLabel_; }
    void setXAxisLabel(const QString& v);
    QString yAxisLabel() const { return yAxisLabel_; }
    void setYAxisLabel(const QString& v);
    // The list and map getters return implicitly shared copies: cheap to read, but changing a
    // returned list leaves the model as it was. The changed list has to go back in through the
    // setter.
    QVariantList xAxisItems() const { return xAxisItems_; }
    void setXAxisItems(const QVariantList& items);
    QVariantList yAxisItems() const { return yAxisItems_; }
    void setYAxisItems(const QVariantList& items);
    QVariantList cells() const { return cells_; }
    void setCells(const QVariantList& cells);
    QVariantList colorRules() const { return colorRules_; }
    void setColorRules(const QVariantList& rules);
    QString displayMode() const { return displayMode_; }
    void setDisplayMode(const QString& mode);
    bool showUnit() const { return showUnit_; }
    void setShowUnit(bool v);
    bool showGridLine() const { return showGridLine_; }
    void setShowGridLine(bool v);
    bool stickyHeader() const { return stickyHeader_; }
    void setStickyHeader(bool v);
    bool debugLogging() const { return debugLogging_; }
    void setDebugLogging(bool v);
    // QML does not track what an invokable reads, so a binding that calls cellLook() must also
    // read `revision` to run again when a cell changes.
    int revision() const { return revision_; }
    QString emptyCellText() const { return emptyCellText_; }
    void setEmptyCellText(const QString& v);
    int valuePrecision() const { return valuePrecision_; }
    void setValuePrecision(int v);
    QString valueModeBackground() const { return valueModeBackground_; }
    void setValueModeBackground(const QString& v);
    QString valueModeTextColor() const { return valueModeTextColor_; }
    void setValueModeTextColor(const QString& v);
    QString emptyCellTextColor() const { return emptyCellTextColor_; }
    void setEmptyCellTextColor(const QString& v);
    QString noRuleBackground() const { return noRuleBackground_; }
    void setNoRuleBackground(const QString& v);
    QString noRuleTextColor() const { return noRuleTextColor_; }
    void setNoRuleTextColor(const QString& v);
    QVariantMap statusColors() const { return statusColors_; }
    void setStatusColors(const QVariantMap& v);

    Q_INVOKABLE void configure(const QVariantMap& config);
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool setCell(const QVariantMap& cell);
    Q_INVOKABLE bool setCellValue(const QString& xId, const QString& yId, const QVariant& value,
                                  const QString& unit = QString(), const QString& status = QString());
    // Row comes first here, while cellById() and setCellValue() take the x id first, which is the
    // column's. Row 2 and column 0 in the id form is thus (id of column 0, id of row 2).
    Q_INVOKABLE QVariantMap cellAt(int row, int column) const;
    Q_INVOKABLE QVariantMap cellById(const QString& xId, const QString& yId) const;
    Q_INVOKABLE QString cellDisplayText(int row, int column) const;
    Q_INVOKABLE QString cellBackground(int row, int column) const;
    Q_INVOKABLE QString cellTextColor(int row, int column) const;
    Q_INVOKABLE QString cellTooltip(int row, int column) const;
    // The four above in one map (text, background, textColor, tooltip), from
    // one look-up of the cell: what a chart's cell reads once per revision.
    Q_INVOKABLE QVariantMap cellLook(int row, int column) const;
    Q_INVOKABLE QString rowHeaderText(int row) const;
    Q_INVOKABLE QString rowInputValidator(int row) const;

    static QString normalizeStatus(const QString& status);
    static QString normalizeDisplayMode(const QString& mode);

signals:
    // The change signals take no arguments, which lets one member pointer type, `Signal`, name
    // each of them; a signal with a parameter could not be passed to notify() or store().
    void titleChanged();
    void xAxisLabelChanged();
    void yAxisLabelChanged();
    void xAxisItemsChanged();
    void yAxisItemsChanged();
    void cellsChanged();
    void colorRulesChanged();
    void displayModeChanged();
    void showUnitChanged();
    void showGridLineChanged();
    void stickyHeaderChanged();
    void debugLoggingChanged();
    void revisionChanged();
    void emptyCellTextChanged();
    void valuePrecisionChanged();
    void valueModeBackgroundChanged();
    void valueModeTextColorChanged();
    void emptyCellTextColorChanged();
    void noRuleBackgroundChanged();
    void noRuleTextColorChanged();
    void statusColorsChanged();

private:
    using Signal = void (UniversalMatrixChartBackend::*)();
    // Emits `signal`, or, while configure() runs, notes it for its end.
    void notify(Signal signal);
    void configureHeld(const QVariantMap& config);
    void bumpRevision();
    void warn(const QString& text) const;
    QVariantList normalizeAxis(const QVariantList& items, const QString& prefix) const;
    // Takes the axis list by reference and its signal as a pointer, so one body can serve both
    // axes. The list, prefix and signal of a call must belong to the same axis.
    void applyAxis(QVariantList& store, const QVariantList& items, const QString& prefix, void (UniversalMatrixChartBackend::*changed)());
    void rebuildAxisIndexes();
    bool rebuildCellIndex();
    bool cellTargetExists(const QVariantMap& cell) const;
    static QVariantMap normalizeCell(const QVariant& v);
    // Both ids are plain strings, so a swapped call still compiles. Keep x before y, as in the
    // public methods, or a cell may be stored under one key and sought under another.
    static QString cellKey(const QString& xId, const QString& yId);
    // The rule comes back by value, and backgroundOf() and textColorOf() take it as an argument,
    // so a caller that needs both colours can match once and have them agree on the rule.
    QVariantMap matchingRule(const QVariantMap& cell) const;
    QString statusColorValue(const QString& status, const QString& key, const QString& fallback) const;
    QString statusBackground(const QString& status) const;
    QString statusTextColor(const QString& status) const;
    QString displayTextOf(const QVariantMap& cell, int row) const;
    QString backgroundOf(const QVariantMap& cell, const QVariantMap& rule) const;
    QString textColorOf(const QVariantMap& cell, const QVariantMap& rule) const;
    QString tooltipOf(const QVariantMap& cell, const QString& displayText, int row, int column) const;
    // T is deduced from both `field` and `value`, so the two must have exactly the same type: a
    // string literal for a QString field does not compile.
    template <typename T>
    bool store(T& field, const T& value, void (UniversalMatrixChartBackend::*changed)(), bool revision);

    // These initialisers make the chart readable before any configuration arrives. As setters
    // compare first, writing "Universal Matrix" to a fresh object stays silent.
    QString title_ = QStringLiteral("Universal Matrix");
    QString xAxisLabel_ = QStringLiteral("X Axis");
    QString yAxisLabel_ = QStringLiteral("Y Axis");
    QVariantList xAxisItems_;
    QVariantList yAxisItems_;
    QVariantList cells_;
    QVariantList colorRules_;
    QString displayMode_ = QStringLiteral("colored");
    bool showUnit_ = true;
    bool showGridLine_ = true;
    bool stickyHeader_ = true;
    bool debugLogging_ = false;
    int revision_ = 0;
    // The change signals configure() holds until it ends; null outside it.
    QList<Signal>* held_ = nullptr;
    // A flag, not a count: however many changes ask for a new revision while it is held, it can
    // only note that one is due.
    bool revisionHeld_ = false;
    QString emptyCellText_ = QStringLiteral("--");
    int valuePrecision_ = 1;
    QString valueModeBackground_ = QStringLiteral("#FFFFFF");
    QString valueModeTextColor_ = QStringLiteral("#20262E");
    QString emptyCellTextColor_ = QStringLiteral("#888888");
    QString noRuleBackground_ = QStringLiteral("#FFFFFF");
    QString noRuleTextColor_ = QStringLiteral("#20262E");
    QVariantMap statusColors_;
    // Positions by axis item id, derived from the axis lists, so they must be rebuilt when a list
    // changes. QHash::value() gives 0 for an unknown id, which is also the first position: check
    // contains() or pass a default such as -1.
    QHash<QString, int> xIndex_;
    QHash<QString, int> yIndex_;
    // Holds cell maps of its own: QVariantMap has value semantics, so editing an entry of `cells_`
    // does not alter the one here, and both need updating. A key has one entry, so for two cells
    // with the same key insert() keeps the later.
    QHash<QString, QVariantMap> cellIndex_;
};

} // namespace corvane::hmi
