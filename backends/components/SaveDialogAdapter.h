#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace corvane::hmi {

// Makes a QML FileDialog in save mode answer with exactly the file the user
// typed, also where the platform has no native dialog and Qt Quick draws its
// own. That drawn dialog builds its answer by parsing "<folder>/<typed name>"
// as a URL without a scheme: a "#" starts a fragment, a "?" a query, "%20"
// turns into a blank, and the default suffix then lands in the middle ("rv
// log #1 50%.txt" came back as "rv log .txt#1 50%25.txt"). The adapter keeps
// the name as typed and puts a proper file URL in its place before the dialog
// is accepted. It also lets a typed name stand for the answer at once: the
// drawn dialog reads the field only when editing ends, and where it proposed
// no file its accept button stays off until then.
//
// With either kind of dialog it completes an accepted answer whose file name
// has no suffix with the dialog's default suffix: the dialog itself adds it
// only where the whole path holds no '.', so a name typed in a folder such as
// "/home/user.name/Documents" or "~/.local/share" came back without it.
//
//     FileDialog { id: saveDialog; fileMode: FileDialog.SaveFile }
//     SaveDialogAdapter { dialog: saveDialog }
class SaveDialogAdapter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)

public:
    explicit SaveDialogAdapter(QObject* parent = nullptr);

    QObject* dialog() const { return dialog_; }
    void setDialog(QObject* dialog);

    // The file a typed name stands for: `name` in `folder`, with
    // `defaultSuffix` added when the name has no suffix of its own.
    static QString typedFilePath(const QString& folder, const QString& name, const QString& defaultSuffix);
    // `path` with `defaultSuffix` (a leading '.' or none) added when its file
    // name has no suffix of its own, whatever its folders hold.
    static QString withDefaultSuffix(const QString& path, const QString& defaultSuffix);

signals:
    void dialogChanged();

private slots:
    void onDialogVisibleChanged();
    void onNameEdited();
    void onDrawnSelectionChanged();

private:
    QObject* findDrawnDialog() const;
    void attach(QObject* drawn);
    QString drawnFolder() const;
    void select(const QUrl& file);
    void completeAcceptedAnswer();

    QPointer<QObject> dialog_;
    QPointer<QObject> drawn_;      // the drawn dialog of the current opening
    QPointer<QObject> nameField_;  // its file name field
    QString typedName_;            // the name as the user last typed it
    bool selecting_ = false;       // the adapter itself is setting the selection
};

} // namespace corvane::hmi
