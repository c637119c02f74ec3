#pragma once
// Query by example against a real server on a copy of the demo database, with the saved
// queries in a temporary suite root and every dialog answered by the test driver.

#include "module/data/DataTestFixture.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/rtl/FormatSettings.h"

#include <QTemporaryDir>

namespace qbe_test {

class QbeTest : public data_test::DataTest {
protected:
    void SetUp() override {
        FPreviousRoot = qgetenv("TESMAR_ROOT");
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        ResetFormatSettings();
        DataTest::SetUp();
        FConnection = Connect();
    }
    void TearDown() override {
        DataTest::TearDown();
        ResetFormatSettings();
        qputenv("TESMAR_ROOT", FPreviousRoot);
    }

    /// A dataset on the generic provider with `sql` as its command text, closed.
    SClientDataSet* Dataset(const QString& sql) {
        auto* cds = new SClientDataSet(&FOwner);
        cds->SetRemoteServer(FConnection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetCommandText(sql);
        return cds;
    }
    /// Sets `qbe` on `cds` for company 1 with the dataset's fields loaded, as the joined filters need them.
    static void PrepararJoin(TZSDBQbe& qbe, SClientDataSet* cds) {
        qbe.SetDataset(cds);
        qbe.Inicializar(false);
        qbe.FCodEmpr = "1";
        cds->Open();
        qbe.CargarCampos();
        cds->Close();
    }
    /// The number of rows `sql` returns.
    int Count(const QString& sql) {
        SClientDataSet* cds = Dataset(sql);
        cds->Open();
        const int n = cds->RecordCount();
        delete cds;
        return n;
    }

    QTemporaryDir FRoot;
    SDCOMConnection* FConnection = nullptr;

private:
    QByteArray FPreviousRoot;
};

} // namespace qbe_test
