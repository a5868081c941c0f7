// The universal firmware page model: the download's file name and folder, the
// https and 2xx rules, downloads from a local server (the scheme rule widened
// for the test), the staged progress and the owner's reports.

#include "backends/ota/UniversalOtaBackend.h"
#include "support/FileSizeLimit.h"
#include "support/NameClash.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace corvane::hmi;

namespace {

// A minimal HTTP/1.0 server on 127.0.0.1 with a few fixed answers.
class LocalServer : public QObject
{
public:
    // Each connection gets one answer, chosen by the start of the requested path. The server lives
    // in the test's own thread, so it accepts and answers only while the event loop runs, which
    // here means while a QTRY_ macro waits.
    LocalServer()
    {
        // No port is named, so the system picks a free one and url() reads it back. A fixed port
        // could already be taken on the machine running the tests.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // the queue until nextPendingConnection() returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    // The request line has the form "GET /dir/fw.hex HTTP/1.1", so the second
                    // piece between spaces is the path. value(1) yields an empty array when there
                    // is no such piece, and an empty path ends in the default answer.
                    const QByteArray path = request.split(' ').value(1);
                    QByteArray head;
                    QByteArray body;
                    // The slow answers have already written to the socket themselves. Falling
                    // through would add a second response and close the connection that they need
                    // open.
                    if (answeredOver(socket, path))
                        return;
                    if (path.startsWith("/missing")) {
                        // The length must match the body below: "not found" is 9 bytes.
                        head = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\n";
                        body = "not found";
                    } else if (path.startsWith("/nocontent")) {
                        // A 204 carries no body, so the client sees a successful status and zero
                        // bytes.
                        head = "HTTP/1.0 204 No Content\r\n\r\n";
                    } else if (path.startsWith("/moved")) {
                        // A choice page with no Location to follow: no firmware.
                        body = QByteArray(2048, 'r');
                        head = "HTTP/1.0 300 Multiple Choices\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
                    } else if (path.startsWith("/odd")) {
                        // A status line without a status: neither success nor error.
                        body = QByteArray(2048, 'o');
                        head = "HTTP/1.0 000 None\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
                    } else if (path.startsWith("/empty")) {
                        head = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
                    } else if (path.startsWith("/short")) {
                        // The connection ends after a fifth of the body it announced.
                        head = "HTTP/1.0 200 OK\r\nContent-Length: 300000\r\n\r\n";
                        // 65536 of the announced 300000 bytes are sent, and the disconnect below
                        // leaves 234464 owed.
                        body = QByteArray(65536, '\x33');
                    } else if (path.startsWith("/big")) {
                        // The size has to stay well above the 100000 bytes that
                        // shortWriteFailsTheDownload() allows on disk, or the write would not be
                        // cut short.
                        body = QByteArray(300000, '\x44');
                        head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
                    } else if (path.startsWith("/nolength")) {
                        // With no Content-Length the closing connection marks the end of the body,
                        // so the disconnect below is what completes this download.
                        head = "HTTP/1.0 200 OK\r\n\r\n";
                        body = QByteArray(3000, 'n');
                    } else {
                        // Any path not matched above is a good image of 4096 bytes, which the page
                        // shows as 4.0 KB.
                        body = QByteArray(4096, '\x5a');
                        head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
                    }
                    socket->write(head + body);
                    // disconnectFromHost() first sends what is still queued and then closes, so
                    // the body written just before is not lost.
                    socket->disconnectFromHost();
                });
                // A closed socket frees itself once control is back in the event loop. One that is
                // still open when the test ends is a child of the QTcpServer and goes with it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The answers that take their time, over a connection kept open: true
    // when `path` is one of them.
    static bool answeredOver(QTcpSocket* socket, const QByteArray& path)
    {
        // After the first 65536 bytes the connection stays open and silent. The download is
        // expected to fail on the announced 209715200 bytes alone, which is 200 times 1048576 and
        // reads as 200.00 MB in the message.
        if (path.startsWith("/huge")) {
            // Announces 200 MiB and sends a first piece.
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 209715200\r\n\r\n" + QByteArray(65536, 'h'));
        } else if (path.startsWith("/endless")) {
            // No length; pieces as fast as they are taken, 64 MiB at most.
            socket->write("HTTP/1.0 200 OK\r\n\r\n");
            // The lambda below is copied into the connection and also called directly. The shared
            // pointer gives both copies one count; a plain captured number would be counted
            // separately in each.
            auto sent = std::make_shared<qint64>(0);
            const auto more = [socket, sent] {
                // A new piece is queued only while fewer than 65536 bytes wait, so the socket's
                // buffer stays below 128 KiB even when the client reads slowly.
                if (*sent < (qint64(64) << 20) && socket->bytesToWrite() < 65536) {
                    socket->write(QByteArray(65536, 'e'));
                    *sent += 65536;
                } else if (*sent >= (qint64(64) << 20)) {
                    // The count reaches 64 MiB after 1024 pieces of 64 KiB; the close then ends
                    // the body, since no length was announced.
                    socket->disconnectFromHost();
                }
            };
            // Every bytesWritten asks for the next piece, so the sending paces itself by what the
            // client takes. The direct call that follows queues the first piece.
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        } else if (path.startsWith("/stall")) {
            // A first piece, then nothing.
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 's'));
        } else if (path.startsWith("/trickle")) {
            // A byte every 50 ms: never still for long, never done.
            socket->write("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n");
            // The timer is a child of the socket and stops when the socket is deleted. At 20 bytes
            // a second the announced 100000 would take 5000 seconds, so the client's total time
            // limit has to end this download.
            auto* tick = new QTimer(socket);
            connect(tick, &QTimer::timeout, socket, [socket] { socket->write("t"); });
            tick->start(50);
        } else {
            // Nothing has been written at this point, so the caller may still choose one of the
            // short answers.
            return false;
        }
        return true;
    }
    QString url(const QString& path) const
    {
        // The path needs its own leading slash. It is filled in last, so a percent sequence inside
        // it is not taken for another placeholder.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
};

} // namespace

