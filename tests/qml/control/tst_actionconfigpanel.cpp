// The action configuration panel on a real display (Xvfb), inside the user
// main page against the simulated hand: the tabs, the preset tiles, the
// configured rows with their eight-row limit and number parsing, the record
// switch and the tester's start and stop.

#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using kbtest::anyItemNamed;
using kbtest::shown;

// Gives the newest log line without its first eleven characters, so that the tests compare the
// message text alone.
QString lastLog(const ControlPanelBackend& hub)
{
    // Empty parts are skipped because a line break at the end of the log would otherwise make the
    // last element an empty string.
    const QStringList lines = hub.logText().split('\n', Qt::SkipEmptyParts);
    // last() must not be called on an empty list, hence the test before it. An empty log therefore
    // compares as an empty string.
    return lines.isEmpty() ? QString() : lines.last().mid(11);
}

} // namespace

// All the tests share one window and one backend, and Qt Test runs the private slots in the order
// they are declared. That order matters: configuredRows leaves tab 1 open with four rows for the
// three tests after it, sequenceSteps opens tab 2 for the last two, and sequencePlay leaves the
// loop box ticked.
class tst_ActionConfigPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void presetTiles();
    void configuredRows();
    void intervalParsing();
    void recordSwitch();
    void testerStartAndStop();
    void sequenceSteps();
    void sequencePlay();
    void playIsBusyWhileGesturesAreFetched();

private:
    // The panel is searched for again at each call, from the content item of window_, so window_
    // has to be set before any helper is used.
    QQuickItem* panel() const { return anyItemNamed(window_->contentItem(), "actionConfigPanel"); }
    ControlPanelBackend& hub() const { return *main_->controlPanelBackend(); }
    // Clicks the centre of an item with a real mouse event. QVERIFY leaves just this helper when
    // it fails: the test is marked as failed, but the calling slot goes on with its next line.
    void click(QQuickItem* item)
    {
        QVERIFY(shown(item));
        // mouseClick wants window coordinates, so the local centre is mapped to the scene first.
        // For an item of 40 by 20 the local point is (20, 10).
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Gives null as long as the dialog has not been built, which the tests use both to wait for a
    // dialog and to check that it is not there yet.
    QObject* dialog(const QString& name) const
    {
        return kbtest::objectNamed(panel(), name);
    }
    // The search starts at the dialog's contentItem. The dialog must exist already, because its
    // property is read without a null check; addStep waits for it first.
    QQuickItem* inDialog(const QString& dialogName, const QString& name) const
    {
        return anyItemNamed(dialog(dialogName)->property("contentItem").value<QQuickItem*>(), name);
    }
    // Cards are named by position, not by step: after a move or a removal the same number can
    // stand for another step.
    QQuickItem* card(int i) const { return anyItemNamed(panel(), QStringLiteral("stepCard%1").arg(i)); }
    QStringList stepNames() const
    {
        QStringList out;
        for (const QVariant& v : hub().sequenceSteps())
            out << v.toMap().value("name").toString();
        return out;
    }
    // Adds a step through the dialog as a user would. sourceIndex counts in the list given by
    // seqGetAvailableSources, and delay is the raw text for the field, so an empty string can be
    // passed too.
    void addStep(int sourceIndex, const QString& delay)
    {
        // Built the first time it opens, kept from then on.
        click(anyItemNamed(panel(), "addStepCard"));
        QObject* d = nullptr;
        // The lookup sits inside the retried expression, so each try searches again until the
        // dialog has been built. The && keeps property() from being called on a null pointer.
        QTRY_VERIFY((d = dialog("addStepDialog")) && d->property("visible").toBool());
        inDialog("addStepDialog", "addStepSourceCombo")->setProperty("currentIndex", sourceIndex);
        inDialog("addStepDialog", "addStepDelayField")->setProperty("text", delay);
        QMetaObject::invokeMethod(d, "accept");
        // Waiting for the dialog to close keeps the next addStep from taking this opening for its
        // own when it checks "visible".
        QTRY_VERIFY(!d->property("visible").toBool());
    }
    // A user's pick: the combo's index moves, then it reports the activation.
    static void pick(QQuickItem* combo, int index)
    {
        // Setting currentIndex from code does not emit activated, which a ComboBox keeps for user
        // interaction. Both steps are needed, and in this order, so that a handler reading the
        // combo finds the new index.
        combo->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    }
    QQuickItem* row(int i) const { return anyItemNamed(panel(), QStringLiteral("entryRow%1").arg(i)); }
    // Counts the rows from entryRow0 up to the first number that is missing, so the result also
    // shows that the numbering has no gap up to there.
    int rowCount() const
    {
        int n = 0;
        while (row(n))
            ++n;
        return n;
    }

    // main_ owns the main window object and is released in cleanupTestCase. window_ is a plain
    // pointer that is never deleted here.
    std::unique_ptr<UserMainWindow> main_;
    QQuickWindow* window_ = nullptr;
};

