#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/TableWidgetsBackend.h"

namespace corvane::hmi {

// Model of the debug page's single-motor tab. The engineering window only
// routes its messages and its aging-log save dialog.
class SingleMotorControlBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SingleMotorControlBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString lastAgingLogPath() const { return lastAgingLogPath_; }
    // The single-motor aging log arrives with its tab; the chosen path is kept.
    void onAgingSaveLogFileSelected(const QString& path) { lastAgingLogPath_ = path; }

signals:
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void agingSaveLogFileRequested();

private:
    QString lastAgingLogPath_;
};

} // namespace corvane::hmi