// Qt Test runs the private slots one by one, with init() before and cleanup() after each. Every
// test builds its own backend, and server and backend share one thread, so network traffic moves
// only while a QTRY_ macro runs the event loop. Checks placed directly after a start call
// therefore see the state before any reply has come in.
class tst_UniversalOtaBackend : public QObject
{
    Q_OBJECT

private slots:
    // Downloads are named to the second: what an earlier run left there (its
    // images, the names it took for the coming seconds) would change the
    // names this one is given.
    void init() { QDir(UniversalOtaBackend::downloadFolder()).removeRecursively(); }
    void cleanup()
    {
        // The scheme list and the bounds are set through static calls and outlive the backend of a
        // single test. cleanup() also runs after a failed test and between data rows, so a widened
        // scheme or a tiny limit does not leak into the next one.
        UniversalOtaBackend::setAllowedSchemesForTesting({});
        UniversalOtaBackend::setDownloadBoundsForTesting(0, 0, 0);
    }
    void initialState();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row.
    void fileSize_data();
    void fileSize();
    void downloadNameStaysInItsFolder_data();
    void downloadNameStaysInItsFolder();
    void onlyHttpsIsTaken_data();
    void onlyHttpsIsTaken();
    void downloadHandsTheImageOver();
    void downloadWithoutCallback();
    void failedDownloads_data();
    void failedDownloads();
    void unknownLengthClimbsBelow30();
    void shortWriteFailsTheDownload();
    void secondDownloadInTheSameSecond();
    void busyRefusesASecondTask();
    void localImageAfterFailure();
    void folderIsNoFirmware();
    void ownerReportsDriveTheStages();
};

void tst_UniversalOtaBackend::initialState()
{
    UniversalOtaBackend b;
    QCOMPARE(b.stageIndex(), 0);
    QCOMPARE(b.stageText(), QStringLiteral("待升级"));
    QCOMPARE(b.detailText(), QStringLiteral("请选择在线更新或本地固件"));
    QCOMPARE(b.firmwareSource(), QStringLiteral("未选择"));
    QCOMPARE(b.firmwareFileSizeText(), QStringLiteral("-"));
    // An idle backend is not enough to switch the actions on: here nothing is running and no
    // callback is set, and both stay off.
    QVERIFY(!b.queryEnabled() && !b.startUpdateEnabled() && !b.busy());
}

