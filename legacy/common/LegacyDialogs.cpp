/*
 * Sends each dialog request of the free functions to one replaceable provider, looked up anew on
 * every call, so a newly installed provider answers from the next request on. The base Provider
 * holds the calls into Qt, and the free functions add what callers rely on, such as the OK button
 * and an empty text after a cancel.
 */
#include "legacy/common/LegacyDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>

#include <atomic>

namespace LegacyDialogs {

namespace {

// Null stands for the standard provider. A provider put here must stay alive until another
// replaces it.
std::atomic<Provider*> installed {nullptr};

Provider& standardProvider()
{
    // Created on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static Provider standard;
    return standard;
}

} // namespace

Provider::~Provider() = default;

QMessageBox::StandardButton Provider::message(QWidget* parent, MessageKind kind, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::information(parent, title, text, buttons);
    case MessageKind::Warning:
        return QMessageBox::warning(parent, title, text, buttons);
    case MessageKind::Critical:
        return QMessageBox::critical(parent, title, text, buttons);
    case MessageKind::Question:
        return QMessageBox::question(parent, title, text, buttons);
    }
    // Reached only by a value outside the four kinds.
    return QMessageBox::NoButton;
}

QString Provider::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Provider::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Provider::textInput(QWidget* parent, const QString& title, const QString& label, const QString& text,
                            bool* ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

bool Provider::openLocalFile(const QString& path)
{
    // fromLocalFile() takes the path literally, so a '#' in a file name is not read as the start
    // of a URL fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Provider& provider()
{
    // Loaded once, so the null test and the dereference see the same pointer even if install()
    // runs between them.
    Provider* p = installed.load();
    return p ? *p : standardProvider();
}

Provider* install(Provider* p)
{
    // Swaps in one atomic step. With the standard dialogs in use it returns nullptr, so handing
    // the result back to install() restores the earlier state in either case.
    return installed.exchange(p);
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    provider().message(parent, MessageKind::Information, title, text, QMessageBox::Ok);
}

void warning(QWidget* parent, const QString& title, const QString& text)
{
    provider().message(parent, MessageKind::Warning, title, text, QMessageBox::Ok);
}

void critical(QWidget* parent, const QString& title, const QString& text)
{
    provider().message(parent, MessageKind::Critical, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons)
{
    return provider().message(parent, MessageKind::Question, title, text, buttons);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return provider().openFileName(parent, caption, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return provider().saveFileName(parent, caption, dir, filter);
}

QString getText(QWidget* parent, const QString& title, const QString& label, const QString& text, bool* ok)
{
    // Gives the provider a valid pointer even when the caller passed none, and counts as cancelled
    // if the provider leaves it alone. Cancelled and accepted-but-empty input both return an empty
    // text; only `ok` tells them apart.
    bool accepted = false;
    const QString answer = provider().textInput(parent, title, label, text, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? answer : QString();
}

bool openLocalFile(const QString& path)
{
    return provider().openLocalFile(path);
}

} // namespace LegacyDialogs
