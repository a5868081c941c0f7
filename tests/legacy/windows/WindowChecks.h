#pragma once

// What the legacy window tests read and do alike: label texts, the side
// panel's texts, the connection switch's click, and the action panels' log
// save.

#include "legacy/windows/controls/SliderConnectWidget.h"
#include "support/LimitedSave.h"
#include "support/NamedFaces.h"
#include "support/RecordingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <QTreeWidget>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace windowchecks {

// The English translation, installed for as long as the object lives
// (unless `install` is false: then the tool's own Chinese stays).
class English {
public:
    explicit English(bool install = true)
    {
        if (!install)
            return;
        loaded_ = translator_.load(QStringLiteral(":/i18n/app_en_US.qm"));
        if (loaded_)
            QCoreApplication::installTranslator(&translator_);
    }
    ~English() { QCoreApplication::removeTranslator(&translator_); }
    English(const English&) = delete;
    English& operator=(const English&) = delete;
    bool isLoaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

// The faces a window is set in for a test: the tool's own choice (as its
// start-up substitutes them for its style sheet's family) or a wider Latin
// face, named rather than left to the machine. Undone when the object goes.
class Faces {
public:
    explicit Faces(const QStringList& faces)
        : named_(faces)
    {
        qApp->setStyleSheet(QStringLiteral("* { font-family: '%1'; }").arg(kbtest::namedFace()));
    }
    ~Faces() { qApp->setStyleSheet(QString()); }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;
    bool available() const { return named_.available(); }
    QString missing() const { return named_.missing(); }

private:
    kbtest::NamedFaces named_;
};

// A test's faces and, when `english`, the English translation over them;
// both undone when the object goes.
class LanguageAndFaces {
public:
    LanguageAndFaces(bool english, const QStringList& faces)
        : faces_(faces)
        , english_(english)
    {
    }
    bool available() const { return faces_.available(); }
    QString missing() const { return faces_.missing(); }

private:
    Faces faces_;
    English english_;
};

// Adds the rows of both languages, in the tool's fonts and in a wider Latin
// face, to the columns "english" (bool) and "faces" (QStringList) and after
// them `extra`; each row is named `prefix` + "Chinese, tool fonts" (and so
// on) + `suffix`.
template <class... Extra>
void addLanguageAndFaceRows(const QByteArray& prefix, const QByteArray& suffix, const Extra&... extra)
{
    const QStringList tool = kbtest::toolFaces();
    const QStringList wide = kbtest::wideLatinFaces();
    ((QTest::newRow((prefix + "Chinese, tool fonts" + suffix).constData()) << false << tool) << ... << extra);
    ((QTest::newRow((prefix + "English, tool fonts" + suffix).constData()) << true << tool) << ... << extra);
    ((QTest::newRow((prefix + "Chinese, wide Latin font" + suffix).constData()) << false << wide) << ... << extra);
    ((QTest::newRow((prefix + "English, wide Latin font" + suffix).constData()) << true << wide) << ... << extra);
}

// Columns "english" (bool) and "faces" (QStringList): both languages, in
// the tool's fonts and in a wider Latin face.
inline void languageAndFaceRows()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("faces");
    addLanguageAndFaceRows({}, {});
}

inline QStringList texts(const QList<QLabel*>& labels)
{
    QStringList out;
    for (QLabel* l : labels)
        out << l->text();
    return out;
}

// The group titles and every label's text below `panel`.
inline QStringList sidePanelTexts(QWidget* panel)
{
    QStringList out;
    for (QGroupBox* box : panel->findChildren<QGroupBox*>())
        out << box->title();
    for (QLabel* l : panel->findChildren<QLabel*>())
        out << l->text();
    return out;
}

inline void clickSwitch(SliderConnectWidget* s, bool on)
{
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(on ? s->width() - 2 : 2, s->height() / 2));
}

