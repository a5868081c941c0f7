// The matrix chart model: axes, cells and rules as configured and compared,
// the revision counter, and what each cell and row header shows.
#include "backends/charts/UniversalMatrixChartBackend.h"

#include <QSignalSpy>
#include <QTest>

using corvane::hmi::UniversalMatrixChartBackend;

namespace {

// Builds an axis entry. Keys in extra go in first, so id and name win over the same keys there.
// The check is isNull, not isEmpty: leaving the name out omits the key altogether, while an
// explicit "" would still be stored as a name.
QVariantMap item(const QString& id, const QString& name = QString(), const QVariantMap& extra = {})
{
    QVariantMap m = extra;
    m.insert("id", id);
    if (!name.isNull())
        m.insert("name", name);
    return m;
}

// Builds a cell record; the ids are inserted last, so extra can't override them. An invalid
// QVariant leaves "value" out altogether, which is how the "absent" row of displayText gets a cell
// without a value.
QVariantMap cell(const QString& x, const QString& y, const QVariant& value, const QVariantMap& extra = {})
{
    QVariantMap m = extra;
    m.insert("xId", x);
    m.insert("yId", y);
    if (value.isValid())
        m.insert("value", value);
    return m;
}

// Keeps list order and length: an entry without an id shows up as an empty string instead of
// vanishing, so a comparison with the expected list still fails on it.
QStringList ids(const QVariantList& items)
{
    QStringList out;
    for (const QVariant& v : items)
        out << v.toMap().value("id").toString();
    return out;
}

// Two columns (position, temperature) and two rows (j1, j2).
QVariantMap jointConfig()
{
    // Both cells lie in row j1, so row j2 starts without records; several tests rely on that. The
    // padded, capitalised " Warning" and the empty tooltip are deliberately untidy input:
    // configuring with this map twice must still count as no change.
    return QVariantMap{
        {"title", "Joints"},
        {"xAxis", QVariantMap{{"label", "Quantity"}, {"items", QVariantList{item("position", "Position"), item("temperature", "Temperature")}}}},
        {"yAxis", QVariantMap{{"label", "Joint"}, {"items", QVariantList{item("j1", "Joint 1"), item("j2", "Joint 2")}}}},
        {"cells", QVariantList{cell("position", "j1", 10), cell("temperature", "j1", 36.26, {{"unit", "degC"}, {"status", " Warning"}, {"tooltip", ""}})}},
    };
}

} // namespace

// Qt Test finds the tests through the meta-object, so a test has to stay a private slot to be run,
// and a slot ending in _data fills the table for the slot of the same name. Each test builds its
// own model, so none depends on what another left behind.
class tst_UniversalMatrixChartBackend : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void axisNormalization();
    void duplicateAxisIdDropped();
    void configureTwiceEmitsNothing();
    void removingColumnsRemovesTheirCells();
    void cellsWriteRules();
    void setCellAndSetCellValue();
    void setCellValueWithBlankIdsReplacesTrimmedCell();
    void clampsAndModes_data();
    void clampsAndModes();
    void clearOnlyWhenCellsExist();
    void displayText_data();
    void displayText();
    void colours_data();
    void colours();
    void tooltipAndRowHeader();
    void lookIsTheFourAnswersTogether_data();
    void lookIsTheFourAnswersTogether();
};

// A model with no axes has to answer every query made here with a fallback instead of failing,
// including one for row -1.
void tst_UniversalMatrixChartBackend::defaults()
{
    UniversalMatrixChartBackend m;
    QCOMPARE(m.title(), QString("Universal Matrix"));
    QCOMPARE(m.xAxisLabel(), QString("X Axis"));
    QCOMPARE(m.displayMode(), QString("colored"));
    QCOMPARE(m.valuePrecision(), 1);
    QCOMPARE(m.emptyCellText(), QString("--"));
    QVERIFY(m.showUnit() && m.showGridLine() && m.stickyHeader());
    QCOMPARE(m.revision(), 0);
    // Lookups by index and by id both return an empty map for a cell that isn't there; the text,
    // colour and tooltip queries below turn that into "--", white, grey and an empty string.
    QVERIFY(m.cellAt(0, 0).isEmpty());
    QVERIFY(m.cellById("a", "b").isEmpty());
    QCOMPARE(m.cellDisplayText(0, 0), QString("--"));
    QCOMPARE(m.cellBackground(-1, 3), QString("#FFFFFF"));
    QCOMPARE(m.cellTextColor(0, 0), QString("#888888"));
    QCOMPARE(m.cellTooltip(0, 0), QString());
}

