#pragma once

#include "legacy/common/LegacyDialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace kbtest {

// Answers every legacy dialog at once and records what was asked. Installed
// for its lifetime; answers are taken from the queues in order, and an empty
// queue answers as a cancelled dialog (or OK for message boxes).
class RecordingDialogs : public LegacyDialogs::Provider {
public:
    struct Message {
        LegacyDialogs::MessageKind kind;
        QString title;
        QString text;
    };
    struct FileQuestion {
        bool save = false;
        QString caption;
        QString dir;
        QString filter;
    };

    RecordingDialogs() { previous_ = LegacyDialogs::install(this); }
    ~RecordingDialogs() override { LegacyDialogs::install(previous_); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    QList<Message> messages;
    QList<FileQuestion> fileQuestions;
    QStringList textLabels;      // the label of each text input asked
    QStringList openedFiles;     // paths handed to the desktop

    QQueue<QString> fileAnswers; // for open and save dialogs alike
    QQueue<QString> textAnswers; // an entry that is a null QString cancels
    QQueue<QMessageBox::StandardButton> buttonAnswers;
    bool openFileResult = true;
    // Called for every message box, after it is recorded.
    std::function<void(const Message&)> onMessage;

    // "title|text" of every box, for compact comparisons.
    QStringList messageLines() const
    {
        QStringList lines;
        for (const Message& m : messages)
            lines.append(m.title + QLatin1Char('|') + m.text);
        return lines;
    }
    int count(const QString& title, const QString& text) const
    {
        return int(messageLines().count(title + QLatin1Char('|') + text));
    }

    QMessageBox::StandardButton message(QWidget*, LegacyDialogs::MessageKind kind, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons) override
    {
        messages.append({kind, title, text});
        if (onMessage)
            onMessage(messages.last());
        if (!buttonAnswers.isEmpty())
            return buttonAnswers.dequeue();
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
    }
    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        fileQuestions.append({false, caption, dir, filter});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        fileQuestions.append({true, caption, dir, filter});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString textInput(QWidget*, const QString&, const QString& label, const QString&, bool* ok) override
    {
        textLabels.append(label);
        const QString answer = textAnswers.isEmpty() ? QString() : textAnswers.dequeue();
        *ok = !answer.isNull();
        return answer;
    }
    bool openLocalFile(const QString& path) override
    {
        openedFiles.append(path);
        return openFileResult;
    }

private:
    LegacyDialogs::Provider* previous_ = nullptr;
};

} // namespace kbtest