// The panel's log saved where the dialog answers, confirmed once; a file
// that cannot be written and a cancelled dialog show nothing; clearing
// empties the view.
template <class Panel>
void checkSaveAndClearLog(Panel& panel, kbtest::RecordingDialogs& dialogs, const QTemporaryDir& dir)
{
    const QString path = dir.filePath("log.txt");
    dialogs.fileAnswers.enqueue(path);
    panel.onresetLog();
    QCOMPARE(dialogs.fileQuestions.at(0).caption, QStringLiteral("保存日志文件"));
    QCOMPARE(dialogs.fileQuestions.at(0).filter, QStringLiteral("Text Files (*.txt);;All Files (*)"));
    QCOMPARE(dialogs.messageLines(), QStringList{"提示|日志保存成功"});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), panel.logView->toPlainText());

    dialogs.fileAnswers.enqueue(dir.filePath("missing/folder/log.txt"));
    panel.onresetLog();
    dialogs.fileAnswers.enqueue(QString()); // cancelled
    panel.onresetLog();
    QCOMPARE(dialogs.messages.size(), 1); // nothing more shown

    // On a disk with room for one byte less than the log: no "saved" box,
    // and the older log of that name as it was.
    const QString full = dir.filePath("full disk log.txt");
    const QByteArray old("an older log\n");
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(full, old, [&] {
        const qsizetype before = dialogs.messages.size();
        dialogs.fileAnswers.enqueue(full);
        panel.onresetLog();
        return dialogs.messageLines().mid(before).join(QLatin1Char('\n'));
    });
    QVERIFY(result.fresh.size() > old.size());
    QCOMPARE(result.shown, QString());
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
    panel.onTestLog();
    QVERIFY(panel.logView->toPlainText().isEmpty());
}

// With the English translation: a ready panel's tester started and stopped
// through its start slot, and its log saved, all in the panel's own
// translation context.
template <class Panel>
void checkTesterTextsInEnglish(Panel& panel, kbtest::RecordingDialogs& dialogs, const QTemporaryDir& dir)
{
    English english;
    QVERIFY(english.isLoaded());
    panel.onStartTester();
    QCOMPARE(panel.startButton->text(), QStringLiteral("Stop"));
    QCOMPARE(panel.logView->toPlainText().count(QStringLiteral("Action execution started...")), 1);
    panel.onStartTester();
    QTRY_COMPARE(panel.startButton->text(), QStringLiteral("Start"));

    dialogs.fileAnswers.enqueue(dir.filePath("log.txt"));
    panel.onresetLog();
    QCOMPARE(dialogs.fileQuestions.last().caption, QStringLiteral("Save Log File"));
    QCOMPARE(dialogs.messageLines().last(), QStringLiteral("Notice|Log saved successfully"));
}

// Whether a label has the room its whole text needs: one line as wide as
// the text, or a wrapped label as tall as its lines at its width.
inline bool showsWholeText(QLabel* label)
{
    label->ensurePolished();
    if (label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    const QMargins m = label->contentsMargins();
    return label->width() - m.left() - m.right() >= label->fontMetrics().horizontalAdvance(label->text());
}

// The labels below `panel` that show a text and lack the room for it.
inline QStringList cutLabels(QWidget* panel)
{
    QStringList cut;
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty() && !showsWholeText(l))
            cut << l->text();
    return cut;
}

// Whether a text holds Chinese: Han characters, or CJK or full-width
// punctuation.
inline bool isChinese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The widgets below `root`, `root` first, that are shown while it is.
inline QList<QWidget*> shownWidgets(QWidget* root)
{
    QList<QWidget*> shown{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root))
            shown << w;
    return shown;
}

inline QString describe(QWidget* w, const QString& text)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1String(": ") + text;
}

// Every text a user reads below `root`, each after the class of the widget
// showing it: the captions of labels, buttons, check boxes and group boxes,
// combo box rows, line edit texts and placeholders, text edit contents,
// tooltips, tree headers and rows, and the axis labels of plots.
inline QStringList shownTexts(QWidget* root)
{
    QStringList out;
    const auto add = [&out](QWidget* w, const QString& text) {
        if (!text.trimmed().isEmpty())
            out << describe(w, text);
    };
    for (QWidget* w : shownWidgets(root)) {
        add(w, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            add(w, l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(w, b->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(w, g->title());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(w, c->itemText(i));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(w, e->text());
            add(w, e->placeholderText());
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            add(w, t->toPlainText());
            add(w, t->placeholderText());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int c = 0; c < tree->columnCount(); ++c)
                add(w, tree->headerItem()->text(c));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                add(w, tree->topLevelItem(i)->text(0));
        } else if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
            for (QCPAxis* axis : plot->axisRect()->axes())
                if (axis->visible())
                    add(w, axis->label());
        }
    }
    return out;
}