void tst_UniversalOtaBackend::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // A negative size gives the same dash that the page shows before any image is chosen.
    QTest::newRow("negative") << qint64(-1) << "-";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    // The unit is chosen from the byte count before rounding. 1048575 / 1024 is 1023.999, which
    // one decimal rounds up to 1024.0 while the unit stays KB.
    QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
    // From exactly 1048576 bytes on, the text switches to MB and to two decimals.
    QTest::newRow("1048576") << qint64(1048576) << "1.00 MB";
}

void tst_UniversalOtaBackend::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(UniversalOtaBackend::formatFileSize(bytes), text);
}

void tst_UniversalOtaBackend::downloadNameStaysInItsFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    // The extension is recognised whatever its case and the name is kept as written, so no second
    // .bin is added.
    QTest::newRow("plain") << "https://h/fw/image.BIN" << "image.BIN";
    // A foreign extension is kept and .bin is added behind it.
    QTest::newRow("other extension") << "https://h/fw.hex" << "fw.hex.bin";
    // A URL ending in a slash has no file name, so the fixed fallback is used.
    QTest::newRow("folder only") << "https://h/fw/" << "firmware.bin";
    // Decoding %2F turns the last segment into ../../etc/passwd. Only the part after the final
    // slash survives, and it gains .bin.
    QTest::newRow("encoded slash") << "https://h/a/..%2F..%2Fetc%2Fpasswd" << "passwd.bin";
    // Unlike slashes, decoded backslashes do not split the name: the result is the fallback and
    // not x.bin.
    QTest::newRow("encoded backslash") << "https://h/a/..%5C..%5Cx.bin" << "firmware.bin";
    QTest::newRow("dot dot") << "https://h/a/%2E%2E" << "firmware.bin";
    // A name with a leading dot is replaced as a whole, not stripped of its dot.
    QTest::newRow("hidden") << "https://h/.profile" << "firmware.bin";
    // %0A decodes to a line break, which is not allowed to reach the file name.
    QTest::newRow("control character") << "https://h/a%0Ab.bin" << "firmware.bin";
    // The escapes are UTF-8 bytes, and the decoded characters are kept.
    QTest::newRow("non-ASCII kept") << "https://h/%E5%9B%BA%E4%BB%B6.bin" << "固件.bin";
}

void tst_UniversalOtaBackend::downloadNameStaysInItsFolder()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    const QString path = UniversalOtaBackend::makeDownloadPath(QUrl(url));
    const QFileInfo info(path);
    // The folder is compared after QFileInfo has split the full path, so a separator left in the
    // name would show up as a different folder.
    QCOMPARE(info.absolutePath(), QFileInfo(UniversalOtaBackend::downloadFolder()).absoluteFilePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_")).match(info.fileName()).hasMatch(), qPrintable(path));
    // Eight digits, an underscore, six digits and another underscore make 16 characters; what
    // follows that stamp is the name built from the URL.
    QCOMPARE(info.fileName().mid(16), name);
    // Per user: below the user's own cache, not the shared temporary folder.
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
}

void tst_UniversalOtaBackend::onlyHttpsIsTaken_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("plain http") << "http://updates.example.com/firmware.bin";
    QTest::newRow("ftp") << "ftp://updates.example.com/firmware.bin";
    QTest::newRow("file") << "file:///etc/passwd";
    // The scheme is right here but the host is missing, so the check cannot rest on the scheme
    // alone.
    QTest::newRow("no host") << "https:///firmware.bin";
    QTest::newRow("empty") << "";
}

void tst_UniversalOtaBackend::onlyHttpsIsTaken()
{
    QFETCH(QString, url);
    UniversalOtaBackend b;
    QSignalSpy warning(&b, &UniversalOtaBackend::warningRequested);
    b.setFirmwareUrl(url);
    b.startOnlineUpdate();
    // No event loop runs between the start and this count, so the refusal has to come from within
    // startOnlineUpdate() itself.
    QCOMPARE(warning.count(), 1);
    QCOMPARE(warning.at(0).at(0).toString(), QStringLiteral("在线更新"));
    // Only the fixed beginning is compared; the text after the colon is left open.
    QVERIFY(warning.at(0).at(1).toString().startsWith(QStringLiteral("在线固件 URL 未配置或无效: ")));
    QVERIFY(!b.downloading());
}

