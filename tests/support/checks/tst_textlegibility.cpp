// The text-fitting check's "elided with room" judgement: the spacing a row
// keeps between its items is not room an elided text could take, while a
// text that stops short of room its row leaves free is still reported.

#include "support/TextLegibility.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

class TstTextLegibility : public QObject {
    Q_OBJECT
private slots:
    void elidedBesideRowSpacing_data();
    void elidedBesideRowSpacing();
};

void TstTextLegibility::elidedBesideRowSpacing_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("reported");
    // A path elided in its middle, filling what its row leaves, 5 px short
    // of its whole width: only the row's spacing would seem free.
    QTest::newRow("fills its row") << QStringLiteral("Layout.fillWidth: true") << -5 << false;
    // A path held at half its width in a row with room for all of it.
    QTest::newRow("short of its room") << QStringLiteral("Layout.preferredWidth: path.implicitWidth / 2") << 20
                                       << true;
}

void TstTextLegibility::elidedBesideRowSpacing()
{
    QFETCH(QString, label);
    QFETCH(int, room);
    QFETCH(bool, reported);
    const QByteArray qml = QStringLiteral(R"(
        import QtQuick
        import QtQuick.Layouts
        Window {
            width: row.width; height: 40; visible: true
            // A switch-like box, a caption, the path and an empty filler,
            // 10 px apart, in a row as wide as the whole path plus `room`.
            RowLayout {
                id: row
                width: 40 + caption.implicitWidth + path.implicitWidth + 3 * spacing + (%2)
                spacing: 10
                Rectangle { implicitWidth: 40; implicitHeight: 16 }
                Text { id: caption; text: "Data path:" }
                Text {
                    id: path
                    objectName: "path"
                    %1
                    elide: Text.ElideMiddle
                    text: "/home/user/Documents/aging/run-0001/slot-03.csv"
                }
                Item { Layout.fillWidth: false }
            }
        })").arg(label).arg(room).toUtf8();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* path = window->findChild<QQuickItem*>(QStringLiteral("path"));
    QVERIFY(path);
    QTRY_VERIFY(path->property("truncated").toBool());

    const QStringList problems = kbtest::illegibleTexts(window.get());
    const bool found = std::any_of(problems.begin(), problems.end(),
                                   [](const QString& p) { return p.startsWith(QLatin1String("elided with room")); });
    QVERIFY2(found == reported, qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstTextLegibility)
#include "tst_textlegibility.moc"
