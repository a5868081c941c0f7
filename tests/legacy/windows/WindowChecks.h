#pragma once

// What the legacy window tests read and do alike: label texts, the side
// panel's texts, the connection switch's click, and the action panels' log
// save.

#include "legacy/windows/controls/SliderConnectWidget.h"
#include "support/LimitedSave.h"
#include "support/RecordingDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace windowchecks {

// The English translation, installed for as long as the object lives.
class English {
public:
    English()
    {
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

} // namespace windowchecks