void tst_UniversalOtaBackend::downloadHandsTheImageOver()
{
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    QStringList handed;
    b.setUpgradeCallback([&](const QString& path) { handed << path; });
    // The blanks around the address imitate a careless paste. The next check shows that they are
    // trimmed when the URL is set, not only when it is used.
    b.setFirmwareUrl(QStringLiteral("  ") + server.url(QStringLiteral("/dir/fw.hex")) + QStringLiteral(" "));
    QCOMPARE(b.firmwareUrl(), server.url(QStringLiteral("/dir/fw.hex")));
    b.startOnlineUpdate();
    // The backend reports itself busy as soon as the call returns, before any byte has moved, so
    // the page can lock its buttons at once.
    QVERIFY(b.downloading() && b.busy());
    QCOMPARE(b.stageIndex(), 1);
    // The wait runs the event loop, and that lets the server answer and the client read. The
    // callback is the sign that the image is complete.
    QTRY_COMPARE(handed.size(), 1);
    QVERIFY(handed.first().endsWith(QStringLiteral("_fw.hex.bin")));
    QFile image(handed.first());
    QVERIFY(image.open(QIODevice::ReadOnly));
    // The image is read back from the path handed over, so this also proves that the data had
    // reached the file by the time of the callback.
    QCOMPARE(image.readAll(), QByteArray(4096, '\x5a'));
    QCOMPARE(b.firmwareSource(), QStringLiteral("在线下载"));
    QCOMPARE(b.firmwareFileSizeText(), QStringLiteral("4.0 KB"));
    QCOMPARE(b.stageIndex(), 1);
    // The download fills the first 30 percent of the bar. The rest belongs to the flashing, which
    // the owner reports through handleOtaProgress().
    QCOMPARE(b.progressPercent(), 30);
    QCOMPARE(b.stageText(), QStringLiteral("下载完成"));
    QCOMPARE(b.detailText(), QStringLiteral("准备开始刷写"));
    // This callback only notes the path and never calls markUpdateStarted(), so the backend is
    // idle again after the handover.
    QVERIFY(!b.busy() && !b.failed());
}

void tst_UniversalOtaBackend::downloadWithoutCallback()
{
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    b.setFirmwareUrl(server.url(QStringLiteral("/fw.bin")));
    b.startOnlineUpdate();
    // With no callback to wait for, the end of the busy state is the only signal that the download
    // is over.
    QTRY_VERIFY(!b.busy());
    QCOMPARE(b.progressPercent(), 30);
    // The text differs from the one shown after a handover: the image is there, but nobody has
    // taken it.
    QCOMPARE(b.detailText(), QStringLiteral("固件下载完成，准备刷写"));
    QVERIFY(!b.startUpdateEnabled());
    // A missing callback is reported in the log and does not turn the finished download into a
    // failure.
    QVERIFY(b.logText().endsWith(QStringLiteral("错误: 升级回调未设置")));
}

