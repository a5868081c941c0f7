#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Model of the debug page's register browser: the ten joint servos as a
// navigation list and the chosen servo's bus registers as a seven-column
// table. It never talks to the hand: the debug model answers its two request
// signals and writes the values it reads back through setParamValue.
class SeleteWidgetBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList navigationItems READ navigationItems NOTIFY navigationItemsChanged)
    Q_PROPERTY(int currentNavIndex READ currentNavIndex WRITE setCurrentNavIndex NOTIFY currentNavIndexChanged)
    Q_PROPERTY(QStringList tableHeaders READ tableHeaders CONSTANT)
    Q_PROPERTY(QVariantList tableData READ tableData NOTIFY tableDataChanged)
    Q_PROPERTY(int tableRowCount READ tableRowCount NOTIFY tableDataChanged)
    Q_PROPERTY(QString selectedParamName READ selectedParamName NOTIFY selectedParamChanged)
    Q_PROPERTY(bool modifyEnabled READ modifyEnabled NOTIFY selectedParamChanged)
    Q_PROPERTY(int selectedRowIndex READ selectedRowIndex NOTIFY selectedParamChanged)

public:
    explicit SeleteWidgetBackend(QObject* parent = nullptr);

    QStringList navigationItems() const { return navigationItems_; }
    int currentNavIndex() const { return currentNavIndex_; }
    void setCurrentNavIndex(int index);
    QStringList tableHeaders() const { return tableHeaders_; }
    QVariantList tableData() const { return tableData_; }
    int tableRowCount() const { return int(tableData_.size()); }
    QString selectedParamName() const { return selectedParamName_; }
    bool modifyEnabled() const { return modifyEnabled_; }
    int selectedRowIndex() const { return selectedRowIndex_; }
    int currentNode() const { return currentNode_; }

    Q_INVOKABLE void selectNavItem(int index);
    Q_INVOKABLE void selectTableRow(int row);
    Q_INVOKABLE void modifyParam(const QString& value);
    Q_INVOKABLE void refreshData();

    // A value read back from the hand, shown in the row of that address.
    void setParamValue(int address, double value);
    void setParamValue(const QString& address, double value);

signals:
    void navigationItemsChanged();
    void currentNavIndexChanged();
    void tableDataChanged();
    void selectedParamChanged();
    void SetUpModifications(int node, int id, int value);
    void readOneNodeAllAttributeSignal(int id);
    // A modification that the register cannot take; nothing is sent.
    void warningRequested(QString title, QString message);

private:
    void loadTable(int node);

    QStringList navigationItems_;
    int currentNavIndex_ = 0;
    QStringList tableHeaders_;
    QVariantList tableData_;
    QString selectedParamName_ = QStringLiteral("Current Selection");
    QString selectedAddress_;
    bool modifyEnabled_ = false;
    int selectedRowIndex_ = -1;
    int currentNode_ = 1;
};

} // namespace corvane::hmi