void tst_ActionConfigPanel::initTestCase()
{
    // The simulated hand, the directory of the factory files and the stored actions are all put in
    // a known state before the window opens, so nothing left by an earlier run can change the
    // lists the tests look into.
    sim::reset();
    setHubExecutableDirForTests(qEnvironmentVariable("KB_SOURCE_DIR"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(data + "/actions").removeRecursively();
    window_ = usertest::openPage(main_, 20, 150);
    QVERIFY(window_);
    window_->resize(1200, 800);
    // The panel gets the page's width: the curve column and the hub stand aside.
    window_->setProperty("curveColumnVisible", false);
    window_->setProperty("controlHubVisible", false);
    QVERIFY(shown(panel()));
    // The layout follows the two property changes with a delay, so the width is polled instead of
    // read once.
    QTRY_VERIFY(panel()->width() > 700);
    auto* connection = main_->connectionBackend();
    // The product is chosen before the connection signal, which stands for the user moving the
    // switch. The wait for the vendor information comes last, since later tests use hand()
    // directly.
    connection->setProductIndex(0);
    emit connection->sliderConnectionChangedByUser(true);
    QVERIFY(QTest::qWaitFor([this] { return main_->vendorInfoReceived(); }, 5000));
}

void tst_ActionConfigPanel::cleanupTestCase()
{
    // The window goes first, while the test timings and the test directory are still in force;
    // then both static settings return to their defaults.
    main_.reset();
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
    setHubExecutableDirForTests(QString());
}

void tst_ActionConfigPanel::presetTiles()
{
    QCOMPARE(panel()->property("currentTab").toInt(), 0);
    // The hand's eighteen presets: the tiles in view are made, the others as
    // they scroll in.
    QCOMPARE(hub().builtinPresetList().size(), 18);
    QQuickItem* area = anyItemNamed(panel(), "presetArea");
    QVERIFY(area);
    QTRY_VERIFY(anyItemNamed(panel(), "presetTile0"));
    // A missing tile 17 shows that the view does not build all eighteen tiles at once. This check
    // has to come before the scroll to the end, which creates that tile.
    QVERIFY(!anyItemNamed(panel(), "presetTile17"));
    QVERIFY(QMetaObject::invokeMethod(area, "positionViewAtEnd"));
    QTRY_VERIFY(anyItemNamed(panel(), "presetTile17"));
    // Indexes run from 0 to 17 for eighteen presets, so a tile 18 would be one too many.
    QVERIFY(!anyItemNamed(panel(), "presetTile18"));
    // Back to the start, because tiles 0 to 2 are looked up and clicked below and may have been
    // dropped while the end was in view.
    QVERIFY(QMetaObject::invokeMethod(area, "positionViewAtBeginning"));
    QTRY_VERIFY(anyItemNamed(panel(), "presetTile0"));
    QCOMPARE(anyItemNamed(anyItemNamed(panel(), "presetTile0"), "presetIcon")->property("text").toString(), QString("AllZero"));
    QCOMPARE(anyItemNamed(anyItemNamed(panel(), "presetTile1"), "presetName")->property("text").toString(), QString("张开手"));
    const int handId = sim::handId(*main_->connectionBackend()->hand());
    // Cleared just before the click, so that a matching command in the journal can come from this
    // click and not from the connection.
    sim::clearJournal();
    click(anyItemNamed(panel(), "presetTile2"));
    QCOMPARE(hub().selectedBuiltinPresetIndex(), 2);
    QCOMPARE(anyItemNamed(panel(), "presetTile2")->property("selected").toBool(), true);
    // The command reaches the hand some time after the click, so the journal is polled until it
    // holds a line.
    QTRY_VERIFY(!sim::journalTexts(handId).empty());
    bool played = false;
    // The whole journal is searched, so another command recorded ahead of the gesture does not
    // fail the test. Tile 2 is expected to send gesture 2.
    for (const std::string& line : sim::journalTexts(handId))
        played = played || line == "SetHandGesture(gesture=2)";
    QVERIFY(played);
    QCOMPARE(lastLog(hub()), QString("已应用内置预设: 拳头1"));
    // A product change shows the new product's tiles, none highlighted.
    hub().initForProduct(kal::ProductType::KaldorM2);
    // Tile 4 disappears because the list of this product is shorter. Tile 2 still exists, and it
    // must have lost the highlight that the click gave it.
    QTRY_VERIFY(!anyItemNamed(panel(), "presetTile4"));
    QCOMPARE(anyItemNamed(panel(), "presetTile2")->property("selected").toBool(), false);
    // The connected hand is still the first product, so its presets and modes are loaded again;
    // the later tests look up actions such as 握拳 by name.
    hub().initForProduct(kal::ProductType::KaldorM1);
    hub().initControlModes(kal::ProductType::KaldorM1);
}

void tst_ActionConfigPanel::configuredRows()
{
    click(anyItemNamed(panel(), "tab1"));
    QCOMPARE(panel()->property("currentTab").toInt(), 1);
    QTRY_COMPARE(rowCount(), 4);
    QCOMPARE(anyItemNamed(row(0), "actCombo")->property("currentText").toString(), QString("None"));
    QCOMPARE(anyItemNamed(row(0), "actInterval")->property("text").toString(), QString("1000"));
    // The first four rows are fixed and show no remove dot. Row index 4, the fifth, is the first
    // that can go, as checked further down.
    QVERIFY(!anyItemNamed(row(3), "removeDot")->isVisible());
    auto* strip = anyItemNamed(panel(), "actionStrip");
    // i is the number of rows expected after the click, so the loop adds four rows and goes from 5
    // to the limit of 8.
    for (int i = 5; i <= 8; ++i) {
        // The strip is dragged to its end, where the add dot is.
        strip->setProperty("contentX", std::max(0.0, strip->property("contentWidth").toDouble() - strip->width()));
        click(anyItemNamed(panel(), "addDot"));
        QTRY_COMPARE(rowCount(), i);
    }
    QTRY_COMPARE(rowCount(), 8);
    // At eight rows the add dot is hidden, which is how the panel keeps the user from going past
    // the limit.
    QVERIFY(!anyItemNamed(panel(), "addDot")->isVisible());
    QVERIFY(anyItemNamed(row(4), "removeDot")->isVisible());
    QCOMPARE(hub().actionEntries().size(), 8);
    // Remove row 6: the rows renumber and the add dot comes back.
    strip->setProperty("contentX", std::max(0.0, strip->property("contentWidth").toDouble() - strip->width()));
    auto* dot = anyItemNamed(row(5), "removeDot");
    QVERIFY(dot);
    QTest::mouseClick(window_, Qt::LeftButton, {}, dot->mapToScene(QPointF(dot->width() / 2, dot->height() / 2)).toPoint());
    QTRY_COMPARE(hub().actionEntries().size(), 7);
    QTRY_VERIFY(anyItemNamed(panel(), "addDot")->isVisible());
    strip->setProperty("contentX", 0);
    // Removes indexes 6, 5 and 4 in that order. Going down from the end means that no removal
    // shifts a row still to be removed, and the four fixed rows remain.
    for (int i = 7; i > 4; --i)
        hub().removeActionEntry(i - 1);
    QTRY_COMPARE(rowCount(), 4);

    // Picking an action commits it with the interval typed in the same row.
    auto* combo = anyItemNamed(row(1), "actCombo");
    auto* interval = anyItemNamed(row(1), "actInterval");
    // The text is set without leaving the field, so the backend has not been told of 2500 yet. The
    // pick below has to bring both values across.
    interval->setProperty("text", "2500");
    const int fist = hub().actionNames().indexOf("握拳");
    // Above 0 rules out -1 for a missing name as well as index 0, the place of "None".
    QVERIFY(fist > 0);
    pick(combo, fist);
    QCOMPARE(hub().actionEntries().at(1).toMap().value("name").toString(), QString("握拳"));
    QCOMPARE(hub().actionEntries().at(1).toMap().value("interval").toInt(), 2500);
}

// Checks what the backend stores for odd input in row 2. Leading digits count and the rest is
// ignored, so "250ms" gives 250; text without a number, an empty field and 0 all give 1000; a
// negative number such as -5 is stored as it is.
void tst_ActionConfigPanel::intervalParsing()
{
    struct Case {
        QString typed;
        int stored;
    };
    const QList<Case> cases{{"abc", 1000}, {"0", 1000}, {"", 1000}, {"250ms", 250}, {"-5", -5}, {" 42", 42}};
    auto* interval = anyItemNamed(row(2), "actInterval");
    for (const Case& c : cases) {
        // The field needs the focus first, because the commit happens when the focus leaves it.
        // Without this line, moving the focus to the panel would commit nothing.
        interval->forceActiveFocus();
        interval->setProperty("text", c.typed);
        panel()->forceActiveFocus(); // leaving the field commits it
        QCOMPARE(hub().actionEntries().at(2).toMap().value("interval").toInt(), c.stored);
        QCOMPARE(interval->property("text").toString(), c.typed); // the field keeps what was typed
    }
    // The repeat field refuses a minus sign and a seventh digit.
    auto* repeat = anyItemNamed(panel(), "repeatEdit");
    repeat->forceActiveFocus();
    repeat->setProperty("text", "");
    // Real key presses are needed here, since text set from code is not held back by the input
    // rules of a field. Of "-1234567" the minus is dropped, 1 to 6 go in, and the 7 is refused.
    for (char ch : QByteArray("-1234567"))
        QTest::keyClick(window_, ch);
    QCOMPARE(repeat->property("text").toString(), QString("123456"));
    repeat->setProperty("text", "1");
    panel()->forceActiveFocus();
}

// Tests the link in both directions: the click has to reach the backend, and a change in the
// backend has to reach the box. The path is filled only while recording is on.
void tst_ActionConfigPanel::recordSwitch()
{
    auto* box = anyItemNamed(panel(), "recordCheck");
    auto* path = anyItemNamed(panel(), "recordPathText");
    QCOMPARE(path->property("text").toString(), QString());
    click(box);
    QTRY_VERIFY(hub().actionCsvLogEnabled());
    QTRY_VERIFY(path->property("text").toString().endsWith("_action.csv"));
    // Switched off from elsewhere: the box follows the backend.
    hub().setActionCsvLogEnabled(false);
    QTRY_COMPARE(box->property("checked").toBool(), false);
    QCOMPARE(path->property("text").toString(), QString());
}

void tst_ActionConfigPanel::testerStartAndStop()
{
    auto* button = anyItemNamed(panel(), "startStopButton");
    auto* label = anyItemNamed(panel(), "startStopLabel");
    QCOMPARE(label->property("text").toString(), QString("开始"));
    QCOMPARE(anyItemNamed(panel(), "testerCountText")->property("text").toString(), QString("已运行: 0次"));
    // Every row at "None": the start is refused.
    for (int i = 0; i < 4; ++i)
        hub().setActionEntry(i, "None", 200);
    // configuredRows left 握拳 in row 1, so the start is refused only because the loop above has put
    // that row back to "None" as well.
    click(button);
    QCOMPARE(lastLog(hub()), QString("开始失败：没有选择任何动作"));
    QCOMPARE(label->property("text").toString(), QString("开始"));

    // A typed interval is committed by the click that starts the run.
    auto* combo = anyItemNamed(row(0), "actCombo");
    pick(combo, hub().actionNames().indexOf("张开手"));
    auto* interval = anyItemNamed(row(0), "actInterval");
    interval->forceActiveFocus();
    interval->setProperty("text", "300");
    // An endless run cannot finish by itself between the checks, so the change back to 开始 further
    // down must come from the second click.
    click(anyItemNamed(panel(), "infiniteCheck"));
    QVERIFY(!anyItemNamed(panel(), "repeatEdit")->isEnabled());
    click(button);
    QCOMPARE(hub().actionEntries().at(0).toMap().value("interval").toInt(), 300);
    QTRY_COMPARE(label->property("text").toString(), QString("停止"));
    // With one row set, a count of 2 shows that the run has come round again. At an interval of
    // 300 ms the limit of 5 s leaves plenty of room.
    QTRY_VERIFY_WITH_TIMEOUT(hub().testerCount() >= 2, 5000);
    QTRY_VERIFY(anyItemNamed(panel(), "testerCountText")->property("text").toString().startsWith("已运行: "));
    click(button);
    QTRY_COMPARE(label->property("text").toString(), QString("开始"));
    QVERIFY(!hub().testerRunning());
    QCOMPARE(lastLog(hub()), QString("测试停止"));
}

void tst_ActionConfigPanel::sequenceSteps()
{
    click(anyItemNamed(panel(), "tab2"));
    QTRY_VERIFY(shown(anyItemNamed(panel(), "seqToolbarFlick")));
    hub().seqClearSteps();
    QTRY_VERIFY(!card(0));
    QVERIFY(shown(anyItemNamed(panel(), "addStepCard")));

    // The sources are fetched at every opening: actions first, then presets.
    const QVariantList sources = hub().seqGetAvailableSources();
    // Finds the position of 握拳 in the source list, or -1. As the actions come before the presets,
    // a name found in both gives the action.
    const int fist = [&] {
        for (int i = 0; i < sources.size(); ++i)
            if (sources.at(i).toMap().value("name").toString() == "握拳")
                return i;
        return -1;
    }();
    QVERIFY(fist >= 0);
    // The same action is added three times with different delays, so from here on the delay is
    // what tells one step from another.
    addStep(fist, "300");
    addStep(fist, "");      // an empty field gives the usual 500 ms, not 0
    addStep(fist, "60000");
    QTRY_VERIFY(card(2));
    QCOMPARE(hub().sequenceSteps().at(0).toMap().value("delay").toInt(), 300);
    QCOMPARE(hub().sequenceSteps().at(1).toMap().value("delay").toInt(), 500);
    QCOMPARE(hub().sequenceSteps().at(2).toMap().value("delay").toInt(), 60000);
    QCOMPARE(anyItemNamed(card(1), "stepDelay")->property("text").toString(), QString("500ms"));
    QCOMPARE(anyItemNamed(card(0), "stepName")->property("text").toString(), QString("握拳"));

    // Arrows: the first card cannot move up, the last cannot move down.
    hub().seqSetStepDelay(0, 111);
    // The value 111 marks the first step. The delays are now 111, 500, 60000; the up arrow changes
    // nothing, the down arrow gives 500, 111, 60000, and removing card 1 takes the marked step
    // away and leaves two.
    QTRY_COMPARE(anyItemNamed(card(0), "stepDelay")->property("text").toString(), QString("111ms"));
    click(anyItemNamed(card(0), "stepUp"));
    QCOMPARE(hub().sequenceSteps().at(0).toMap().value("delay").toInt(), 111);
    QCOMPARE(anyItemNamed(card(2), "stepDown")->property("color").value<QColor>(), QColor("#333333")); // greyed
    click(anyItemNamed(card(0), "stepDown"));
    QTRY_COMPARE(hub().sequenceSteps().at(1).toMap().value("delay").toInt(), 111);
    QTRY_VERIFY(card(1));
    click(anyItemNamed(card(1), "stepRemove"));
    QTRY_COMPARE(hub().sequenceSteps().size(), 2);

    // Clearing asks first; Cancel keeps the steps.
    QVERIFY(!dialog("seqClearConfirmDialog"));
    click(anyItemNamed(panel(), "seqClearButton"));
    QObject* clear = nullptr;
    QTRY_VERIFY((clear = dialog("seqClearConfirmDialog")) && clear->property("visible").toBool());
    QMetaObject::invokeMethod(clear, "reject");
    QTRY_VERIFY(!clear->property("visible").toBool());
    // The count is read once the dialog has closed, so a rejected dialog that still cleared the
    // steps would be noticed here.
    QCOMPARE(hub().sequenceSteps().size(), 2);
    click(anyItemNamed(panel(), "seqClearButton"));
    QTRY_VERIFY(clear->property("visible").toBool());
    QMetaObject::invokeMethod(clear, "accept");
    QTRY_COMPARE(hub().sequenceSteps().size(), 0);
}

void tst_ActionConfigPanel::sequencePlay()
{
    hub().seqClearSteps();
    const QVariantList sources = hub().seqGetAvailableSources();
    // The outer loop fixes the order of the steps, 张开手 first and 握拳 second, whatever their order
    // in the source list.
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < sources.size(); ++i) {
            const QString name = sources.at(i).toMap().value("name").toString();
            // A preset can carry the same name as an action, as 张开手 does, and would be added as an
            // extra step without this filter.
            if (sources.at(i).toMap().value("source").toString() != "action")
                continue;
            if ((k == 0 && name == "张开手") || (k == 1 && name == "握拳"))
                addStep(i, "400");
        }
    }
    QTRY_COMPARE(hub().sequenceSteps().size(), 2);
    auto* play = anyItemNamed(panel(), "seqPlayButton");
    QCOMPARE(play->property("text").toString(), QString("播放"));
    // Looping keeps the player running until the test stops it and lets card 0 play a second time.
    click(anyItemNamed(panel(), "seqLoopCheck"));
    QVERIFY(!anyItemNamed(panel(), "seqRepeatField")->isEnabled());
    click(play);
    QTRY_COMPARE(play->property("text").toString(), QString("停止"));
    QCOMPARE(play->property("variant").toString(), QString("danger"));
    // Card 1 is awaited before card 0. The other way round, card 0 could be seen in its first
    // turn, which would prove nothing about the loop.
    QTRY_VERIFY(card(1)->property("isPlaying").toBool());
    QTRY_VERIFY(card(0)->property("isPlaying").toBool()); // the loop comes round again
    const QImage shot = window_->grabWindow();
    QVERIFY(!shot.isNull());
    // QImage::save does not create directories, so the folder is made first.
    QDir().mkpath(QDir::currentPath() + "/screenshots");
    QVERIFY(shot.save(QDir::currentPath() + "/screenshots/action_config_sequences.png"));
    click(play);
    QTRY_COMPARE(play->property("text").toString(), QString("播放"));
    QVERIFY(!hub().seqPlayerRunning());
    QVERIFY(!card(0)->property("isPlaying").toBool());
}