void tst_UniversalMatrixChartBackend::axisNormalization()
{
    UniversalMatrixChartBackend m;
    // Bare values are accepted as items. The id is trimmed but the name keeps its blanks, and the
    // number 7 becomes "7". A blank entry is numbered by its place counted from one, so the third
    // gives id "x_3" and name "x 3".
    m.setXAxisItems({"a", " b ", "", 7});
    QCOMPARE(ids(m.xAxisItems()), (QStringList{"a", "b", "x_3", "7"}));
    QCOMPARE(m.xAxisItems().at(1).toMap().value("name").toString(), QString(" b "));
    QCOMPARE(m.xAxisItems().at(2).toMap().value("name").toString(), QString("x 3"));
    // An empty id and a missing id are treated alike: both get the y prefix and their position. An
    // item without a name shows its id instead.
    m.setYAxisItems({item("j1"), item("", "A"), QVariantMap{{"name", "B"}, {"unit", "A"}}});
    QCOMPARE(ids(m.yAxisItems()), (QStringList{"j1", "y_2", "y_3"}));
    QCOMPARE(m.yAxisItems().at(0).toMap().value("name").toString(), QString("j1"));
    QCOMPARE(m.yAxisItems().at(2).toMap().value("unit").toString(), QString("A")); // other keys travel along
}

void tst_UniversalMatrixChartBackend::duplicateAxisIdDropped()
{
    UniversalMatrixChartBackend m;
    // ignoreMessage must come before the call that warns, and the test fails if the message never
    // arrives, so it also asserts the warning. The inner quotes are part of the expected text.
    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"duplicate x axis id: j1\"");
    m.setXAxisItems({item("j1"), item("j1"), QVariantMap{{"name", "later"}}});
    // The dropped duplicate still counts towards the numbering: the nameless-id entry is third in
    // the input, so it becomes x_3 although it ends up second in the list.
    QCOMPARE(ids(m.xAxisItems()), (QStringList{"j1", "x_3"}));
}

void tst_UniversalMatrixChartBackend::configureTwiceEmitsNothing()
{
    UniversalMatrixChartBackend m;
    QSignalSpy revision(&m, &UniversalMatrixChartBackend::revisionChanged);
    QStringList order;
    // The four signals must share one signature, or the braced list has no single element type.
    // The lambda makes its own QString from the name, since it outlives the loop iteration.
    for (const auto& [signal, name] : {std::pair{&UniversalMatrixChartBackend::xAxisItemsChanged, "x"},
                                       std::pair{&UniversalMatrixChartBackend::yAxisItemsChanged, "y"},
                                       std::pair{&UniversalMatrixChartBackend::cellsChanged, "cells"},
                                       std::pair{&UniversalMatrixChartBackend::revisionChanged, "revision"}})
        connect(&m, signal, this, [&order, name = QString::fromLatin1(name)] { order << name; });
    // Rows are made as the axes change: by then each cell reads as configured.
    QString firstCell;
    connect(&m, &UniversalMatrixChartBackend::yAxisItemsChanged, this, [&] { firstCell = m.cellDisplayText(0, 0); });
    m.configure(jointConfig());
    // The counter goes up once per changed part, 0 to 3, while revisionChanged is sent only once
    // for the whole call. The title and axis labels change here too, yet add nothing to the count.
    QCOMPARE(m.revision(), 3); // x items, y items, cells
    // Each change told once, at the end of the call, the axes last.
    QCOMPARE(revision.count(), 1);
    QCOMPARE(order, (QStringList{"cells", "revision", "x", "y"}));
    // Had the row signal been sent before the cells were in place, firstCell would hold the "--"
    // placeholder instead of the text for the value 10.
    QCOMPARE(firstCell, m.cellDisplayText(0, 0));
    QVERIFY(!firstCell.isEmpty());
    QCOMPARE(m.title(), QString("Joints"));
    QCOMPARE(m.cells().size(), 2);

    // Created after the first configure, so it counts only what the second one sends.
    QSignalSpy any(&m, &UniversalMatrixChartBackend::cellsChanged);
    m.configure(jointConfig());
    QCOMPARE(m.revision(), 3);
    QCOMPARE(any.count(), 0);

    // A missing or empty "xAxis" leaves the columns alone.
    m.configure({{"xAxis", QVariantMap()}});
    // Contrast this with an "xAxis" whose "items" key is present but empty, which does remove the
    // columns; removingColumnsRemovesTheirCells relies on that difference.
    QCOMPARE(m.xAxisItems().size(), 2);
}

