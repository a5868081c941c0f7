#pragma once

#include <QObject>
#include <QString>

namespace corvane::hmi {

// The one store of named joint-position actions of the running tool. Created by
// whichever main window starts first; every user fetches it with instance().
class ActionConfigService : public QObject
{
    Q_OBJECT

public:
    ~ActionConfigService() override;

    // The global instance, or null. Callable from any thread.
    static ActionConfigService* instance();
    // Creates the instance with this parent when none exists; UI thread only.
    static void ensureInstance(QObject* parent);

signals:
    void actionMapChanged();
    void actionFileAppended(QString configPath);

private:
    explicit ActionConfigService(QObject* parent);
};

} // namespace corvane::hmi
