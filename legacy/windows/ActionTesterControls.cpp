/*
 * Gives the action panels their label and list builders, and drives a cyclic run from the choices
 * made in those lists. The step lists and pause fields are first read into a plan, which
 * startRun() then hands to the tester together with the panel's hooks. A run can finish by itself
 * or through stopRun(), and both paths run the panel's stopped callback before the button text
 * goes back. The log save stands apart from the run.
 */
#include "legacy/windows/ActionTesterControls.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/IconItemDelegate.h"
#include "legacy/windows/LegacyLogText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace actiontester {

QLabel* styledLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

QComboBox* actionCombo(int width, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setFixedWidth(width);
    combo->setMinimumHeight(34);
    // The combo is the delegate's parent because setItemDelegate() takes no ownership; the
    // delegate is deleted with the combo.
    combo->setItemDelegate(new IconItemDelegate(combo));
    return combo;
}

void fillActionLists(const QList<QComboBox*>& lists, const std::map<QString, std::vector<uint16_t>>& actions)
{
    for (QComboBox* list : lists) {
        // Clearing also drops the current choice, so a list refilled here no longer shows what was
        // picked before.
        list->clear();
        list->addItem(QStringLiteral("None"));
        for (const auto& entry : actions)
            list->addItem(entry.first);
    }
}

corvane::hmi::ActionCycle::Plan planFromSteps(const QList<QComboBox*>& stepLists,
                                              const QList<QLineEdit*>& pauseFields,
                                              const std::map<QString, std::vector<uint16_t>>& actions)
{
    corvane::hmi::ActionCycle::Plan plan;
    plan.defaultPauseMs = 1000;
    for (int i = 0; i < stepLists.size(); ++i) {
        const QString name = stepLists.at(i)->currentText();
        if (name == QLatin1String("None"))
            continue;
        // A name missing from the map still adds an empty step, so steps and pauses stay the same
        // length and the step's pause is kept.
        const auto it = actions.find(name);
        plan.steps.push_back(it != actions.end() ? it->second : std::vector<uint16_t>());
        // toInt() gives 0 for text that is no number, so "abc" and "150" both become 1000, while
        // "200" stays 200.
        const int pause = pauseFields.at(i)->text().toInt();
        plan.pauses.push_back(pause >= 200 ? pause : 1000);
    }
    return plan;
}

void startRun(corvane::hmi::ActionCycle& tester, corvane::hmi::ActionCycle::Plan plan,
              corvane::hmi::ActionCycle::Hooks hooks, const corvane::hmi::HandSession& hand,
              std::function<void()> stopped, QPushButton* startButton,
              const std::function<void(const QString&)>& log, const char* context)
{
    // The end of a run reaches the panel's thread, after every step it sent.
    hooks.ended = [own = std::move(hooks.ended), stopped = std::move(stopped), startButton,
                   context](corvane::hmi::ActionCycle::End end, int cyclesBegun) {
        // The panel's own handler goes first, so it sees the end before the stopped callback has
        // changed anything.
        if (own)
            own(end, cyclesBegun);
        if (stopped)
            stopped();
        startButton->setText(QCoreApplication::translate(context, "开始"));
    };
    tester.start(std::move(plan), std::move(hooks), hand);
    startButton->setText(QCoreApplication::translate(context, "停止"));
    log(QCoreApplication::translate(context, "动作开始执行..."));
}

bool stopRun(corvane::hmi::ActionCycle& tester, const std::function<void()>& stopped, QPushButton* startButton,
             const char* context)
{
    // When the tester had nothing to stop, the callback must not run a second time for a run that
    // already ended by itself.
    if (!tester.stop())
        return false;
    if (stopped)
        stopped();
    startButton->setText(QCoreApplication::translate(context, "开始"));
    return true;
}

void saveLog(QWidget* parent, const QTextEdit* logView, const char* context)
{
    const QString path = LegacyDialogs::getSaveFileName(parent, QCoreApplication::translate(context, "保存日志文件"),
                                                        QString(),
                                                        QCoreApplication::translate(context,
                                                                                    "Text Files (*.txt);;All Files (*)"));
    // An empty path means the dialog was cancelled; the test comes first so that save() is not
    // tried with it.
    if (path.isEmpty() || !legacylog::save(path, logView->toPlainText()))
        return;
    LegacyDialogs::information(parent, QCoreApplication::translate(context, "提示"),
                               QCoreApplication::translate(context, "日志保存成功"));
}

} // namespace actiontester
