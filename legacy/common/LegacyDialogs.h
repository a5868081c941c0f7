#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every modal question the legacy widget windows put to the operator goes
// through here: message boxes, file dialogs, the one-line text input and
// handing a file to the desktop's editor. The default provider shows Qt's
// standard dialogs; a test installs its own that answers at once, so no
// test ever blocks in a nested event loop.
namespace LegacyDialogs {

enum class MessageKind { Information, Warning, Critical, Question };

class Provider {
public:
    virtual ~Provider();

    // The button pressed; Information, Warning and Critical offer OK only
    // unless `buttons` says otherwise.
    virtual QMessageBox::StandardButton message(QWidget* parent, MessageKind kind, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons);
    // Empty when the operator cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    // `ok` (never null here) is false when the operator cancelled.
    virtual QString textInput(QWidget* parent, const QString& title, const QString& label,
                              const QString& text, bool* ok);
    // Opens a local file with the desktop's application for its type; false
    // when the desktop refused.
    virtual bool openLocalFile(const QString& path);
};

// The provider in use: the installed one, or the standard dialogs.
Provider& provider();
// Installs `p` (not owned; nullptr restores the standard dialogs) and
// returns the one it replaces. Done on the GUI thread, before any window
// that uses it asks.
Provider* install(Provider* p);

void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No);
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString getText(QWidget* parent, const QString& title, const QString& label, const QString& text = QString(),
                bool* ok = nullptr);
bool openLocalFile(const QString& path);

} // namespace LegacyDialogs
