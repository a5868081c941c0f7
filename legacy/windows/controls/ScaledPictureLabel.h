#pragma once

#include <QLabel>
#include <QPixmap>

// A label that shows its picture scaled to its size with the aspect ratio kept.
class AspectRatioPixmapLabel : public QLabel {
    Q_OBJECT

public:
    explicit AspectRatioPixmapLabel(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    void updateScaledPixmap();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap source;
};
