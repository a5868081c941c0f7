// The simulated library keeps the real one's hazards: a hand object deleted
// while its firmware update or gripper calibration runs is freed memory under
// that call, and the address sanitizer reports it. A simulator that quietly
// kept the device alive would hide such a fault in every caller's tests.

#include <QProcess>
#include <QTest>

class tst_KaldorHazard : public QObject {
    Q_OBJECT

private slots:
    void deletedHandIsReported_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("firmware update") << QStringLiteral("firmware");
        QTest::newRow("gripper calibration") << QStringLiteral("calibration");
    }

    void deletedHandIsReported()
    {
        QFETCH(QString, call);
        QProcess probe;
        probe.start(QStringLiteral(KB_HAZARD_PROBE), {call});
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForFinished(120000));
        const QByteArray report = probe.readAllStandardError();
        QVERIFY2(probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0,
                 "the probe outlived the deleted hand");
        QVERIFY2(report.contains("heap-use-after-free"), report.left(2000).constData());
    }
};

QTEST_GUILESS_MAIN(tst_KaldorHazard)
#include "tst_kaldorhazard.moc"
