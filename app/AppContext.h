#pragma once

// What the open main window shares with its pages and backends: whether a
// hand is connected, which product is selected, and the ConnectionBackend
// through which the hand object is reached. Each main window creates one as
// its child; AppContextSingleton publishes that very instance as the QML
// singleton "AppContext", and native code reaches it through
// AppContext::instance().

#include "connection/ProductCatalog.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace corvane::hmi {

class ConnectionBackend;

class AppContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(int productTypeInt READ productTypeInt NOTIFY productTypeChanged)
    Q_PROPERTY(QString meshSubdir READ meshSubdir NOTIFY productTypeChanged)
    Q_PROPERTY(QString meshBasePath READ meshBasePath CONSTANT)
    Q_PROPERTY(QString versionString READ versionString CONSTANT)
    Q_PROPERTY(bool meshAvailable READ meshAvailable NOTIFY productTypeChanged)

public:
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    // The most recently constructed live instance, or null.
    static AppContext* instance();

    bool connected() const { return connected_; }
    void setConnected(bool connected);

    int productTypeInt() const { return static_cast<int>(productType_); }
    ProductType productType() const { return productType_; }
    void setProductType(ProductType type);

    // Null once the backend is gone, also when it was not cleared here.
    ConnectionBackend* connectionBackend() const;
    void setConnectionBackend(ConnectionBackend* backend);

    // The hand of the connection backend's open link; null without one.
    sdk::Kaldor* hand() const;
    // hand() through the library's engineering interface, when it offers it.
    sdk::PrivateKaldor* privateHand() const;
    bool isHandConnected() const;

    int jointCount() const;
    QString meshSubdir() const;
    QString meshBasePath() const;
    QString versionString() const;
    bool meshAvailable() const;

    static QString meshRootPath(); // executable folder + "/meshes/"
    // Tests point the mesh root elsewhere (empty restores the default); the
    // mesh cache is cleared with it.
    static void overrideMeshRoot(const QString& root);

signals:
    void connectedChanged();
    void jointCountChanged();
    void productTypeChanged();

private:
    bool connected_ = false;
    ProductType productType_ = ProductType::KaldorM1;
    QPointer<ConnectionBackend> connectionBackend_;
};

} // namespace corvane::hmi
