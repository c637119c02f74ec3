#pragma once
// The change log against a real server on a copy of the demo database: watched datasets of the
// framework's data tests, and the rows of GN_LOGBO read back by a second client.

#include "module/data/DataTestFixture.h"
#include "module/data/USQuery.h"
#include "platform/rtl/SysInfo.h"

#include <QDateTime>

namespace audit_test {

/// One GN_LOGBO row, columns by position.
struct LogRow {
    QString Tipo, Usua;
    QDateTime Fech;
    QString Tabl, Regi;
    QVariant Dire, Maqu, Empl;
};

class AuditTest : public data_test::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        FComputerName = qgetenv("COMPUTERNAME");
        FHadComputerName = qEnvironmentVariableIsSet("COMPUTERNAME");
        SetEnvironmentVariable(QStringLiteral("COMPUTERNAME"), QStringLiteral("PC-AUDITORIA"));
    }
    void TearDown() override {
        if (FHadComputerName)
            qputenv("COMPUTERNAME", FComputerName);
        else
            qunsetenv("COMPUTERNAME");
        DataTest::TearDown();
    }

    /// Every row of the change log, in the order written, as a second client reads them now.
    QList<LogRow> LogRows() {
        if (!FLogReader) FLogReader = Connect();
        SClientDataSet cds;
        cds.SetRemoteServer(FLogReader);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(QStringLiteral("SELECT * FROM GN_LOGBO"));
        cds.Open();
        QList<LogRow> rows;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            const QList<TField*>& f = cds.Fields();
            rows.append({f[0]->AsString(), f[1]->AsString(), f[2]->AsDateTime(), f[3]->AsString(),
                         f[4]->AsString(), f[5]->Value(), f[6]->Value(), f[7]->Value()});
        }
        return rows;
    }

    /// The server's clock now.
    QDateTime ServerNow(SDCOMConnection* connection) {
        QVariantList none;
        return connection->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), none).toDateTime();
    }

    /// A dataset of the given class over the locations of company 1 on the generic provider, open.
    template <class T> T* OpenLocations(SDCOMConnection* connection, const QString& commandText) {
        auto* cds = new T(&FOwner);
        cds->SetRemoteServer(connection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetCommandText(commandText);
        cds->Open();
        return cds;
    }

private:
    SDCOMConnection* FLogReader = nullptr;
    QByteArray FComputerName;
    bool FHadComputerName = false;
};

} // namespace audit_test