// The texts shown below `root` that are still Chinese.
inline QStringList chineseTexts(QWidget* root)
{
    QStringList out;
    for (const QString& text : shownTexts(root))
        if (isChinese(text.section(QLatin1String(": "), 1)))
            out << text;
    return out;
}

// Whether a button's caption (and icon) fits inside its frame and padding.
inline bool showsWholeText(QAbstractButton* button)
{
    button->ensurePolished();
    if (button->text().isEmpty())
        return true;
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    if (qobject_cast<QCheckBox*>(button))
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button).width() >= text;
    if (qobject_cast<QPushButton*>(button)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width() >= text + icon;
    }
    return button->width() >= button->sizeHint().width();
}

// The texts shown below `root` without the room they need, each after the
// class of the widget showing it: labels (as cutLabels), button and check
// box captions, group box titles, the placeholders of empty line edits,
// combo boxes' current rows and tree rows.
inline QStringList cutTexts(QWidget* root)
{
    QStringList cut;
    for (QWidget* w : shownWidgets(root)) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().isEmpty() && !showsWholeText(l))
                cut << describe(w, l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!showsWholeText(b))
                cut << describe(w, b->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            g->ensurePolished();
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            if (title.right() >= g->width() || title.width() < g->fontMetrics().horizontalAdvance(g->title()))
                cut << describe(w, g->title());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->text().isEmpty() || e->placeholderText().isEmpty())
                continue;
            e->ensurePolished();
            QStyleOptionFrame opt;
            opt.initFrom(e);
            const QRect field = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
            const QMargins m = e->textMargins();
            // The line edit keeps two pixels beside its text on each side, and
            // elides a placeholder longer than the rest.
            const int room = field.width() - m.left() - m.right() - 4;
            if (e->fontMetrics().elidedText(e->placeholderText(), Qt::ElideRight, room) != e->placeholderText())
                cut << describe(w, e->placeholderText());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentText().isEmpty())
                continue;
            c->ensurePolished();
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.currentText = c->currentText();
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            if (c->fontMetrics().elidedText(c->currentText(), Qt::ElideRight, field.width()) != c->currentText())
                cut << describe(w, c->currentText());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            // The widest row (indent, icon, text and padding) against its column.
            const auto* view = static_cast<const QAbstractItemView*>(tree);
            if (tree->topLevelItemCount() > 0 && view->sizeHintForColumn(0) > tree->columnWidth(0))
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    cut << describe(w, tree->topLevelItem(i)->text(0));
        }
    }
    return cut;
}

// Lets the posted layout requests and repaints of a page just switched to
// run, a few rounds, since a wrapped caption's new height is laid out late.
inline void settleLayouts()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What keeps the page of `window` that shows now from reading: in English
// every text still in Chinese, and in both languages every cut text.
inline QStringList unreadableTexts(QWidget* window, bool english)
{
    QStringList out;
    if (english)
        for (const QString& text : chineseTexts(window))
            out << QStringLiteral("Chinese ") + text;
    for (const QString& text : cutTexts(window))
        out << QStringLiteral("cut ") + text;
    return out;
}

