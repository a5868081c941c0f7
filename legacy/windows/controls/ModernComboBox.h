#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

// The row painter of the dark combo box's list.
class NeonItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The combo box's popup: a frameless, translucent tool window around a list.
class SmoothDropdown : public QWidget {
    Q_OBJECT

public:
    explicit SmoothDropdown(QWidget* parent = nullptr);

    QListWidget* listWidget = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dark combo box of the legacy windows (port, baud rate, adapter type and
// index). It has no change signal: the windows read currentText when they
// need the choice.
class ModernComboBox : public QWidget {
    Q_OBJECT

public:
    explicit ModernComboBox(int width, QWidget* parent = nullptr);
    ~ModernComboBox() override;

    void addItems(const QStringList& texts);
    QString currentText() const;
    QStringList items() const;
    void clear();
    void setCurrentText(const QString& text);

    void showPopup();
    void hidePopup();

    bool isPopupOpen() const { return popupOpen; }
    SmoothDropdown* dropdown() const { return popup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onItemClicked(QListWidgetItem* item);

    SmoothDropdown* popup = nullptr;
    QLabel* label = nullptr;
    bool popupOpen = false;
};