void tst_UniversalOtaBackend::failedDownloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("maxBytes"); // a download's bounds; 0: the tool's own
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("totalMs");
    QTest::newRow("404") << "/missing.bin" << "下载失败，HTTP=404" << qint64(0) << 0 << 0;
    // A 3xx status with no target cannot be followed, so it counts as a plain failure with its own
    // code.
    QTest::newRow("3xx without Location") << "/moved.bin" << "下载失败，HTTP=300" << qint64(0) << 0 << 0;
    QTest::newRow("no 2xx status") << "/odd.bin" << "下载失败，HTTP=0" << qint64(0) << 0 << 0;
    // 204 passes the 2xx rule, so this row is caught by the later check on the size of the file.
    QTest::newRow("204 no content") << "/nocontent.bin" << "下载完成但固件文件为空" << qint64(0) << 0 << 0;
    QTest::newRow("empty body") << "/empty.bin" << "下载完成但固件文件为空" << qint64(0) << 0 << 0;
    // Over HTTP/1 the network layer itself reports the early end.
    QTest::newRow("body shorter than announced") << "/short.bin" << "下载失败，HTTP=200" << qint64(0) << 0 << 0;
    // Past the largest image an update takes, or its time, a download ends
    // and says why: it never holds the page for good.
    QTest::newRow("announced larger than any update takes")
        << "/huge.bin"
        << QStringLiteral("固件过大: 服务器给出 200.00 MB，超过上限 %1")
               .arg(UniversalOtaBackend::formatFileSize(UniversalOtaBackend::kMaxDownloadBytes))
        << qint64(0) << 0 << 0;
    // With no announced length the bound has to be checked against the bytes received. 1 << 20 is
    // 1048576 bytes, shown as 1.00 MB, and the server would go on to 64 MiB.
    QTest::newRow("growing past the bound without a length")
        << "/endless.bin" << "固件过大: 已超过上限 1.00 MB，下载已停止" << qint64(1 << 20) << 0 << 0;
    // The 1000 bytes sent at the start do not help: the limit is on the silence after them. 300 ms
    // appears as 0.3 in the message.
    QTest::newRow("a server that stops sending") << "/stall.bin" << "下载超时: 0.3 秒内未收到数据" << qint64(0) << 300 << 0;
    // A byte every 50 ms keeps resetting the 400 ms stall limit, so only the total of 1500 ms can
    // end this row. If the stall limit came close to 50 ms, the wrong message could appear.
    QTest::newRow("a server that never finishes")
        << "/trickle.bin" << "下载超时: 1.5 秒内未下载完成" << qint64(0) << 400 << 1500;
}

void tst_UniversalOtaBackend::failedDownloads()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(qint64, maxBytes);
    QFETCH(int, stallMs);
    QFETCH(int, totalMs);
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    // The order is bytes, stall time and total time. The bounds are set before the start so that
    // they hold for the whole download.
    UniversalOtaBackend::setDownloadBoundsForTesting(maxBytes, stallMs, totalMs);
    UniversalOtaBackend b;
    int handed = 0;
    b.setUpgradeCallback([&](const QString&) { ++handed; });
    QSignalSpy warning(&b, &UniversalOtaBackend::warningRequested);
    b.setFirmwareUrl(server.url(path));
    b.startOnlineUpdate();
    QVERIFY(b.downloading());
    // Twenty seconds leaves room for a slow machine; the macro returns as soon as the backend is
    // idle.
    QTRY_VERIFY_WITH_TIMEOUT(!b.busy(), 20000);
    QVERIFY(b.failed());
    // A failure is shown as stage -1, outside the range of the normal stages.
    QCOMPARE(b.stageIndex(), -1);
    QCOMPARE(b.stageText(), QStringLiteral("下载失败"));
    QVERIFY2(b.detailText().startsWith(message), qPrintable(b.detailText()));
    // One failure gives one warning. A download stopped by a bound must not report again when its
    // reply ends.
    QCOMPARE(warning.count(), 1);
    // Argument 0 is the title and argument 1 the text, so the box, the page and the log all carry
    // the same message.
    QCOMPARE(warning.first().at(1).toString(), b.detailText());
    QVERIFY(b.logText().endsWith(b.detailText()));
    QCOMPARE(handed, 0);
    QVERIFY(b.startUpdateEnabled() == b.queryEnabled());
    // What came is no firmware: nothing of it stays under a firmware name.
    QVERIFY(!b.downloadPath().isEmpty());
    // The path is still known after the failure, and the check above rules out an empty one, for
    // which exists() would be false without proving anything.
    QVERIFY(!QFileInfo::exists(b.downloadPath()));
}

