// Draws the two hand pictures of the tactile page: each hand twice, side by
// side, fingers up, on a transparent background, with the tactile sensor
// pads outlined where the glow points of the page lie. The right-hand picture
// has the back in its left half and the palm side (thumb reaching the right
// edge) in its right half; the left-hand picture is its mirror image.
//
// Build and run (writes righthand.png and lefthand.png into the given folder):
//   g++ -std=c++20 -fPIC draw_hand_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_hand_pictures
//   ./draw_hand_pictures ../../resources/image
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cstdio>

namespace {

constexpr int kWidth = 4646;
constexpr int kHeight = 2461;

QPointF at(double rx, double ry)
{
    return {rx * kWidth, ry * kHeight};
}

struct Finger {
    double cx;     // centre, fraction of the width
    double width;  // fraction of the width
    double top;    // fraction of the height
};

// Palm side of a right hand, in the right half of the picture.
const Finger kFingers[] = {
    {0.72, 0.048, 0.070}, // index
    {0.66, 0.046, 0.040}, // middle
    {0.61, 0.044, 0.045}, // ring
    {0.55, 0.040, 0.060}, // pinky
};
constexpr double kFingerBase = 0.42;
const QPointF kThumbBase = at(0.755, 0.665);
const QPointF kThumbTip = at(0.952, 0.428);
constexpr double kThumbWidth = 0.05;

QPainterPath fingerPath(const Finger& f)
{
    const double w = f.width * kWidth;
    QPainterPath p;
    p.addRoundedRect(QRectF(f.cx * kWidth - w / 2, f.top * kHeight, w, (kFingerBase - f.top) * kHeight + 40), w / 2,
                     w / 2);
    return p;
}

QPainterPath thumbPath()
{
    QPainterPath line;
    line.moveTo(kThumbBase);
    line.lineTo(kThumbTip);
    QPainterPathStroker stroker;
    stroker.setWidth(kThumbWidth * kWidth);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath thumb = stroker.createStroke(line);
    // The ball of the thumb, where it joins the palm.
    QPainterPath ball;
    ball.addEllipse(QRectF(at(0.700, 0.56), at(0.770, 0.79)));
    return thumb.united(ball);
}

QPainterPath palmPath()
{
    QPainterPath p;
    p.moveTo(at(0.528, 0.40));
    p.lineTo(at(0.746, 0.40));
    p.cubicTo(at(0.752, 0.50), at(0.760, 0.62), at(0.748, 0.74));
    p.cubicTo(at(0.738, 0.82), at(0.722, 0.87), at(0.705, 0.89));
    p.lineTo(at(0.565, 0.89));
    p.cubicTo(at(0.540, 0.84), at(0.526, 0.74), at(0.526, 0.62));
    p.closeSubpath();
    QPainterPath wrist;
    wrist.addRoundedRect(QRectF(at(0.568, 0.86), at(0.702, 0.985)), 30, 30);
    return p.united(wrist);
}

// The palm-side outline of a right hand (right half of the picture).
QPainterPath palmSideOutline()
{
    QPainterPath hand = palmPath();
    for (const Finger& f : kFingers)
        hand = hand.united(fingerPath(f));
    return hand.united(thumbPath()).simplified();
}

QPainterPath mirrored(const QPainterPath& path)
{
    QTransform t;
    t.translate(kWidth, 0);
    t.scale(-1, 1);
    return t.map(path);
}

QPen outlinePen()
{
    QPen pen(QColor(176, 196, 216), 12);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen padPen()
{
    QPen pen(QColor(110, 200, 225), 9, Qt::DashLine);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Opaque colours only: the picture keeps a palette of few colours, which
// keeps the files small, and its background stays fully transparent.
const QColor kSkin(24, 30, 40);
const QColor kPadFill(26, 48, 58);
const QColor kNailPen(120, 138, 158);
const QColor kNailFill(32, 40, 52);
const QColor kInnerRing(90, 160, 180);

// Palm side: sensor pads on the fingertips and the thumb tip, and the palm pad.
void drawPalmSide(QPainter& p)
{
    const QPainterPath outline = palmSideOutline();
    p.fillPath(outline, kSkin);
    p.setPen(outlinePen());
    p.drawPath(outline);

    p.setPen(padPen());
    p.setBrush(kPadFill);
    for (const Finger& f : kFingers) {
        const double w = f.width * kWidth * 0.78;
        const QRectF pad(f.cx * kWidth - w / 2, (f.top + 0.012) * kHeight, w, 0.15 * kHeight);
        p.drawRoundedRect(pad, w / 2.2, w / 2.2);
    }
    // Thumb tip pad, turned with the thumb.
    p.save();
    const QPointF tip = at(0.957, 0.425);
    p.translate(tip);
    p.rotate(-33);
    const double tw = kThumbWidth * kWidth * 0.8;
    p.drawRoundedRect(QRectF(-tw * 1.25, -tw / 2, tw * 1.6, tw), tw / 2.2, tw / 2.2);
    p.restore();
    // Palm pad: the upper palm and the heel of the hand.
    QPainterPath palmPad;
    palmPad.addRoundedRect(QRectF(at(0.575, 0.465), at(0.745, 0.585)), 70, 70);
    QPainterPath heel;
    heel.addRoundedRect(QRectF(at(0.585, 0.60), at(0.655, 0.80)), 70, 70);
    p.drawPath(palmPad.united(heel).simplified());

}

// Back side: the mirror of the palm outline, with nails and the round
// sensor on the back of the hand.
void drawBackSide(QPainter& p)
{
    const QPainterPath outline = mirrored(palmSideOutline());
    p.fillPath(outline, kSkin);
    p.setPen(outlinePen());
    p.drawPath(outline);

    p.setPen(QPen(kNailPen, 7));
    p.setBrush(kNailFill);
    for (const Finger& f : kFingers) {
        const double cx = (1.0 - f.cx) * kWidth;
        const double w = f.width * kWidth * 0.6;
        p.drawRoundedRect(QRectF(cx - w / 2, (f.top + 0.018) * kHeight, w, 0.06 * kHeight), w / 3, w / 3);
    }
    // Knuckles.
    for (const Finger& f : kFingers) {
        const QPointF k((1.0 - f.cx) * kWidth, 0.435 * kHeight);
        p.drawArc(QRectF(k.x() - 55, k.y() - 25, 110, 50), 20 * 16, 140 * 16);
    }

    p.setPen(padPen());
    p.setBrush(kPadFill);
    const QPointF centre = at(0.395, 0.66);
    p.drawEllipse(centre, 185.0, 185.0);
    p.setPen(QPen(kInnerRing, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 110.0, 110.0);
}

QImage rightHand()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawn without antialiasing so the picture holds only the colours below;
    // the page scales it down smoothly, which softens the edges.
    QPainter p(&image);
    drawBackSide(p);
    drawPalmSide(p);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QImage right = rightHand();
    const QImage left = right.mirrored(true, false);
    const QList<QRgb> palette{qRgba(0, 0, 0, 0), kSkin.rgb(), kPadFill.rgb(), outlinePen().color().rgb(),
                              padPen().color().rgb(), kNailPen.rgb(), kNailFill.rgb(), kInnerRing.rgb()};
    const auto small = [&palette](const QImage& img) {
        return img.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::ThresholdAlphaDither);
    };
    bool ok = small(right).save(folder + "/righthand.png", "PNG", 9);
    ok = small(left).save(folder + "/lefthand.png", "PNG", 9) && ok;
    std::printf("%s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