void tst_UniversalMatrixChartBackend::removingColumnsRemovesTheirCells()
{
    UniversalMatrixChartBackend m;
    m.configure(jointConfig());
    QStringList order;
    connect(&m, &UniversalMatrixChartBackend::cellsChanged, this, [&] { order << "cells"; });
    connect(&m, &UniversalMatrixChartBackend::xAxisItemsChanged, this, [&] { order << "x"; });
    connect(&m, &UniversalMatrixChartBackend::revisionChanged, this, [&] { order << "revision"; });
    // No "cells" key is given, yet both cells go because their columns do. The cells are announced
    // before the axis, so a listener on xAxisItemsChanged already sees the reduced set.
    m.configure({{"xAxis", QVariantMap{{"items", QVariantList()}}}});
    QCOMPARE(order, (QStringList{"cells", "revision", "x"}));
    QVERIFY(m.cells().isEmpty());
    QVERIFY(m.cellById("position", "j1").isEmpty());

    // Rows removed take their cells; the others stay.
    m.configure(jointConfig());
    // Both configured cells belong to j1, so keeping only j2 empties the list.
    m.setYAxisItems({item("j2")});
    QVERIFY(m.cells().isEmpty());
    // setCellValue also creates a record where the pair has none, as long as both ids are on the
    // axes.
    m.setCellValue("position", "j2", 5);
    m.setYAxisItems({item("j2"), item("j3")});
    QCOMPARE(m.cellById("position", "j2").value("value").toInt(), 5);
}

void tst_UniversalMatrixChartBackend::cellsWriteRules()
{
    UniversalMatrixChartBackend m;
    m.configure(jointConfig());
    // Five entries go in and two survive. "speed" is not a column, the map with only an xId lacks
    // its row, and " position " trims to an id already used for j1, so its value 3 is discarded in
    // favour of 1.
    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"ignored invalid cell\"");
    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"unknown cell target: x=speed y=j1\"");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("duplicate cell: j1.*position"));
    m.setCells({cell("position", "j1", 1), cell("speed", "j1", 2), QVariantMap{{"xId", "position"}},
                cell(" position ", "j1", 3), cell("temperature", "j2", 4, {{"status", "Offline"}})});
    QCOMPARE(m.cells().size(), 2);
    QCOMPARE(m.cellById("position", "j1").value("value").toInt(), 1); // the first of a key wins
    // A cell given without a status is stored as "normal"; a given one is lower-cased, as
    // "Offline" shows below.
    QCOMPARE(m.cellById("position", "j1").value("status").toString(), QString("normal"));
    QCOMPARE(m.cellById("temperature", "j2").value("status").toString(), QString("offline"));

    // setCell refuses the same kinds of input as setCells but reports it by returning false, with
    // its own warning texts. A blank column id counts as an invalid cell, not as an unknown
    // target.
    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"setCell unknown target: x=speed y=j1\"");
    QVERIFY(!m.setCell(cell("speed", "j1", 1)));
    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"setCell ignored invalid cell\"");
    QVERIFY(!m.setCell(cell("", "j1", 1)));

    QTest::ignoreMessage(QtWarningMsg, "[UniversalMatrixChart] \"ignored invalid color rule\"");
    // A rule needs a "color"; a text colour alone is not enough to keep it. The status of a rule
    // is trimmed and lower-cased, so that it can match the normalised status of a cell.
    m.setColorRules({QVariantMap{{"textColor", "#000"}}, QVariantMap{{"color", "#f00"}, {"status", " ERROR "}}});
    QCOMPARE(m.colorRules().size(), 1);
    QCOMPARE(m.colorRules().at(0).toMap().value("status").toString(), QString("error"));
}