void tst_UniversalOtaBackend::shortWriteFailsTheDownload()
{
    // The disk takes 100 000 of the 300 000 bytes: the download fails at the
    // write, and nothing reaches the upgrade as an image.
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    int handed = 0;
    b.setUpgradeCallback([&](const QString&) { ++handed; });
    QSignalSpy warning(&b, &UniversalOtaBackend::warningRequested);
    b.setFirmwareUrl(server.url(QStringLiteral("/big.bin")));
    {
        // The limit lasts as long as this object. The inner braces lift it before the retry below,
        // and the wait for the end of the download has to stay inside them.
        kbtest::FileSizeLimit guard(100000);
        b.startOnlineUpdate();
        QTRY_VERIFY(!b.busy());
    }
    QVERIFY(b.failed());
    QCOMPARE(b.stageText(), QStringLiteral("下载失败"));
    QCOMPARE(b.detailText(), QStringLiteral("写入下载文件失败: ") + b.downloadPath());
    QCOMPARE(warning.count(), 1);
    // The callback counts every handover, so zero means the cut image was not passed on even for a
    // moment.
    QCOMPARE(handed, 0);
    // The cut image does not stay behind.
    QVERIFY(!QFileInfo::exists(b.downloadPath()));
    QVERIFY(b.startUpdateEnabled() == b.queryEnabled());

    // With room again the same download goes through whole.
    QStringList images;
    // The new callback takes the place of the counting one, and the retry runs on the same backend
    // without any reset after the failure.
    b.setUpgradeCallback([&](const QString& path) { images << path; });
    b.startOnlineUpdate();
    QTRY_COMPARE(images.size(), 1);
    QFile image(images.first());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), QByteArray(300000, '\x44'));
}

void tst_UniversalOtaBackend::secondDownloadInTheSameSecond()
{
    // Download files are named to the second: a second download within it
    // takes a name of its own instead of truncating the first image.
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    QStringList images;
    b.setUpgradeCallback([&](const QString& path) { images << path; });
    b.setFirmwareUrl(server.url(QStringLiteral("/fw.v1.2.bin")));
    b.startOnlineUpdate();
    QTRY_COMPARE(images.size(), 1);
    // Files are laid down for the ten seconds after the first image, so the second download meets
    // a taken name in whichever of them it starts. Without them the result would depend on both
    // downloads falling into one second by chance.
    const QStringList older =
        kbtest::takeComingSeconds(images.first(), QStringLiteral("yyyyMMdd_HHmmss"), 10, QByteArray("older image"));
    QCOMPARE(older.size(), 10);
    b.startOnlineUpdate();
    QTRY_COMPARE(images.size(), 2);
    // The counter goes in front of the last extension only: fw.v1.2.bin becomes fw.v1.2_2.bin, and
    // the dots inside the name stay.
    QVERIFY2(images.last().endsWith(QStringLiteral("_fw.v1.2_2.bin")), qPrintable(images.last()));
    QFile first(images.first());
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray(4096, '\x5a'));
    // The files already in place must keep their content too: looking for a free name may not open
    // them for writing.
    for (const QString& path : older) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older image"));
    }
}

void tst_UniversalOtaBackend::unknownLengthClimbsBelow30()
{
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    QList<int> percents;
    // The percentage is read inside the signal, so the list holds each value the page would have
    // shown and not just the last one.
    connect(&b, &UniversalOtaBackend::progressChanged, this, [&] { percents << b.progressPercent(); });
    b.setFirmwareUrl(server.url(QStringLiteral("/nolength.bin")));
    b.startOnlineUpdate();
    QTRY_VERIFY(!b.busy());
    for (int i = 1; i < percents.size() - 1; ++i)
        QVERIFY(percents[i] <= 29 || percents[i] == 30);
    // With no length there is no ratio to compute, yet the end value is the same 30 as for a
    // download of known size.
    QCOMPARE(b.progressPercent(), 30);
}

void tst_UniversalOtaBackend::busyRefusesASecondTask()
{
    LocalServer server;
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    QSignalSpy select(&b, &UniversalOtaBackend::selectFirmwareFileRequested);
    b.setFirmwareUrl(server.url(QStringLiteral("/fw.bin")));
    b.startOnlineUpdate();
    QVERIFY(b.busy());
    b.startOfflineUpdate();
    b.startOnlineUpdate();
    // The refused offline start must not even ask for the file dialog.
    QCOMPARE(select.count(), 0);
    // There is one log line for each of the two refused calls.
    QCOMPARE(b.logText().count(QStringLiteral("已有 OTA 任务正在进行")), 2);
    // The first download still runs to its end, so the refusals did not disturb it.
    QTRY_VERIFY(!b.busy());
}

