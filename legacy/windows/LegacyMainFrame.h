#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class ModernComboBox;
class QByteArray;
class QHBoxLayout;
class QVBoxLayout;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class SliderConnectWidget;

// The frame the legacy main windows share: the navigation bar, the
// connection group with its switch and status dot, the status group with the
// enable/disable buttons, and their style sheets.
namespace legacyframe {

struct NavigationBar {
    QWidget* widget = nullptr;
    QButtonGroup* group = nullptr;
    QList<QPushButton*> buttons;
    QStringList darkIcons;
    QStringList brightIcons;
};

// The bar's measures, and the text the application mark falls back to
// when its picture is missing.
struct NavigationGeometry {
    int barWidth = 70;
    int buttonWidth = 62;
    int buttonHeight = 62;
    int gapAboveButtons = 40;
    QString fallbackMark = QStringLiteral(" 🤖 ");
};

// Four (or more) checkable page buttons with captions; icon file names are
// looked up as "<name>Dark.png" / "<name>Bright.png" in the navigation folder.
NavigationBar createNavigationBar(QWidget* parent, const QStringList& captions, const QStringList& iconNames,
                                  const NavigationGeometry& geometry = {});
// Each button's icon follows its checked state.
void updateNavIcons(const NavigationBar& bar);

struct ConnectionGroup {
    QGroupBox* box = nullptr;
    QLabel* statusIcon = nullptr;
    QLabel* statusText = nullptr;
    SliderConnectWidget* connectSwitch = nullptr;
};

// How a window's "设备连接" group writes its captions and its status text.
struct ConnectionStyles {
    QString rowLabel = QStringLiteral("color: white; font-size: 12px; min-width: 60px;");
    QString statusLabel = QStringLiteral("color: white; font-size: 12px; min-width: 60px;");
    QString statusText = QStringLiteral("color: red; font-size: 12px;");
};

// The "设备连接" group: one row per (caption, selector), then the connection
// status row with its dot, text and switch. A caption too long for the
// side panel wraps rather than being cut.
ConnectionGroup createConnectionGroup(QWidget* parent, const QString& title,
                                      const QList<QPair<QString, QWidget*>>& rows, const QString& statusCaption,
                                      const QString& disconnectedText, const ConnectionStyles& styles = {});
void setStatusDot(QLabel* dot, bool connected);

struct OperationButtons {
    QButtonGroup* group = nullptr;
    QList<QPushButton*> buttons;
    QHash<QAbstractButton*, QLabel*> icons;
    QStringList darkIcons;
    QStringList brightIcons;
};

// 80 x 80 operation buttons named "operationButton", one per caption, with
// the properties "operation" (the caption) and "buttonIndex"; a button is
// checkable exactly when its caption is "Enable" or "Disable". Icons are
// "<name>Dark.png" / "<name>Bright.png" in ":/images/home_icon/". The caller
// groups and places the buttons.
OperationButtons createOperationButtons(QWidget* parent, const QStringList& captions, const QStringList& iconNames);

struct StatusGroup {
    QGroupBox* box = nullptr;
    QList<QLabel*> valueLabels; // every row but the white one, in row order, the serial number last
    OperationButtons operations;
};

// The status group: the operation buttons, then a row per (name, value)
// entry (the entry at `whiteRow` keeps its value in white and stays out of
// valueLabels), and the serial number block last.
StatusGroup createStatusGroup(QWidget* parent, const QString& title, const QList<QPair<QString, QString>>& rows,
                              int whiteRow, const QString& serialCaption, const QString& serialValue,
                              bool withOperations = true);
// The operation button's icon and caption follow its checked state.
void updateOperationButton(const OperationButtons& ops, QAbstractButton* button, bool checked);

QString windowStyleSheet();

// The skeleton every legacy main window starts from: a central widget whose
// row holds the navigation bar ("主界面", "控制面板", "压力矩阵", "固件升级"
// or the captions given) and the 250-pixel side panel; the window adds its
// groups to `sideLayout` and its page stack to `row`.
struct WindowSkeleton {
    QWidget* central = nullptr;
    QHBoxLayout* row = nullptr;
    NavigationBar navigation;
    QWidget* sidePanel = nullptr;
    QVBoxLayout* sideLayout = nullptr;
};
WindowSkeleton createWindowSkeleton(QWidget* owner, const QStringList& captions,
                                    const NavigationGeometry& geometry = {});

// The group box style of the side panel's groups, and the operation
// buttons' rules.
QString groupBoxStyle();
QString operationButtonStyle();

// Fills the status rows (model, firmware version, hardware version, supply
// voltage, degrees of freedom, fault code "0", serial number) from a
// manufacturer list (model, serial number, hardware version, firmware
// version, supply voltage, degrees of freedom); a shorter list fills only
// the rows it reaches.
void showManufacturerInformation(const QList<QLabel*>& rows, const QStringList& list);

// The side panel of the hand windows: the "设备连接" group with the given
// selector rows and the connection status row, then the status group
// (model, host version, firmware and hardware versions, supply voltage,
// degrees of freedom, fault code, serial number; no operation buttons),
// placed in the skeleton's side panel and the panel in its row. The texts
// are translated in the calling window's context.
struct HandSidePanel {
    ConnectionGroup connection;
    StatusGroup status;
};
HandSidePanel createHandSidePanel(const WindowSkeleton& frame, const char* context,
                                  const QList<QPair<QString, QWidget*>>& selectorRows, const QString& hostVersion,
                                  const ConnectionStyles& styles = {});
// The connection status row of a hand window for a live link.
void showLinkUp(const ConnectionGroup& connection, const char* context);
// The hand window after its link went down: the connection status row, every
// status row back to "未连接" in red, and the switch off (without a new
// request of its own).
void showLinkDown(const ConnectionGroup& connection, const QList<QLabel*>& rows, const char* context);
// The firmware version, hardware version and serial number of the seven
// status rows; nothing is written while the rows are not all there.
void readVersionRows(const QList<QLabel*>& rows, QString& firmware, QString& hardware, QString& serial);

// The port selector of a serial window filled from the ports present, each
// row with what the port is beside its name.
void fillPortSelector(ModernComboBox* selector);
// Refills the selector when the names of the ports present differ from its
// rows; true when it holds at least one port.
bool refreshPortSelector(ModernComboBox* selector);

// A firmware transfer cycles a window's link again and again while the hand
// restarts (its reset relay): a link that keeps failing then is told once
// per transfer, and every time outside one.
class TransferLinkCycle {
public:
    // Set while a reset relay runs its step.
    bool relinking() const { return relinking_; }
    void transferStarted() { shownInTransfer = false; }
    bool mayWarn(bool duringTransfer)
    {
        if (!duringTransfer)
            return true;
        if (shownInTransfer)
            return false;
        shownInTransfer = true;
        return true;
    }
    // One reset relay: `step` (false when it left a reconnection without its
    // port), then, when the transfer has not told of it yet, `warn`. The box
    // comes last: while it is open the transfer goes on cycling the link,
    // and nothing of the relay is left to run behind it.
    void relink(const std::function<bool()>& step, const std::function<void()>& warn)
    {
        bool linked = true;
        {
            const QScopedValueRollback<bool> cycling(relinking_, true);
            linked = step();
        }
        if (!linked && mayWarn(true))
            warn();
    }

private:
    bool relinking_ = false;
    bool shownInTransfer = false;
};

// Joint targets as the hands take them: each position as two bytes, low
// byte first.
QByteArray positionPayload(int position);
QByteArray positionsPayload(const std::vector<uint16_t>& positions);

} // namespace legacyframe