void tst_UniversalMatrixChartBackend::setCellAndSetCellValue()
{
    UniversalMatrixChartBackend m;
    m.configure(jointConfig());
    m.setCell(cell("temperature", "j2", 30, {{"unit", "degC"}, {"status", "warning"}, {"tooltip", "hot"}, {"curveColor", "#123"}}));
    // Taken after the set-up calls, which have already raised the counter, so the checks below
    // look only at the steps that follow.
    const int before = m.revision();
    QSignalSpy cells(&m, &UniversalMatrixChartBackend::cellsChanged);

    // With only a value passed, the stored record is updated in place: unit, status, tooltip and
    // even the extra key curveColor survive.
    QVERIFY(m.setCellValue("temperature", "j2", 40));
    QCOMPARE(m.revision(), before + 1);
    const QVariantMap c = m.cellById("temperature", "j2");
    QCOMPARE(c.value("value").toInt(), 40);
    QCOMPARE(c.value("unit").toString(), QString("degC"));
    QCOMPARE(c.value("status").toString(), QString("warning"));
    QCOMPARE(c.value("tooltip").toString(), QString("hot"));
    QCOMPARE(c.value("curveColor").toString(), QString("#123"));

    QVERIFY(m.setCellValue("temperature", "j2", 40)); // same value: true, silent
    QCOMPARE(cells.count(), 1);
    QCOMPARE(m.revision(), before + 1);

    // A unit and status passed along do replace the stored ones, and the status is lower-cased on
    // this path too.
    QVERIFY(m.setCellValue("temperature", "j2", 41, "K", "Error"));
    QCOMPARE(m.cellById("temperature", "j2").value("status").toString(), QString("error"));
    QCOMPARE(m.cellById("temperature", "j2").value("unit").toString(), QString("K"));

    // setCell replaces the whole map at its list position.
    QVERIFY(m.setCell(cell("position", "j1", 11)));
    QCOMPARE(m.cells().at(0).toMap().value("value").toInt(), 11);
    QVERIFY(!m.cellById("temperature", "j2").isEmpty());
}

void tst_UniversalMatrixChartBackend::setCellValueWithBlankIdsReplacesTrimmedCell()
{
    UniversalMatrixChartBackend m;
    m.configure(jointConfig());
    // Unlike the exact ids in setCellAndSetCellValue, the padded " j1" carries nothing over from
    // the stored record. The result still lands under the trimmed id, so the configured degC and
    // warning are replaced by a bare record with status "normal".
    QVERIFY(m.setCellValue("temperature", " j1", 50));
    const QVariantMap c = m.cellById("temperature", "j1");
    QCOMPARE(c.value("value").toInt(), 50);
    QVERIFY(!c.contains("unit")); // a new map: the stored unit is gone
    QCOMPARE(c.value("status").toString(), QString("normal"));
}

void tst_UniversalMatrixChartBackend::clampsAndModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("storedPrecision");
    // The mode is trimmed and lower-cased; the unknown "HeatMap" and the empty string both end as
    // "colored". Precision is held within 0 to 10, so -3 becomes 0 and 15 becomes 10.
    QTest::newRow("heat map, negative") << "HeatMap" << "colored" << -3 << 0;
    QTest::newRow("value, too many") << " VALUE " << "value" << 15 << 10;
    QTest::newRow("empty, ordinary") << "" << "colored" << 2 << 2;
}

