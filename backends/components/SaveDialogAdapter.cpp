#include "backends/components/SaveDialogAdapter.h"

#include "backends/components/FileDialogPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QWindow>

namespace corvane::hmi {

namespace {

// QQuickFileDialog::SaveFile.
constexpr int kSaveFileMode = 2;
// QQuickAbstractDialog::Accepted.
constexpr int kAcceptedResult = 1;

QMetaMethod notifySignal(const QObject* object, const char* property)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property);
    return index < 0 ? QMetaMethod() : meta->property(index).notifySignal();
}

QMetaMethod slotOf(const QObject* object, const char* signature)
{
    const QMetaObject* meta = object->metaObject();
    return meta->method(meta->indexOfSlot(signature));
}

} // namespace

SaveDialogAdapter::SaveDialogAdapter(QObject* parent)
    : QObject(parent)
{
}

void SaveDialogAdapter::setDialog(QObject* dialog)
{
    if (dialog == dialog_)
        return;
    if (dialog_)
        disconnect(dialog_, nullptr, this, nullptr);
    dialog_ = dialog;
    if (dialog_) {
        const QMetaMethod visibleChanged = notifySignal(dialog_, "visible");
        if (visibleChanged.isValid())
            connect(dialog_, visibleChanged, this, slotOf(this, "onDialogVisibleChanged()"));
    }
    emit dialogChanged();
}

QString SaveDialogAdapter::typedFilePath(const QString& folder, const QString& name, const QString& defaultSuffix)
{
    return withDefaultSuffix(QDir(folder).filePath(name), defaultSuffix);
}

QString SaveDialogAdapter::withDefaultSuffix(const QString& path, const QString& defaultSuffix)
{
    QString suffix = defaultSuffix;
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (suffix.isEmpty() || path.isEmpty() || path.endsWith(QLatin1Char('/')) || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

QObject* SaveDialogAdapter::findDrawnDialog() const
{
    auto* window = dialog_->property("parentWindow").value<QWindow*>();
    if (!window)
        return nullptr;
    QObject* found = nullptr;
    const QList<QObject*> candidates = window->findChildren<QObject*>();
    for (QObject* candidate : candidates) {
        if (!candidate->inherits("QQuickFileDialogImpl") || !candidate->property("visible").toBool())
            continue;
        // Two drawn dialogs open at once: the one with this dialog's title.
        if (!found || candidate->property("title") == dialog_->property("title"))
            found = candidate;
    }
    return found;
}

void SaveDialogAdapter::onDialogVisibleChanged()
{
    if (!dialog_)
        return;
    if (!dialog_->property("visible").toBool()) {
        // The dialog hides with its result set and tells its page only then.
        if (dialog_->property("fileMode").toInt() == kSaveFileMode
            && dialog_->property("result").toInt() == kAcceptedResult)
            completeAcceptedAnswer();
        return;
    }
    typedName_.clear();
    if (dialog_->property("fileMode").toInt() != kSaveFileMode)
        return;
    if (QObject* drawn = findDrawnDialog())
        attach(drawn);
}

void SaveDialogAdapter::attach(QObject* drawn)
{
    if (drawn == drawn_)
        return;
    if (drawn_)
        disconnect(drawn_, nullptr, this, nullptr);
    if (nameField_)
        disconnect(nameField_, nullptr, this, nullptr);
    drawn_ = drawn;
    nameField_ = drawn->findChild<QObject*>(QStringLiteral("fileNameTextField"));
    // Only what the user types counts: the field is rewritten from the
    // parsed URL once editing ends, which must not replace the name.
    if (nameField_)
        connect(nameField_, SIGNAL(textEdited()), this, SLOT(onNameEdited()));
    const QMetaMethod selectionChanged = notifySignal(drawn, "selectedFile");
    if (selectionChanged.isValid())
        connect(drawn, selectionChanged, this, slotOf(this, "onDrawnSelectionChanged()"));
}

QString SaveDialogAdapter::drawnFolder() const
{
    return drawn_ ? drawn_->property("currentFolder").toUrl().toLocalFile() : QString();
}

void SaveDialogAdapter::select(const QUrl& file)
{
    selecting_ = true;
    drawn_->setProperty("selectedFile", file);
    selecting_ = false;
}

void SaveDialogAdapter::completeAcceptedAnswer()
{
    const QString path = fileUrlToLocalPath(dialog_->property("selectedFile").toUrl());
    const QString completed = withDefaultSuffix(path, dialog_->property("defaultSuffix").toString());
    if (completed == path)
        return;
    // The dialog is hidden: its drawn dialog no longer answers to the adapter.
    dialog_->setProperty("selectedFile", QUrl::fromLocalFile(completed));
}

void SaveDialogAdapter::onNameEdited()
{
    if (!nameField_ || !drawn_)
        return;
    typedName_ = nameField_->property("text").toString();
    // The name as typed, without the suffix still to come: the field is
    // rewritten from the selection, which must not change under the user's
    // keys. A name with a folder in it waits for the end of editing.
    const QString folder = drawnFolder();
    if (typedName_.isEmpty() || typedName_.contains(QLatin1Char('/')) || folder.isEmpty())
        return;
    select(QUrl::fromLocalFile(QDir(folder).filePath(typedName_)));
}

void SaveDialogAdapter::onDrawnSelectionChanged()
{
    if (selecting_ || !dialog_ || !drawn_ || !dialog_->property("visible").toBool())
        return;
    const QUrl selected = drawn_->property("selectedFile").toUrl();
    // A file picked from the list, or a name already put right, is a file URL.
    if (selected.isEmpty() || !selected.scheme().isEmpty())
        return;
    const QString folder = drawnFolder();
    if (typedName_.isEmpty() || folder.isEmpty())
        return;
    select(QUrl::fromLocalFile(typedFilePath(folder, typedName_, dialog_->property("defaultSuffix").toString())));
}

} // namespace corvane::hmi
