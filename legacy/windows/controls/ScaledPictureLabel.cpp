/*
 * Keeps the full-size picture and rescales from that copy on each resize, so repeated resizing
 * does not add up to blur.
 */
#include "legacy/windows/controls/ScaledPictureLabel.h"

AspectRatioPixmapLabel::AspectRatioPixmapLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // A 1x1 minimum lets a layout shrink the label below its current picture.
    setMinimumSize(1, 1);
    setScaledContents(false);
}

void AspectRatioPixmapLabel::setPixmap(const QPixmap& pixmap)
{
    source = pixmap;
    updateScaledPixmap();
}

void AspectRatioPixmapLabel::updateScaledPixmap()
{
    if (source.isNull())
        return;
    QLabel::setPixmap(source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void AspectRatioPixmapLabel::resizeEvent(QResizeEvent* event)
{
    updateScaledPixmap();
    QLabel::resizeEvent(event);
}