void tst_UniversalOtaBackend::localImageAfterFailure()
{
    UniversalOtaBackend::setAllowedSchemesForTesting({QStringLiteral("http")});
    UniversalOtaBackend b;
    QStringList handed;
    b.setUpgradeCallback([&](const QString& p) { handed << p; });
    b.setFirmwareUrl(QStringLiteral("http://127.0.0.1:1/fw.bin")); // nothing listens there
    b.startOnlineUpdate();
    QTRY_VERIFY(b.failed());
    QTemporaryDir dir;
    // A space, # and % all matter in a URL; an unescaped # would start the fragment and cut the
    // name off. The path has to survive the way to URL text and back unchanged.
    const QString path = dir.path() + QStringLiteral("/my fw #1 %.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    // Closing writes out the buffered bytes, so the file has its content before it is selected.
    f.close();
    b.onFirmwareFileSelected(QUrl::fromLocalFile(path).toString());
    // A local image is handed over within the call itself, so no wait is needed here.
    QCOMPARE(handed, QStringList{path});
    QVERIFY(!b.failed());
    // Choosing a file clears the earlier failure: the stage goes from -1 back to 0.
    QCOMPARE(b.stageIndex(), 0);
    QCOMPARE(b.stageText(), QStringLiteral("固件已选择"));
    QCOMPARE(b.firmwareSource(), QStringLiteral("本地文件"));
    QCOMPARE(b.firmwareFileName(), QStringLiteral("my fw #1 %.bin"));
}

void tst_UniversalOtaBackend::folderIsNoFirmware()
{
    UniversalOtaBackend b;
    QStringList handed;
    b.setUpgradeCallback([&](const QString& p) { handed << p; });
    QSignalSpy warning(&b, &UniversalOtaBackend::warningRequested);
    QTemporaryDir dir;
    // The folder does exist, so a bare test for existence would accept it; the backend has to ask
    // for a regular file.
    b.onFirmwareFileSelected(QUrl::fromLocalFile(dir.path()).toString());
    QVERIFY(handed.isEmpty());
    QCOMPARE(warning.count(), 1);
    // The message shows the local path and not the file URL that was passed in.
    QCOMPARE(warning.first().at(1).toString(), QStringLiteral("固件文件不存在: ") + dir.path());
    QVERIFY(b.logText().endsWith(QStringLiteral("固件文件不存在: ") + dir.path()));
}

void tst_UniversalOtaBackend::ownerReportsDriveTheStages()
{
    UniversalOtaBackend b;
    QSignalSpy warning(&b, &UniversalOtaBackend::warningRequested);
    // The path is only a label here; no such file has to exist.
    b.markUpdateStarted(QStringLiteral("/x/fw.bin"));
    QVERIFY(b.updating() && b.busy() && !b.startUpdateEnabled());
    QCOMPARE(b.stageIndex(), 2);
    // The arguments are the amount done, the total and a state code. The code is not the stage
    // index: code 4 belongs to stage 3 and code 6 to stage 5. A total of 0, as in the next call,
    // has to be accepted.
    b.handleOtaProgress(0, 10, 1);
    b.handleOtaProgress(0, 0, 3);
    QCOMPARE(b.stageIndex(), 3);
    b.handleOtaProgress(5, 10, 4);
    // 5 of 10 is half of this step, yet the bar reads 63, because the step fills only its own
    // section of the whole range.
    QCOMPARE(b.progressPercent(), 63);
    b.handleOtaProgress(0, 0, 6);
    QCOMPARE(b.stageIndex(), 5);
    b.handleOtaProgress(0, 0, 0);
    // Code 0 means finished: the last stage, a full bar and an idle backend.
    QCOMPARE(b.stageIndex(), 6);
    QCOMPARE(b.progressPercent(), 100);
    QVERIFY(!b.busy() && !b.failed());

    b.markUpdateStarted(QStringLiteral("/x/fw.bin"));
    // With code -1 the first argument carries the error number instead of an amount, and it
    // appears as -7 in the text.
    b.handleOtaProgress(-7, 0, -1);
    QVERIFY(b.failed() && !b.busy());
    QCOMPARE(b.stageIndex(), -1);
    // The spy has watched both runs, so a count of one also shows that the successful run raised
    // no warning.
    QCOMPARE(warning.count(), 1);
    QCOMPARE(b.detailText(), QStringLiteral("升级失败，错误码: -7"));
}

// Sockets, timers and signals need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_UniversalOtaBackend)
#include "tst_universalotabackend.moc"