// Every page of a legacy window, opened with its navigation button, reads at
// the window's present (opening) size and at full screen: nothing still
// Chinese in English, nothing cut in either language. `onPage` runs on each
// page before it is read (to fill what the page shows on demand). The window
// ends on its first page, at full screen; the check stops at the first size
// that fails.
inline void checkEveryPageReads(QWidget* window, const QList<QPushButton*>& navigation, bool english,
                                const std::function<void(int page)>& onPage = {})
{
    for (const QSize size : {window->size(), QSize(1920, 1080)}) {
        window->resize(size);
        QStringList failures;
        for (int page = 0; page < navigation.size(); ++page) {
            navigation.at(page)->click();
            if (onPage)
                onPage(page);
            // Wrapped captions settle over a few layout passes.
            QStringList problems;
            if (QTest::qWaitFor([&] { return (problems = unreadableTexts(window, english)).isEmpty(); }, 2000))
                continue;
            for (const QString& problem : problems)
                failures << QStringLiteral("page %1 at %2 x %3: ").arg(page).arg(window->width()).arg(window->height())
                        + problem;
        }
        navigation.first()->click();
        // Each on a line of its own: a test's failure message is cut short.
        for (const QString& failure : failures)
            qWarning().noquote() << "[WindowChecks]" << failure;
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QString::number(failures.size()) + QStringLiteral(" texts do not read")));
    }
}

// Where a label's text is drawn, in `window`'s coordinates.
inline QRect drawnText(QLabel* label, QWidget* window)
{
    label->ensurePolished();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    return text.translated(label->mapTo(window, QPoint(0, 0)));
}

// The connection group's status caption (`caption`, as the window shows it)
// stays with its state, at the window's present size: beside it on one row,
// or on the line right above it (no more than a text line between), never
// drifting off as the group grows.
inline void checkStatusCaptionWithItsState(QWidget* window, QLabel* state, const QString& caption)
{
    QLabel* captionLabel = nullptr;
    for (QLabel* l : state->parentWidget()->findChildren<QLabel*>())
        if (l->text() == caption)
            captionLabel = l;
    QVERIFY2(captionLabel, qPrintable(caption));
    const QRect above = drawnText(captionLabel, window);
    const QRect below = drawnText(state, window);
    const int gap = below.top() - above.bottom() - 1;
    QVERIFY2(above.top() <= below.bottom() && gap <= state->fontMetrics().height(),
             qPrintable(QStringLiteral("\"%1\" %2 px above its state at %3 x %4")
                            .arg(caption)
                            .arg(gap)
                            .arg(window->width())
                            .arg(window->height())));
}

// The same at full screen and at `opening`, the size the window opened at;
// the window is left at its opening size.
inline void checkStatusCaptionAtEachSize(QWidget* window, QLabel* state, const QString& caption, QSize opening)
{
    for (const QSize size : {QSize(1920, 1080), opening}) {
        window->resize(size);
        settleLayouts();
        checkStatusCaptionWithItsState(window, state, caption);
        if (QTest::currentTestFailed())
            return;
    }
}

