// The process's end and the links still held by a call: the tool quits while
// a call holds the link its window let go of (tests/connection/quit_probe.cpp).
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class tst_LinkQuit : public QObject {
    Q_OBJECT

private slots:
    void processQuitWaitsForTheLastLease_data();
    void processQuitWaitsForTheLastLease();
};

void tst_LinkQuit::processQuitWaitsForTheLastLease_data()
{
    QTest::addColumn<int>("callMs");
    QTest::addColumn<bool>("leftOpen");
    QTest::newRow("the call returns during the quit") << 1500 << false;
    QTest::newRow("the call outlasts the quit") << 30000 << true;
}

// A process quits while a call holds the link its window let go of: it waits
// for that call within the quit watchdog's 8 s, and when the call outlasts
// them, its last line says which link was left open.
void tst_LinkQuit::processQuitWaitsForTheLastLease()
{
    QFETCH(int, callMs);
    QFETCH(bool, leftOpen);
    QProcess probe;
    QElapsedTimer clock;
    clock.start();
    probe.start(QStringLiteral(KB_QUIT_PROBE), {QString::number(callMs)});
    QVERIFY(probe.waitForStarted());
    QVERIFY(probe.waitForFinished(20000));
    const qint64 took = clock.elapsed();
    QVERIFY(probe.readAllStandardOutput().contains("quitting"));
    const QStringList errors = QString::fromLocal8Bit(probe.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    const QString last = errors.isEmpty() ? QString() : errors.last();
    if (leftOpen) {
        const QRegularExpression said(QStringLiteral("^\\[HandLease\\] the link KM1 over ZLGCAN index 0 channel 0 "
                                                     "is still open after \\d+ ms: a call on its hand has not "
                                                     "returned$"));
        QVERIFY2(said.match(last).hasMatch(), qPrintable(last));
        // Ended by the lease's wait, not by the quit watchdog (whose bound the
        // wall clock of a loaded machine, process start included, can pass).
        QVERIFY2(!errors.join(QLatin1Char('\n')).contains(QStringLiteral("[QuitWatchdog]")), qPrintable(last));
        QVERIFY2(took >= 6000, qPrintable(QString::number(took)));
    } else {
        QVERIFY2(!last.contains(QStringLiteral("still open")), qPrintable(last));
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(took >= callMs - 500, qPrintable(QString::number(took)));
        QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    }
}

QTEST_GUILESS_MAIN(tst_LinkQuit)
#include "tst_linkquit.moc"
