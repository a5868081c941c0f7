// Where the serial hand simulator announces its ports, and which lists the
// tool believes: the user's private folder only, only a regular file of the
// user's own, never through a link someone else planted, and only while the
// simulator that wrote it is there.
#include "os/ProcessServices.h"
#include "serialsim/SimAnnouncement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<QPair<QString, QString>> kNull { { QStringLiteral("varko"), QStringLiteral("/dev/null") } };

} // namespace

class tst_SimAnnouncement : public QObject {
    Q_OBJECT

    // A stand-in for the shared temporary folder, where anybody may make files.
    QTemporaryDir shared_;

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::setPermissions(shared_.path(), QFileDevice::Permissions(0x7777)));
        qputenv("TMPDIR", QFile::encodeName(shared_.path()));
        qunsetenv("KALDOR_SERIALSIM_PORTS_FILE");
    }

    void withoutARuntimeFolderTheListIsPrivate_data()
    {
        QTest::addColumn<bool>("runtimeSet");
        QTest::newRow("no runtime folder") << false;
        QTest::newRow("a runtime folder anybody may write to") << true;
    }

    void withoutARuntimeFolderTheListIsPrivate()
    {
        // Someone else got there first and left a link where the list of an
        // announcement in the shared folder would go.
        QFETCH(bool, runtimeSet);
        QTemporaryDir open;
        QVERIFY(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
        if (runtimeSet)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString victim = shared_.path() + QStringLiteral("/victim");
        QFile::remove(victim);
        QVERIFY(QFile(victim).open(QIODevice::WriteOnly));
        for (const QString& planted : { shared_.path() + QStringLiteral("/kaldor-serialsim-%1.ports").arg(::getuid()),
                                        open.path() + QStringLiteral("/kaldor-serialsim.ports") }) {
            QFile::remove(planted);
            QVERIFY(QFile::link(victim, planted));
        }

        QVERIFY(serialsim::writeAnnouncement(kNull));
        QCOMPARE(readAll(victim), QByteArray());
        QCOMPARE(serialsim::announcedDevices(), kNull);
        const QString file = serialsim::announcementFile();
        QCOMPARE(file, shared_.path() + QStringLiteral("/corvane-%1/kaldor-serialsim.ports").arg(::getuid()));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(file).path()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, 0700u);
        serialsim::removeAnnouncement();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A list is read while the process that wrote it holds it; one left by
    // a simulator that is gone names terminals whose numbers may belong to
    // someone else by now (here a live device stands for such a terminal).
    void aListWhoseSimulatorIsGoneIsIgnored()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list"));
        QFile left(list);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("varko /dev/null\n");
        left.close();
        QVERIFY(serialsim::announcedDevices(list).isEmpty());

        QVERIFY(serialsim::writeAnnouncement(kNull, list));
        QCOMPARE(serialsim::announcedDevices(list), kNull);
        // Written again: still held.
        QVERIFY(serialsim::writeAnnouncement(kNull, list));
        QCOMPARE(serialsim::announcedDevices(list), kNull);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list")});
        serialsim::removeAnnouncement(list);
        QVERIFY(!QFile::exists(list));
    }

    void onlyAListOfTheUsersOwnIsRead()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list"));
        QVERIFY(serialsim::writeAnnouncement(kNull, list));
        QCOMPARE(serialsim::announcedDevices(list), kNull);

        // Through a link: not read.
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(list, link));
        QVERIFY(serialsim::announcedDevices(link).isEmpty());

        // A pipe: not read, and not waited on.
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(serialsim::announcedDevices(pipe).isEmpty());

        // Written by another user (only root can make one here).
        if (::getuid() == 0) {
            QCOMPARE(::chown(QFile::encodeName(list).constData(), 65534, 65534), 0);
            QVERIFY(serialsim::announcedDevices(list).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_SimAnnouncement)
#include "tst_simannouncement.moc"
