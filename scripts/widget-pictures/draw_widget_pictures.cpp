// Draws the small pictures of the legacy widget windows: the connect
// switch's track and its two knobs, the three tab icons of the action
// configuration window's navigation bar, the operation buttons' icons, the
// connection status discs and the application mark.
//
// Build and run (writes into the given resources folder):
//   g++ -std=c++20 -fPIC draw_widget_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_widget_pictures
//   ./draw_widget_pictures ../../resources
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so without the fill the parts no shape covers would
    // hold random data.
    image.fill(Qt::transparent);
    return image;
}

bool save(const QImage& image, const QString& path)
{
    // The result of mkpath is not looked at: if the folder cannot be made, saving the image fails
    // next and reports the path. The picture format follows from the file suffix.
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage track()
{
    QImage image = canvas(108, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(38, 40, 48));
    fill.setColorAt(1, QColor(24, 26, 32));
    p.setPen(QPen(QColor(70, 74, 86), 2));
    p.setBrush(fill);
    // The 2-wide pen reaches 1 beyond the rectangle on each side, so the inset of 1 makes the
    // border end exactly at the 108 x 64 canvas. The radius 31 is half the height 62, which gives
    // half-round ends.
    p.drawRoundedRect(QRectF(1, 1, 106, 62), 31, 31);
    return image;
}

QImage knob(const QColor& centre, const QColor& edge)
{
    QImage image = canvas(52, 52);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient starts up and left of the disc's centre (26, 25), which puts the highlight
    // there. The farthest rim point is about 31 away, so the edge colour is fully reached only at
    // the lower right.
    QRadialGradient fill(QPointF(20, 18), 30);
    fill.setColorAt(0, centre);
    fill.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    // The translucent shadow is drawn first and 3 lower than the disc, so only a crescent shows
    // below it.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(4, 6, 44, 44));
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 3, 44, 44));
    return image;
}

// The caller owns the painter and must delete it before the image goes away. It starts without a
// brush, so shapes are outlines until the caller sets one.
QPainter* iconPainter(QImage& image)
{
    auto* p = new QPainter(&image);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(223, 230, 233), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    return p;
}

// A sheet with three text lines: the joint details.
QImage detailIcon()
{
    QImage image = canvas(18, 18);
    QPainter* p = iconPainter(image);
    p->drawRoundedRect(QRectF(2.5, 1.5, 13, 15), 2, 2);
    p->drawLine(QPointF(5.5, 6), QPointF(12.5, 6));
    p->drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
    p->drawLine(QPointF(5.5, 12), QPointF(10, 12));
    delete p;
    return image;
}

// A play triangle in a circle: the action playback.
QImage playerIcon()
{
    QImage image = canvas(18, 18);
    QPainter* p = iconPainter(image);
    p->drawEllipse(QRectF(1.5, 1.5, 15, 15));
    QPainterPath play;
    play.moveTo(7, 5.5);
    play.lineTo(12.5, 9);
    play.lineTo(7, 12.5);
    play.closeSubpath();
    // Set only after the circle is drawn, so the circle stays an outline and the triangle alone is
    // filled.
    p->setBrush(QColor(223, 230, 233));
    p->drawPath(play);
    delete p;
    return image;
}

// A circular arrow: the action loop.
QImage loopIcon()
{
    QImage image = canvas(18, 18);
    QPainter* p = iconPainter(image);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 100 degrees a span of 290 ends at 390, that is 30, leaving a gap of 70 degrees at the upper
    // right; the arrow head sits at the 100 degree end and points into it.
    p->drawArc(QRectF(2.5, 2.5, 13, 13), 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(7.5, 0.8);
    head.lineTo(11, 2.8);
    head.lineTo(7.5, 5.2);
    head.closeSubpath();
    p->setBrush(QColor(223, 230, 233));
    p->drawPath(head);
    delete p;
    return image;
}

// The switch in operationIcon has no default, so a value added here without a case gives an empty
// picture. It also needs a row in main's table to be written at all.
enum class Operation { Enable, Disable, OpenFile, FlashConfig, RecvPos, JointReset };

// The operation buttons' icons, 46 x 46: a power symbol (enable), a crossed
// circle (disable), an open folder (show the joint controls), two chasing
// arrows (reload the actions), an arrow into a tray (keep the position as an
// action) and a house (initial position).
QImage operationIcon(Operation kind, const QColor& colour)
{
    QImage image = canvas(46, 46);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Operation::Enable:
        // The arc runs from 125 to 415 degrees, that is 55, so its gap of 70 degrees is centred on
        // the top, where the bar passes through.
        p.drawArc(QRectF(7, 9, 32, 32), 125 * 16, 290 * 16);
        p.drawLine(QPointF(23, 4), QPointF(23, 22));
        break;
    case Operation::Disable:
        p.drawEllipse(QRectF(7, 7, 32, 32));
        p.drawLine(QPointF(13, 13), QPointF(33, 33));
        break;
    // The braces give the paths a scope of their own; without them the later case labels would
    // jump past their initialisation, which does not compile.
    case Operation::OpenFile: {
        QPainterPath folder;
        folder.moveTo(5, 38);
        folder.lineTo(5, 9);
        folder.lineTo(17, 9);
        folder.lineTo(21, 14);
        folder.lineTo(37, 14);
        folder.lineTo(37, 19);
        p.drawPath(folder);
        QPainterPath lid;
        lid.moveTo(5, 38);
        lid.lineTo(12, 20);
        lid.lineTo(42, 20);
        lid.lineTo(35, 38);
        lid.closeSubpath();
        p.drawPath(lid);
        break;
    }
    case Operation::FlashConfig: {
        // The two arcs cover 20 to 160 and 200 to 340 degrees, leaving gaps of 40 degrees at the
        // left and right for the heads.
        p.drawArc(QRectF(8, 8, 30, 30), 20 * 16, 140 * 16);
        p.drawArc(QRectF(8, 8, 30, 30), 200 * 16, 140 * 16);
        // Without this the 4-wide pen would swell the small heads by 2 on each side.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath heads;
        heads.moveTo(30, 4);
        heads.lineTo(40, 12);
        heads.lineTo(28, 15);
        heads.closeSubpath();
        // The second head is the first turned half round about the centre (23, 23): each point (x,
        // y) becomes (46 - x, 46 - y), so (30, 4) gives (16, 42). Change both together.
        heads.moveTo(16, 42);
        heads.lineTo(6, 34);
        heads.lineTo(18, 31);
        heads.closeSubpath();
        p.drawPath(heads);
        break;
    }
    case Operation::RecvPos:
        p.drawLine(QPointF(23, 4), QPointF(23, 27));
        p.drawPolyline(QPolygonF({QPointF(14, 19), QPointF(23, 28), QPointF(32, 19)}));
        p.drawPolyline(QPolygonF({QPointF(6, 28), QPointF(6, 40), QPointF(40, 40), QPointF(40, 28)}));
        break;
    case Operation::JointReset:
        p.drawPolyline(QPolygonF({QPointF(4, 23), QPointF(23, 6), QPointF(42, 23)}));
        p.drawPolyline(QPolygonF({QPointF(10, 19), QPointF(10, 40), QPointF(36, 40), QPointF(36, 19)}));
        p.drawRect(QRectF(19, 28, 8, 12));
        break;
    }
    return image;
}

