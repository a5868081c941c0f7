#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

// The row painter of the dark combo box's list: the row's text and, after
// it in grey, its detail (what a port is) when it has one.
class NeonItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kDetailRole = Qt::UserRole + 1;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The width a row needs to show its text and detail whole.
    static int rowWidth(const QString& text, const QString& detail);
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
    // Rows with a detail each (a port's description, say), shown in grey
    // after the text; currentText() is the text alone.
    void addItems(const QStringList& texts, const QStringList& details);
    QString currentText() const;
    QStringList items() const;
    void clear();
    void setCurrentText(const QString& text);

    void showPopup();
    void hidePopup();

    bool isPopupOpen() const { return popupOpen; }
    SmoothDropdown* dropdown() const { return popup; }
    // The text as shown: shortened in the middle, where names that share a
    // long beginning (two ports of one folder) still differ.
    QString shownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onItemClicked(QListWidgetItem* item);
    void showText(const QString& text);
    int popupWidth() const;

    SmoothDropdown* popup = nullptr;
    QLabel* label = nullptr;
    QString current;
    bool popupOpen = false;
};
