// The external instrument reader's parsers and modes, fed without a port.
#include "legacy/serial/tools/ExternalSerialPort.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

namespace {

// Builds lines such as "112.500 mm". The added 100 and the three decimals give the ddd.ddd shape
// the parser looks for, and i % 2 makes the values alternate: with the default they are 112.5,
// 113.5, 112.5 and so on. A single reading with value 30.0 gives 130.000.
QByteArray readings(int count, double value = 12.5)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(100 + value + (i % 2), 'f', 3) + " mm\r\n";
    return text;
}

// The nine-byte frame carries its reading at offsets 5 and 6, high byte first. The other bytes
// stay the same for every reading.
QByteArray laserFrame(uint8_t high, uint8_t low)
{
    return QByteArray::fromHex("5AA50102030000AAAA").replace(5, 2, QByteArray().append(char(high)).append(char(low)));
}

} // namespace

// The static parsers are called directly. The modes are run by feeding bytes to processBytes and
// watching the mode's own signal. A measurement starts with setFlag, whose second argument comes
// back as the signal's second argument, so a test can tell which measurement a result belongs to.
class tst_ExternalSerialPort : public QObject {
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("plain") << QStringLiteral("012.345") << QStringList {QStringLiteral("012.345")};
        // A token needs three digits on both sides of the point: "12.345" is one short before it,
        // "012.34" one short after it.
        QTest::newRow("too short") << QStringLiteral("12.345 012.34") << QStringList {};
        QTest::newRow("sign dropped") << QStringLiteral("-012.345") << QStringList {QStringLiteral("012.345")};
        // The scan takes the first place where the shape fits. Starting at the 1 there is no point
        // after three digits, but starting at the 2 there is, and the trailing 8 is left over.
        QTest::newRow("longer number") << QStringLiteral("1234.5678") << QStringList {QStringLiteral("234.567")};
        QTest::newRow("two in a row") << QStringLiteral("111.222,333.444") << QStringList {QStringLiteral("111.222"), QStringLiteral("333.444")};
        QTest::newRow("point at the ends") << QStringLiteral(".123 456.") << QStringList {};
        // In ASCII '/' comes just before '0' and ':' just after '9', so a digit range that is one
        // too wide on either side would accept these.
        QTest::newRow("next to the digits") << QStringLiteral("/12.345 :12.345 012.34/ 012.34:") << QStringList {};
        // These are digits to Unicode, and QChar::isDigit would take them, but a reading consists
        // of ASCII digits only.
        QTest::newRow("non-ASCII digits") << QStringLiteral("١٢٣.٤٥٦") << QStringList {};
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(ExternalSerialPort::findReadingTokens(text), tokens);
    }

    void values()
    {
        // A token that does not convert is left out, the values after it
        // keeping their order.
        const auto v = ExternalSerialPort::parseReadingValues(
            {QStringLiteral(" 012.345 "), QStringLiteral("abc.def"), QStringLiteral("001.500"), QStringLiteral("1x2.000"), QStringLiteral("01/.500")},
            QLocale::c());
        // The spaces around the first token do not stop it from converting. The three malformed
        // tokens vanish without leaving a zero in their place.
        QCOMPARE(v, (QList<double> {12.345, 1.5}));
    }

    // A reading ddd.ddd converts to the very double the C locale's text
    // conversion gives, for readings across the whole range, and in another
    // locale as that locale reads it.
    void valuesAsTheLocaleConverts()
    {
        QStringList tokens;
        // Steps of 7 thousandths give 142858 readings spread over 000.000 to 999.999, enough to
        // meet many different roundings without trying all million.
        for (int n = 0; n < 1000000; n += 7)
            tokens << QStringLiteral("%1.%2").arg(n / 1000, 3, 10, QLatin1Char('0')).arg(n % 1000, 3, 10, QLatin1Char('0'));
        tokens << QStringLiteral("999.999") << QStringLiteral("000.000") << QStringLiteral("000.001");
        const QLocale c = QLocale::c();
        const QList<double> values = ExternalSerialPort::parseReadingValues(tokens, c);
        QCOMPARE(values.size(), tokens.size());
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const double expected = c.toDouble(tokens[i]);
            // Compares the bits, because QCOMPARE on doubles is fuzzy and would let a difference
            // in the last place pass.
            if (std::memcmp(&values[i], &expected, sizeof expected) != 0)
                QFAIL(qPrintable(QStringLiteral("%1: %2 against %3").arg(tokens[i]).arg(values[i], 0, 'g', 17).arg(expected, 0, 'g', 17)));
        }
        const QLocale german(QLocale::German, QLocale::Germany);
        // In German the point separates thousands, so the text does not mean 12.345 there. The
        // expected value is taken from QLocale itself.
        QCOMPARE(ExternalSerialPort::parseReadingValues({QStringLiteral("012.345")}, german),
                 QList<double> {german.toDouble(QStringLiteral("012.345"))});
    }

    // The batch value is the mean of readings 151 .. N.
    void batchValue()
    {
        QList<double> r;
        for (int i = 0; i < 150; ++i)
            r << 1000.0;
        // With exactly 150 readings nothing is left to average, and the result is 0.0 rather than
        // a division by zero.
        QCOMPARE(ExternalSerialPort::batchValue(r), 0.0);
        for (int i = 0; i < 51; ++i)
            r << 2.0 + (i % 2) * 2.0; // 26 twos and 25 fours
        // The mean is 152 / 51, about 2.98. A single 1000.0 from the skipped readings would push
        // it far off.
        QCOMPARE(ExternalSerialPort::batchValue(r), (26 * 2.0 + 25 * 4.0) / 51);
    }

    void textModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1") << 1;
        QTest::newRow("mode 3") << 3;
    }
    void textModes()
    {
        QFETCH(int, mode);
        ExternalSerialPort reader(mode);
        QSignalSpy one(&reader, &ExternalSerialPort::dataReceived);
        QSignalSpy three(&reader, &ExternalSerialPort::dataReceived_3);
        QSignalSpy& spy = mode == 1 ? one : three;
        reader.setFlag(1, 7);
        reader.processBytes(readings(200));
        // 200 readings are one too few. The result comes with the 201st, which is fed separately
        // to pin down that limit.
        QCOMPARE(spy.count(), 0);
        reader.processBytes(readings(1, 30.0));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toInt(), 7);
        // Readings 151..201: 25 of 112.5, 25 of 113.5 and one 130.0.
        QCOMPARE(spy.first().at(0).toDouble(), (25 * 112.5 + 25 * 113.5 + 130.0) / 51);
        // The other text mode's signal must stay silent, since a listener tells the modes apart by
        // signal.
        QCOMPARE((mode == 1 ? three : one).count(), 0);
        reader.setFlag(1, 8);
        reader.processBytes(readings(10));
        // Ten readings after the new setFlag give no result, so the 201 of the finished batch do
        // not count towards the next.
        QCOMPARE(spy.count(), 1);
    }

    void laserMode()
    {
        ExternalSerialPort reader(2);
        QSignalSpy spy(&reader, &ExternalSerialPort::dataReceived_2);
        reader.setFlag(1, 3);
        const QByteArray a = laserFrame(0xFF, 0x10);
        // The frame arrives as 4 and then 5 bytes, so the reader has to keep the first part until
        // the rest comes.
        reader.processBytes(a.left(4));
        reader.processBytes(a.mid(4));
        reader.processBytes(laserFrame(0x01, 0x00));
        reader.processBytes(laserFrame(0x00, 0x05));
        QCOMPARE(spy.count(), 1);
        // Readings are signed 16-bit values: FF10 is 65296 - 65536 = -240, and 0100 is 256. The
        // third frame completes the set and triggers the signal.
        QCOMPARE(spy.first().at(0).value<QList<int>>(), (QList<int> {-240, 256, 5}));
        QCOMPARE(spy.first().at(1).toInt(), 3);
        // Two frames in one read are never evaluated until the next setFlag.
        reader.processBytes(laserFrame(0, 1) + laserFrame(0, 2));
        reader.processBytes(laserFrame(0, 3));
        QCOMPARE(spy.count(), 1);
        reader.setFlag(1, 4);
        reader.processBytes(laserFrame(0, 9));
        reader.processBytes(laserFrame(0, 9));
        reader.processBytes(laserFrame(0, 9));
        // Three frames in separate reads give a result again, so setFlag has also cleared what the
        // doubled read left behind.
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_ExternalSerialPort)
#include "tst_externalserialport.moc"
