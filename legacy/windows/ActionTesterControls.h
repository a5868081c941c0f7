#pragma once

#include "app/ActionCycle.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// The controls the action panels share: their labels and action lists, and
// for their cyclic testers the plan read from the step lists, the run's start
// and its button, and the log's save. Texts are translated in the calling
// panel's context.
namespace actiontester {

// A label with its own style sheet.
QLabel* styledLabel(const QString& text, const char* style, QWidget* parent);
// An action list: fixed width, 34 pixels high at least, its entries drawn
// with their icons.
QComboBox* actionCombo(int width, QWidget* parent);
// Each list anew: "None", then the stored actions' names in order.
void fillActionLists(const QList<QComboBox*>& lists, const std::map<QString, std::vector<uint16_t>>& actions);

// One step per list whose choice is not "None": the chosen action's
// positions (none when the name is no longer stored) and the pause of the
// field beside it, in ms (under 200, or no number, counts as 1000).
corvane::hmi::ActionCycle::Plan planFromSteps(const QList<QComboBox*>& stepLists,
                                              const QList<QLineEdit*>& pauseFields,
                                              const std::map<QString, std::vector<uint16_t>>& actions);

// Starts the run on the panel's cyclic action tester, bound to `hand`, and
// shows it: the button reads "停止", and the log says "动作开始执行...". A run
// that ends by itself (the hand's session ending included) runs `stopped`
// after its own end, as stopRun does; both then give the button back its
// "开始".
void startRun(corvane::hmi::ActionCycle& tester, corvane::hmi::ActionCycle::Plan plan,
              corvane::hmi::ActionCycle::Hooks hooks, const corvane::hmi::HandSession& hand,
              std::function<void()> stopped, QPushButton* startButton,
              const std::function<void(const QString&)>& log, const char* context);
// Ends the running run at once, in a pause too: `stopped`, then "开始".
// False, and nothing shown, when no run was running.
bool stopRun(corvane::hmi::ActionCycle& tester, const std::function<void()>& stopped, QPushButton* startButton,
             const char* context);

// Asks where to save the log ("保存日志文件", text files) and saves the
// view's text as it is once the dialog has closed, confirming with
// "日志保存成功"; nothing is shown when no file was chosen or it cannot be
// written.
void saveLog(QWidget* parent, const QTextEdit* logView, const char* context);

} // namespace actiontester