void tst_UniversalMatrixChartBackend::clampsAndModes()
{
    QFETCH(QString, mode);
    QFETCH(int, precision);
    // The same input goes through the setters and through configure, which have to normalise it
    // identically.
    UniversalMatrixChartBackend direct;
    direct.setDisplayMode(mode);
    direct.setValuePrecision(precision);
    // QTEST takes the expected value from the named column of the current data row, so the stored
    // columns need no QFETCH.
    QTEST(direct.displayMode(), "storedMode");
    QTEST(direct.valuePrecision(), "storedPrecision");

    UniversalMatrixChartBackend configured;
    configured.configure({{"display", QVariantMap{{"mode", mode}}}, {"appearance", QVariantMap{{"valuePrecision", precision}}}});
    QTEST(configured.displayMode(), "storedMode");
    QTEST(configured.valuePrecision(), "storedPrecision");
}

void tst_UniversalMatrixChartBackend::clearOnlyWhenCellsExist()
{
    UniversalMatrixChartBackend m;
    QSignalSpy cells(&m, &UniversalMatrixChartBackend::cellsChanged);
    m.clear();
    QCOMPARE(cells.count(), 0);
    m.configure(jointConfig());
    // This empties the spy's record of signals, not the model, so that the emission from configure
    // isn't counted.
    cells.clear();
    const int rev = m.revision();
    m.clear();
    QCOMPARE(cells.count(), 1);
    QCOMPARE(m.revision(), rev + 1);
    // clear removes the cells only; the columns stay, and the cell at 0, 0 falls back to the
    // placeholder.
    QCOMPARE(m.xAxisItems().size(), 2);
    QCOMPARE(m.cellDisplayText(0, 0), QString("--"));
}

void tst_UniversalMatrixChartBackend::displayText_data()
{
    // The column type is QVariant so that one table can hold doubles, integers, text, booleans and
    // nothing at all. Each entry has to be wrapped in QVariant, because the streamed type must
    // match the column's.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("rowPrecision");
    QTest::addColumn<QString>("text");
    QTest::newRow("double, model precision") << QVariant(36.26) << QVariant() << "36.3";
    QTest::newRow("double, row precision") << QVariant(1.5) << QVariant(2) << "1.50";
    // A row precision outside the accepted range is ignored, not clamped: 11 falls back to the
    // model's 1 decimal and gives "1.5", where clamping to 10 would give ten decimals.
    QTest::newRow("row precision too big") << QVariant(1.5) << QVariant(11) << "1.5";
    QTest::newRow("row precision negative") << QVariant(1.5) << QVariant(-1) << "1.5";
    // Precision applies to doubles only; an integer stays "42" even with 3 decimals requested.
    QTest::newRow("integer") << QVariant(42) << QVariant(3) << "42";
    QTest::newRow("text") << QVariant("n/a") << QVariant() << "n/a";
    QTest::newRow("bool") << QVariant(true) << QVariant() << "true";
    QTest::newRow("absent") << QVariant() << QVariant() << "--";
}

void tst_UniversalMatrixChartBackend::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, rowPrecision);
    UniversalMatrixChartBackend m;
    QVariantMap row = item("j1");
    // Inserted only when given, so the other rows test a row item that has no "precision" key.
    if (rowPrecision.isValid())
        row.insert("precision", rowPrecision);
    m.setXAxisItems({"position"});
    m.setYAxisItems({row});
    m.setCell(cell("position", "j1", value));
    QTEST(m.cellDisplayText(0, 0), "text");
    m.setDisplayMode("value"); // the mode never changes the text
    QTEST(m.cellDisplayText(0, 0), "text");
}

void tst_UniversalMatrixChartBackend::colours_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("textColor");
    // Rules: temperature -1000..39.999 gives A; status warning gives B (text colour left to the status).
    QTest::newRow("over the max, warning") << QVariant(42) << "warning" << "#B" << "#7C5B00";
    // 42 is above 39.999 and the status isn't warning, so neither rule applies and the plain
    // colours are used.
    QTest::newRow("over the max, normal") << QVariant(42) << "normal" << "#FFFFFF" << "#20262E";
    // Both rules match here, and the earlier one in the list decides both colours.
    QTest::newRow("in range") << QVariant(20) << "warning" << "#A" << "#TA";
    // The bounds are inclusive at the lower end: -1000 itself still matches.
    QTest::newRow("exactly the min") << QVariant(-1000) << "normal" << "#A" << "#TA";
    // Text can't be compared with min and max, so the first rule is passed over and the status
    // rule applies. That rule has no text colour, so the one for warning is used.
    QTest::newRow("text value skips bounded rule") << QVariant("n/a") << "warning" << "#B" << "#7C5B00";
    QTest::newRow("error fallback") << QVariant("n/a") << "error" << "#FFE0DC" << "#9E2A20";
    QTest::newRow("disabled fallback") << QVariant("n/a") << "disabled" << "#E7E9ED" << "#6A717A";
}

