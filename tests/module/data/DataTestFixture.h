#pragma once
// Datasets of the framework against a real server on a copy of the demo database: connections
// that have logged in as a form's start-up does, datasets on the generic provider, and every
// dialog answered by the test driver.

#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "platform/connection/ConnectionTestServer.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/remote/WireFormat.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TTestUIDriver.h"

#include <gtest/gtest.h>

namespace data_test {

using namespace connection_test;

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        FUrl = DatabaseUrl();
        AppServerOptions options;
        options.DatabaseUrl = FUrl;
        FServer = InstallInProcessServer(options);
        driver.OnFailure = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        FPrevious = SetUIDriver(&driver);
    }
    void TearDown() override {
        SetUIDriver(FPrevious);
        if (driver.Pending() > 0)
            ADD_FAILURE() << driver.Pending() << " scripted answer(s) were never asked for";
        RemoveInProcessServer();
    }

    /// The database the in-process server runs on: by default a copy of the demo database in FFile.
    virtual QString DatabaseUrl() {
        FFile = NewDemoDatabase();
        return QStringLiteral("sqlite:") + FFile;
    }

    /// The server's database, opened straight as another program would.
    std::unique_ptr<SqlBackend> OpenDatabase() const { return OpenSqlBackend(FUrl); }

    /// A connection past the host and program log-in of ADMIN in company 1.
    SDCOMConnection* Connect(const QString& computerName = QString()) {
        auto* connection = new SDCOMConnection(&FOwner);
        connection->SetComputerName(computerName);
        connection->SetServerGUID(kServerClassId);
        connection->SetServerName(kServerProgId);
        QVariantList args = ProgramLoginArgs(connection->LogIn(QStringLiteral("ADMIN"), kPassword));
        const int code = connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt();
        EXPECT_EQ(code, 0) << args.value(2).toString().toStdString();
        return connection;
    }

    /// The locations of company 1 on the generic provider, open.
    SClientDataSet* Locations(SDCOMConnection* connection, const QString& name, TComponent* owner = nullptr) {
        auto* cds = new SClientDataSet(owner ? owner : &FOwner);
        cds->SetName(name);
        cds->SetRemoteServer(connection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetSMainTable(QStringLiteral("SO_UBIFI"));
        cds->SQL().Add(QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP FROM SO_UBIFI"));
        cds->SQL().Add(QStringLiteral("WHERE COD_EMPR = :PSM_COD_EMPR"));
        cds->SQL().Add(QStringLiteral("ORDER BY RMT_UBIF"));
        cds->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(1);
        cds->Open();
        return cds;
    }

    /// The address of a location as a second client reads it now; Null when there is no row.
    QVariant StoredAddress(int rmt) {
        if (!FReader) FReader = Connect();
        SClientDataSet cds;
        cds.SetRemoteServer(FReader);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(
            QStringLiteral("SELECT DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = :PIN_RMT_UBIF"));
        cds.Params().ParamByName(QStringLiteral("PIN_RMT_UBIF")).SetAsInteger(rmt);
        cds.Open();
        return cds.IsEmpty() ? QVariant::fromValue(nullptr)
                             : cds.FieldByName(QStringLiteral("DIR_UBIC"))->Value();
    }

    /// What the in-process server has been asked so far (fetches, applies, calls).
    qint64 Requests() const { return FServer->RequestsServed(); }

    static int Rmt(TDataSet* cds) { return cds->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger(); }
    static QString Address(TDataSet* cds) { return cds->FieldByName(QStringLiteral("DIR_UBIC"))->AsString(); }

    TTestUIDriver driver;
    QString FFile;
    QString FUrl;
    TComponent FOwner;

private:
    std::shared_ptr<AppServerCore> FServer;
    SDCOMConnection* FReader = nullptr;
    TUIDriver* FPrevious = nullptr;
};

} // namespace data_test
