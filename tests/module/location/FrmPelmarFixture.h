#pragma once
// The location form over the demo database, logged in as ADMIN (type C) in company 1 through a real
// in-process server; every dialog, the error library's included, is answered by the test driver.

#include "appserver/SqlBackend.h"
#include "module/data/DataTestFixture.h"
#include "module/location/UPelmar.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/UZNavegador.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TScrollBox.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace location_test {

using namespace data_test;

inline QString ScreensDir() {
    QString root = qEnvironmentVariable("TESMAR_BINARY_DIR");
    if (root.isEmpty())
        root = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    QDir().mkpath(root + QStringLiteral("/screens"));
    return root + QStringLiteral("/screens");
}

class FrmPelmarTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        FErrorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(FErrorLib, nullptr) << GetLoadLibraryError().toStdString();
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(&driver);
        ClearModuleSession();
        gStProtocolo = QStringLiteral("DCOM");
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(QStringLiteral("ADMIN"), kPassword);
        gStUsuarioHost = QStringLiteral("ADMIN");
        gStClaveHost = kPassword;
        gStEmpresaHost = QStringLiteral("1C");
        FLector = Connect();
        AntesDelFormulario();

        DtmPelmar = new TDtmPelmar(nullptr);
        DtmPelmar->AfterConstruction();
        FrmPelmar = new TFrmPelmar(nullptr);
        FForm = FrmPelmar;
        FrmPelmar->AfterConstruction();
        FrmMenu = new TFrmMenu(nullptr);
        FrmMenu->AfterConstruction();
    }
    void TearDown() override {
        if (FForm) FForm->Free();
        delete FrmMenu;
        delete DtmPelmar;
        DtmPelmar = nullptr;
        Application->OnException = nullptr;
        Application->OnHint = nullptr;
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(nullptr);
        qunsetenv("TESMAR_ROOT");
        DataTest::TearDown();
    }

    /// Runs once the session context is filled, before the form starts (a test points it elsewhere).
    virtual void AntesDelFormulario() {}

    /// The first row of `sql` as a second client reads it now.
    QVariantList Leido(const QString& sql) {
        SClientDataSet cds;
        cds.SetRemoteServer(FLector);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QVariantList row;
        if (!cds.IsEmpty())
            for (TField* f : cds.Fields())
                row << f->Value();
        return row;
    }
    /// Every row of `sql` as a second client reads it now, each as its values in column order.
    QList<QVariantList> Filas(const QString& sql) {
        SClientDataSet cds;
        cds.SetRemoteServer(FLector);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QList<QVariantList> rows;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            QVariantList row;
            for (TField* f : cds.Fields())
                row << f->Value();
            rows << row;
        }
        return rows;
    }
    /// The next error the error library shows: its message lands in `shown`.
    void ExpectErrorDialog(QString& shown) {
        driver.AnswerModal(
            [&shown](TCustomForm& form) {
                TComponent* lbl = form.FindComponent(QStringLiteral("LblMensaje"));
                shown = lbl ? lbl->property("Caption").toString() : QStringLiteral("<no message>");
                return mrOk;
            },
            QStringLiteral("TFrmMostrarError"));
    }
    /// Changes the test's copy of the demo database behind the server's back.
    void Alterar(const QString& sql) {
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        db->Execute(sql);
    }
    /// The company's locations, as a query by example without criteria brings them.
    SClientDataSet* Ubicaciones() {
        FForm->DBQbe1->Zquery(QString());
        return DtmPelmar->QryPelmar;
    }

    QTemporaryDir FRoot;
    HMODULE FErrorLib = nullptr;
    QPointer<TFrmPelmar> FForm;
    SDCOMConnection* FLector = nullptr;
};

} // namespace location_test