void tst_UniversalMatrixChartBackend::colours()
{
    QFETCH(QVariant, value);
    QFETCH(QString, status);
    UniversalMatrixChartBackend m;
    m.setXAxisItems({"j1"});
    m.setYAxisItems({"temperature"});
    // The first rule names no xId and the second names neither axis; a criterion left out doesn't
    // restrict the match.
    m.setColorRules({QVariantMap{{"yId", "temperature"}, {"min", -1000}, {"max", 39.999}, {"color", "#A"}, {"textColor", "#TA"}},
                     QVariantMap{{"status", "warning"}, {"color", "#B"}}});
    m.setCell(cell("j1", "temperature", value, {{"status", status}}));
    QTEST(m.cellBackground(0, 0), "background");
    QTEST(m.cellTextColor(0, 0), "textColor");

    // Value mode disregards both the rules and the status, so one pair of colours is expected for
    // every data row.
    m.setDisplayMode("value");
    QCOMPARE(m.cellBackground(0, 0), QString("#FFFFFF"));
    QCOMPARE(m.cellTextColor(0, 0), QString("#20262E"));
}

void tst_UniversalMatrixChartBackend::tooltipAndRowHeader()
{
    UniversalMatrixChartBackend m;
    m.setXAxisItems({item("j1", "Joint 1"), item("j2", "Joint 2"), item("j3", "Joint 3")});
    m.setYAxisItems({item("temperature", "Temperature"), item("current", "Current")});
    m.setCell(cell("j1", "temperature", 36.26, {{"unit", "degC"}, {"status", "warning"}}));
    // The generated tooltip uses the axis labels, here still the defaults, the item names instead
    // of the ids, and the value as displayed: 36.26 is shown as 36.3.
    QCOMPARE(m.cellTooltip(0, 0), QString("X Axis: Joint 1\nY Axis: Temperature\nValue: 36.3\nUnit: degC\nStatus: warning"));
    // A tooltip of its own replaces the generated text entirely.
    m.setCell(cell("j2", "temperature", 1, {{"tooltip", "own text"}}));
    QCOMPARE(m.cellTooltip(0, 1), QString("own text"));

    // The row header takes the first unit that isn't empty: j1 has "", so "A" from j2 is used and
    // "mA" from j3 is disregarded.
    m.setCell(cell("j1", "current", 1, {{"unit", ""}}));
    m.setCell(cell("j2", "current", 1, {{"unit", "A"}}));
    m.setCell(cell("j3", "current", 1, {{"unit", "mA"}}));
    QCOMPARE(m.rowHeaderText(1), QString("Current (A)"));
    QCOMPARE(m.rowHeaderText(5), QString());

    // statusColors: lower-case keys only, a missing text colour falls back to the table.
    m.setStatusColors({{"warning", QVariantMap{{"background", "#ABCDEF"}}}, {"ERROR", QVariantMap{{"background", "#000000"}}}});
    QCOMPARE(m.cellBackground(0, 0), QString("#ABCDEF"));
    QCOMPARE(m.cellTextColor(0, 0), QString("#7C5B00"));
    // The status "error" doesn't pick up the colour stored under "ERROR", so the built-in error
    // background is still returned.
    m.setCellValue("j1", "temperature", 1, QString(), "error");
    QCOMPARE(m.cellBackground(0, 0), QString("#FFE0DC"));

    const int rev = m.revision();
    m.setShowUnit(false);
    // Hiding units alters the header text, so the revision has to move for views that depend on it
    // to refresh.
    QCOMPARE(m.revision(), rev + 1);
    QCOMPARE(m.rowHeaderText(1), QString("Current"));
    // This leaves a single row, so row 1 is now outside the axis and its validator reads as empty.
    // The validator string is handed back exactly as given.
    m.setYAxisItems({item("temperature", "Temperature", {{"inputValidator", "regex:^a$"}})});
    QCOMPARE(m.rowInputValidator(0), QString("regex:^a$"));
    QCOMPARE(m.rowInputValidator(1), QString());
}