// A gesture step read from a file has no positions yet: the start asks the
// hand for them first, and the play button shows it is busy meanwhile.
void tst_ActionConfigPanel::playIsBusyWhileGesturesAreFetched()
{
    // Replaces the stored sequences with a single one, "g", holding one preset step and no
    // positions. It is closed before the product is loaded again, so the backend reads the
    // complete text.
    QFile file(hub().sequenceFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"g": [{"source": "preset", "name": "点赞", "delay_ms": 50}]})");
    file.close();
    hub().initForProduct(kal::ProductType::KaldorM1);
    hub().initControlModes(kal::ProductType::KaldorM1);
    QCOMPARE(hub().currentSequenceName(), QString("g"));
    // Slows down the position request, so that the starting state lasts long enough to be seen. It
    // has to be in place before the click on play.
    sim::addFault(*main_->connectionBackend()->hand(), {sim::FaultKind::Latency, "GetHandGesturePositions", 1, 0, 800, {}});

    auto* play = anyItemNamed(panel(), "seqPlayButton");
    // sequencePlay left the loop on. It must be off here, or the play would never end and log
    // 序列播放完成.
    if (anyItemNamed(panel(), "seqLoopCheck")->property("checked").toBool())
        click(anyItemNamed(panel(), "seqLoopCheck"));
    QCOMPARE(play->property("text").toString(), QString("播放"));
    // The length of the log is kept so that only the text written after this point is searched for
    // the start message.
    const int logBefore = hub().logText().size();
    click(play);
    QTRY_VERIFY(hub().seqPlayerStarting());
    QCOMPARE(play->property("text").toString(), QString("播放\u2026"));
    QVERIFY(!play->isEnabled());
    // A second press while busy starts nothing more.
    QTest::mouseClick(window_, Qt::LeftButton, {}, play->mapToScene(QPointF(play->width() / 2, play->height() / 2)).toPoint());
    // Starting ends once the positions have arrived, and the button is then enabled again. The
    // later wait for the log line covers the play itself.
    QTRY_VERIFY_WITH_TIMEOUT(!hub().seqPlayerStarting(), 5000);
    QTRY_VERIFY(play->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(lastLog(hub()), QString("序列播放完成"), 5000);
    // Exactly one start message shows that the second press was ignored and was not kept for later
    // either.
    QCOMPARE(hub().logText().mid(logBefore).count("开始播放序列: g"), 1);
    QCOMPARE(play->property("text").toString(), QString("播放"));
}

QTEST_MAIN(tst_ActionConfigPanel)
#include "tst_actionconfigpanel.moc"
