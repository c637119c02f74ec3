#pragma once
// A real application server for the connection and dataset tests: an SQLite database with the
// suite schema and a small demo (built once per program, copied for every test), served in this
// process or on a free loopback port.

#include "appserver/AppServerCore.h"
#include "appserver/EmbeddedServer.h"
#include "appserver/InProcessTransport.h"
#include "appserver/NetworkServer.h"
#include "platform/remote/TRemoteAppServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace connection_test {

inline const QString kPassword = QStringLiteral("clave de prueba ñ");

/// A fresh copy of the demo database; its file lives as long as the test program.
inline QString NewDemoDatabase() {
    static QTemporaryDir dir;
    static QString master;
    static int count = 0;
    if (master.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("demo.db"));
        {
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + file);
            SeedDemoDatabase(*db, kPassword, 40);
        }
        master = file;
    }
    const QString copy = dir.filePath(QStringLiteral("copy%1.db").arg(++count));
    if (!QFile::copy(master, copy)) throw std::runtime_error("cannot copy the demo database");
    return copy;
}

inline AppServerOptions OptionsFor(const QString& file) {
    AppServerOptions options;
    options.DatabaseUrl = QStringLiteral("sqlite:") + file;
    return options;
}

inline std::shared_ptr<AppServerCore> NewCore(const QString& file) {
    return std::make_shared<AppServerCore>(OptionsFor(file));
}

/// The server on a free loopback port.
struct TcpServer {
    explicit TcpServer(const QString& file, NetworkServerOptions net = {}) {
        Core = NewCore(file);
        Server = std::make_unique<NetworkServer>(Core, net);
        Server->Log = [](const QString&) {};
        Port = Server->Listen(QHostAddress::LocalHost, 0);
    }
    ~TcpServer() { Server->Close(); }
    QString Name() const { return QStringLiteral("127.0.0.1:%1").arg(Port); }

    std::shared_ptr<AppServerCore> Core;
    std::unique_ptr<NetworkServer> Server;
    quint16 Port = 0;
};

/// The log-in request of a form's start-up.
inline QVariantList ProgramLoginArgs(const QString& session, const QString& user = QStringLiteral("ADMIN"),
                                     int company = 1, const QString& password = kPassword) {
    return {QVariantList{session, user, password, QStringLiteral("C"), company, QStringLiteral("ZPelmar"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
            QVariant(), QString()};
}

/// Sockets and TLS want an application object; no event loop of it is ever run.
class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) FApp = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { FApp.reset(); }

private:
    std::unique_ptr<QCoreApplication> FApp;
};

} // namespace connection_test