void tst_UniversalMatrixChartBackend::lookIsTheFourAnswersTogether_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("coloured") << "colored";
    QTest::newRow("values") << "value";
}

// A cell's look holds what the four separate questions answer, for every
// kind of cell: ruled, by status, with its own tip, without a record, and
// outside the grid.
void tst_UniversalMatrixChartBackend::lookIsTheFourAnswersTogether()
{
    QFETCH(QString, mode);
    UniversalMatrixChartBackend m;
    m.configure(jointConfig());
    // Columns and rows are replaced after configure, but the configured cells stay because their
    // ids are still present.
    m.setXAxisItems({item("position", "Position"), item("temperature", "Temperature"), item("current", "Current")});
    m.setYAxisItems({item("j1", "Joint 1"), item("j2", "Joint 2", {{"precision", 2}})});
    // The first rule has only an upper bound, so 10 in j1 and 1.5 in j2 both match it. The second
    // covers all of row j2, whatever the column.
    m.setColorRules({QVariantMap{{"xId", "position"}, {"max", 15}, {"color", "#A"}, {"textColor", "#TA"}},
                     QVariantMap{{"yId", "j2"}, {"color", "#B"}}});
    m.setCell(cell("current", "j1", "n/a", {{"status", "error"}, {"tooltip", "own text"}}));
    m.setCell(cell("position", "j2", 1.5, {{"unit", "deg"}}));
    m.setCell(cell("temperature", "j2", 7, {{"status", "disabled"}}));
    m.setValueModeBackground("#V");
    m.setEmptyCellTextColor("#E");
    m.setDisplayMode(mode);
    QCOMPARE(m.cellAt(1, 2), QVariantMap()); // a cell without a record
    // The loops go one step past each edge of the grid of two rows and three columns, so 20
    // positions are compared, 14 of them outside.
    for (int row = -1; row <= 2; ++row) {
        for (int column = -1; column <= 3; ++column) {
            const QVariantMap look = m.cellLook(row, column);
            const QString where = QStringLiteral("cell %1, %2").arg(row).arg(column);
            // Guards against a missing or additional key, which the four comparisons below would
            // not always reveal.
            QCOMPARE(look.size(), 4);
            QVERIFY2(look.value("text").toString() == m.cellDisplayText(row, column), qPrintable(where));
            QVERIFY2(look.value("background").toString() == m.cellBackground(row, column), qPrintable(where));
            QVERIFY2(look.value("textColor").toString() == m.cellTextColor(row, column), qPrintable(where));
            QVERIFY2(look.value("tooltip").toString() == m.cellTooltip(row, column), qPrintable(where));
        }
    }
    // The answers are what the cells hold, not all alike.
    QCOMPARE(m.cellLook(1, 0).value("text").toString(), QString("1.50"));
    QCOMPARE(m.cellLook(0, 2).value("tooltip").toString(), QString("own text"));
    // The cell without a record takes the empty-cell text colour in both modes, even though the
    // rule for j2 names its row.
    QCOMPARE(m.cellLook(1, 2).value("textColor").toString(), QString("#E"));
    QCOMPARE(m.cellLook(0, 0).value("background").toString(), mode == "value" ? QString("#V") : QString("#A"));
    // This cell is "disabled", but a matching rule comes before the status colour, hence #B in
    // coloured mode.
    QCOMPARE(m.cellLook(1, 1).value("background").toString(), mode == "value" ? QString("#V") : QString("#B"));
    // No rule covers column "current" in row j1, so the error status decides the background.
    QCOMPARE(m.cellLook(0, 2).value("background").toString(), mode == "value" ? QString("#V") : QString("#FFE0DC"));
}

// Runs without a GUI application, which suffices because the model's colours are compared as
// strings. The moc include that follows is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(tst_UniversalMatrixChartBackend)
#include "tst_UniversalMatrixChartBackend.moc"