// WCAG contrast ratio of two colours (1 to 21).
inline double contrast(const QColor& a, const QColor& b)
{
    const auto lum = [](const QColor& c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double x = lum(a);
    const double y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A file dialog opened from `host` (Qt's own dialog, as on this platform):
// every caption's text colour reads on the ground beside it.
inline void checkFileDialogCaptionsRead(QWidget* host)
{
    QFileDialog dialog(host, QStringLiteral("获取升级文件"), QString(), QStringLiteral("bin File(*.bin)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage picture = dialog.grab().toImage();
    int captions = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QPoint beside = label->mapTo(&dialog, QPoint(-2, label->height() / 2));
        const QColor ground = picture.pixelColor(beside * picture.devicePixelRatio());
        const QColor text = label->palette().color(label->foregroundRole());
        QVERIFY2(contrast(text, ground) >= 4.5,
                 qPrintable(label->text() + QLatin1String(": ") + text.name() + QLatin1String(" on ") + ground.name()));
        ++captions;
    }
    QVERIFY(captions >= 3); // look in, file name, files of type
}

// The rows of the tests in which the operator switches off while a firmware
// transfer runs on hand A: packets going out, or the update request going
// unanswered (the transfer asks again and again), and the operator only
// switching off or connecting hand B at once.
inline void switchOffInATransferRows()
{
    QTest::addColumn<bool>("requestAnswered");
    QTest::addColumn<bool>("toAnotherHand");
    QTest::newRow("packets going out, switched off") << true << false;
    QTest::newRow("packets going out, then hand B") << true << true;
    QTest::newRow("request unanswered, switched off") << false << false;
    QTest::newRow("request unanswered, then hand B") << false << true;
}

// A firmware image of `packets` packets of 2048 bytes at `path`.
inline void writeFirmwareImage(const QString& path, int packets, char fill)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(QByteArray(packets * 2048, fill)), qint64(packets) * 2048);
}

// How a window and its firmware page look from outside, once the operator
// has switched off in a transfer (and, with `toAnotherHand`, connected
// hand B at once).
struct TransferWindow {
    std::function<bool()> transferRunning;
    std::function<int()> transferFramesAtB; // update requests and packets hand B received
    std::function<bool()> switchOn;
    std::function<bool()> connected;
    std::function<QString()> statusText;
    std::function<bool()> startEnabled;
    std::function<QString()> updateLog;
    std::function<bool()> refreshing;       // the window's tick runs
};

// The transfer ends there and then: it neither reaches hand B nor turns
// the switch on again, its button and the window's tick come back, and it
// logs nothing more (it was the operator, not a silent hand, that ended
// it). Without hand B the window stays disconnected.
inline void checkTransferEndedByTheOperator(const TransferWindow& w, bool toAnotherHand, const QString& logAtSwitchOff,
                                            const kbtest::RecordingDialogs& dialogs)
{
    // Until the transfer has ended, or has come back after all: to hand B,
    // or with the switch on again.
    QTRY_VERIFY_WITH_TIMEOUT(!w.transferRunning() || w.transferFramesAtB() > 0 || (!toAnotherHand && w.switchOn()),
                             8000);
    QCOMPARE(w.transferFramesAtB(), 0);
    QVERIFY2(toAnotherHand || !w.switchOn(), "the transfer turned the switch on again");
    QTRY_VERIFY(w.startEnabled());
    QVERIFY(!w.transferRunning());
    QCOMPARE(w.updateLog(), logAtSwitchOff);
    QVERIFY(w.refreshing());
    QVERIFY(dialogs.messages.isEmpty());
    if (toAnotherHand) {
        QVERIFY(w.connected());
        return;
    }
    QVERIFY(!w.switchOn());
    QVERIFY(!w.connected());
    QCOMPARE(w.statusText(), QStringLiteral("未连接"));
}

// Writes one action, every one of `joints` joints at `position`, to `path`
// and loads it through the action panel's load button, its file dialog
// answered by `dialogs`.
template <class Panel>
void loadActionsFile(Panel& panel, kbtest::RecordingDialogs& dialogs, const QString& path, const QString& name,
                     int joints, int position)
{
    QStringList fields{QStringLiteral("\"name\":\"%1\"").arg(name)};
    for (int j = 1; j <= joints; ++j)
        fields << QStringLiteral("\"pos_axis_%1\":%2").arg(j).arg(position);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[{%1}]").arg(fields.join(QLatin1Char(','))).toUtf8());
    f.close();
    dialogs.fileAnswers.enqueue(path);
    panel.loadFileBtnClicked();
}

// A panel's tester runs on hand A, in the pause after its step, when the
// operator moves to hand B (`moveToB`): the run ends there and then, and
// no step of it reaches B (`stepsAtB` counts them), not even after
// `sendBehind` has sent a command behind whatever the window still had on
// its way and seen B receive it.
template <class Panel>
void checkRunEndsWithItsHand(Panel& panel, const std::function<void()>& moveToB, const std::function<int()>& stepsAtB,
                             const std::function<bool()>& sendBehind)
{
    QVERIFY(panel.isTesterRunning());
    moveToB();
    // Until the run has ended, or its next step has reached B after all.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isTesterRunning() || stepsAtB() > 0, 8000);
    QCOMPARE(stepsAtB(), 0);
    QTRY_COMPARE(panel.startButton->text(), QStringLiteral("开始"));
    QVERIFY(sendBehind());
    QCOMPARE(stepsAtB(), 0);
}

} // namespace windowchecks
