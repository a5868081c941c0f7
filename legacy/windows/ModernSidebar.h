#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class QSlider;
class QSpinBox;
class QVBoxLayout;

// One joint's set-point card: a slider (committed on release) and a number
// field (committed on Enter), with the position the hand last reported at
// the right end.
class ControlCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ getBackgroundColor WRITE setBackgroundColor)

public:
    ControlCard(const QString& title, const QString& valueText, int minimum, int maximum,
                QWidget* parent = nullptr);

    QColor getBackgroundColor() const { return backgroundColor; }
    void setBackgroundColor(const QColor& color);

    QLabel* titleLabel = nullptr;
    QSlider* slider = nullptr;
    QSpinBox* spinBox = nullptr;
    QLabel* valueLabel = nullptr;

signals:
    void sendValueSignal(QString s, int value);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupUi(const QString& title, const QString& valueText, int minimum, int maximum);
    void animateTo(const QColor& target);

    QColor backgroundColor;
    QColor normalColor{45, 45, 48, 255};
    QColor hoverColor{60, 60, 65, 255};
};

// A scrolling column of joint cards: the host hears each set-point through
// the cards' signals and feeds the reported positions back in.
class ModernSidebar : public QWidget {
    Q_OBJECT

public:
    explicit ModernSidebar(int count, QWidget* parent = nullptr);

    void createCards(int count);
    // One value per card from the first; values past the last card are
    // ignored.
    void setSliderValues(std::vector<uint16_t> values);
    void setActualValues(std::vector<uint16_t> values);

    // Card i, looked up under its title as the host does.
    ControlCard* card(int i) const;

    QVBoxLayout* contentLayout = nullptr;
    QWidget* contentWidget = nullptr;
    QScrollArea* scrollArea = nullptr;
    QStringList cardTitles;
    QMap<QString, ControlCard*> cards;
};