// A glossy status disc, 32 x 32.
QImage statusDot(const QColor& colour)
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(QPointF(12, 11), 18);
    // lighter(160) raises the brightness to 160 percent. Where that passes the maximum, as with a
    // red of 220, Qt takes saturation away instead, so the highlight turns paler.
    fill.setColorAt(0, colour.lighter(160));
    fill.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    return image;
}

// The application mark of the legacy windows' navigation bar: a stylised
// hand on a blue disc, 80 x 80.
QImage appMark()
{
    QImage image = canvas(80, 80);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 120, 212));
    p.drawEllipse(QRectF(0, 0, 80, 80));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(24, 38, 32, 26), 8, 8);
    // Each finger's height is 44 minus its top, so all four end at y 44, inside the palm that
    // starts at 38, and their rounded lower ends do not show. A step of 8 with a width of 6.5
    // leaves gaps of 1.5.
    const double xs[4] = {25, 33, 41, 49};
    const double tops[4] = {22, 16, 18, 24};
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(xs[i], tops[i], 6.5, 44 - tops[i]), 3.2, 3.2);
    p.save();
    // Moves the origin to the thumb's root, so the turn is about that point. The bar reaches 18 to
    // the left of it, and the turn of -40 degrees brings its free end to about (12, 62).
    p.translate(26, 50);
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-18, -3.5, 18, 7), 3.5, 3.5);
    p.restore();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // QGuiApplication has already removed the options it knows from argc and argv, so something
    // like -platform offscreen does not count here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = save(track(), root + "/images/home_icon/Rectangle.png");
    // Unlike &&, the &= operator still runs the save after an earlier failure, so one unwritable
    // file does not stop the rest and the exit code still becomes 1.
    ok &= save(knob(QColor(255, 255, 255), QColor(200, 204, 212)), root + "/images/home_icon/EllipseLeft.png");
    ok &= save(knob(QColor(190, 236, 255), QColor(90, 190, 240)), root + "/images/home_icon/EllipseRight.png");
    ok &= save(detailIcon(), root + "/images/sub_icon/Detail.png");
    ok &= save(playerIcon(), root + "/images/sub_icon/Player.png");
    ok &= save(loopIcon(), root + "/images/sub_icon/While.png");
    // The names go into the file names as they stand: Enable gives EnableDark.png and
    // EnableBright.png, so the six rows write twelve files.
    const struct {
        Operation kind;
        const char* name;
    } operations[] = {{Operation::Enable, "Enable"},           {Operation::Disable, "Disenable"},
                      {Operation::OpenFile, "OpenFile"},       {Operation::FlashConfig, "FlashConfig"},
                      {Operation::RecvPos, "RecvPos"},         {Operation::JointReset, "JointReset"}};
    for (const auto& op : operations) {
        const QString base = root + "/images/home_icon/" + QLatin1String(op.name);
        // The Dark file gets the light grey lines and the Bright file the nearly black ones.
        ok &= save(operationIcon(op.kind, QColor(204, 204, 204)), base + "Dark.png");
        ok &= save(operationIcon(op.kind, QColor(26, 26, 26)), base + "Bright.png");
    }
    ok &= save(statusDot(QColor(220, 40, 40)), root + "/images/status_red.png");
    ok &= save(statusDot(QColor(40, 200, 60)), root + "/images/status_green.png");
    ok &= save(appMark(), root + "/images/test.png");
    return ok ? 0 : 1;
}
