// The commands of the master form over the locations of the demo database, through a real
// in-process server; dialogs are answered by the test driver.

#include "LocationsMaster.h"
#include "module/data/DataTestFixture.h"
#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/dialogs/UGnAcerc.h"
#include "module/host/Gn_globa.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include "appserver/SqlBackend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace data_test;

class TFrmComandos : public TfrmFormaMaestro {
public:
    explicit TFrmComandos(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
        SetName(QStringLiteral("FrmComandos"));
        QryMaestro = AddLocationsMaster(this);
        SetVisible(true);
    }
    SClientDataSet* QryMaestro;
};

class MasterCommandsTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        FErrorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(FErrorLib, nullptr) << GetLoadLibraryError().toStdString();
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(&driver);
        ClearSessionContext();
        for (QString* p :
             {&gStPermModificar, &gStPermInsertar, &gStPermBorrar, &gStPermConsultar, &gStPermImprimir})
            p->clear();
        gBoAuditor = false;
        gStPrograma = QStringLiteral("ZPelmar");
        gStProtocolo = QStringLiteral("DCOM");
    }
    void TearDown() override {
        if (FForm) FForm->Free();
        Application->OnException = nullptr;
        Application->OnHint = nullptr;
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(nullptr);
        qunsetenv("TESMAR_ROOT");
        DataTest::TearDown();
    }

    /// Logs `user` in and opens the form on company 1's locations.
    TFrmComandos* Start(const QString& user, const QString& empresa = QStringLiteral("1C")) {
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(user, kPassword);
        gStUsuarioHost = user;
        gStClaveHost = kPassword;
        gStEmpresaHost = empresa;
        FForm = new TFrmComandos(Application);
        FForm->AfterConstruction();
        FForm->DBQbe1->Zquery(QString());
        return FForm;
    }
    void Stop() {
        FForm->Free();
        FForm = nullptr;
    }
    QVariant Valor(const char* campo) const {
        return FForm->QryMaestro->FieldByName(QString::fromLatin1(campo))->Value();
    }
    QString Textos() const {
        QFile f(FRoot.path() + QStringLiteral("/Version/textos.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir FRoot;
    HMODULE FErrorLib = nullptr;
    TFrmComandos* FForm = nullptr;
};

TEST_F(MasterCommandsTest, PasteRepeatsTheCopiedRecordWithFreshAuditFields) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    TClientDataSet* q = f->QryMaestro;
    ASSERT_GT(q->RecordCount(), 1);
    q->Last();
    const QVariant dir = Valor("DIR_UBIC"), rmt = Valor("RMT_UBIF"), hora = Valor("ACT_HORA");
    ASSERT_FALSE(VarIsNull(dir));
    f->SpeedButton2->Click();
    EXPECT_TRUE(f->gBoCopyPaste);
    q->First();
    // A pending edit is dropped before the new record.
    q->Edit();
    q->FieldByName(QStringLiteral("DIR_UBIC"))->SetValue(QStringLiteral("CAMBIO SIN GUARDAR"));
    f->SpeedButton4->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Valor("DIR_UBIC"), dir);
    EXPECT_EQ(Valor("RMT_UBIF"), rmt);
    EXPECT_EQ(Valor("ACT_USUA").toString(), gStUsuario);
    EXPECT_FALSE(gStUsuario.isEmpty());
    EXPECT_EQ(Valor("ACT_ESTA").toString(), "A");
    EXPECT_FALSE(VarIsNull(Valor("ACT_HORA")));
    EXPECT_NE(Valor("ACT_HORA"), hora);
    q->Cancel();
    q->First();
    EXPECT_NE(Valor("DIR_UBIC").toString(), "CAMBIO SIN GUARDAR");
    Stop();

    // Without a copy only the audit fields are filled.
    f = Start(QStringLiteral("ADMIN"));
    f->SpbPegarClick(nullptr);
    EXPECT_EQ(f->QryMaestro->State(), dsInsert);
    EXPECT_TRUE(VarIsNull(Valor("DIR_UBIC")));
    EXPECT_TRUE(VarIsNull(Valor("RMT_UBIF")));
    EXPECT_EQ(Valor("ACT_ESTA").toString(), "A");
    f->QryMaestro->Cancel();
    Stop();

    // A refused insert stops the paste before any field is set.
    f = Start(QStringLiteral("ADMIN"));
    f->spCopiarClick(nullptr);
    gStPermInsertar = QStringLiteral("N");
    EXPECT_THROW(f->SpeedButton4Click(nullptr), EAbort);
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
    f->Free();
    FForm = nullptr;
    f = Start(QStringLiteral("CONSULTA"));
    f->spCopiarClick(nullptr);
    EXPECT_THROW(f->SpeedButton4Click(nullptr), EDatabaseError); // read-only master
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
}

TEST_F(MasterCommandsTest, CutKeepsTheValuesAndEmptiesTheRecord) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    const QVariant dir = Valor("DIR_UBIC");
    f->SpbCortarClick(nullptr);
    EXPECT_EQ(f->QryMaestro->State(), dsEdit);
    EXPECT_TRUE(VarIsNull(Valor("DIR_UBIC")));
    ASSERT_EQ(f->gVaRegistroCopiado.size(), f->QryMaestro->FieldCount());
    EXPECT_EQ(f->gVaRegistroCopiado.at(f->QryMaestro->FieldByName(QStringLiteral("DIR_UBIC"))->Index()), dir);
    f->QryMaestro->Cancel();
    EXPECT_EQ(Valor("DIR_UBIC"), dir);
}

TEST_F(MasterCommandsTest, ViewSwitchesBetweenGridAndForm) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_FALSE(f->ScBFrm->Visible());
    const bool tab = f->DBGFrm->TabStop();
    f->SpeedButton1->Click();
    EXPECT_TRUE(f->ScBFrm->Visible());
    EXPECT_NE(f->DBGFrm->TabStop(), tab);
    // A double click in the grid switches the same way.
    f->DBGFrm->OnDblClick(f->DBGFrm);
    EXPECT_FALSE(f->ScBFrm->Visible());
    EXPECT_EQ(f->DBGFrm->TabStop(), tab);
    // The menu item only shows or hides the form view.
    f->Tabla1Click(nullptr);
    EXPECT_TRUE(f->ScBFrm->Visible());
    EXPECT_EQ(f->DBGFrm->TabStop(), tab);
    f->Tabla1Click(nullptr);
    EXPECT_FALSE(f->ScBFrm->Visible());
}

TEST_F(MasterCommandsTest, ChosenColoursAreSavedAtCloseWhenTheUserAgrees) {
    QDir().mkpath(FRoot.path() + QStringLiteral("/Version"));
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    EXPECT_FALSE(gBoColoresCambiados);
    const TColor foco = f->DBGFrm->ColorFoco();
    driver.CancelColor();
    f->ColorFoco1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFoco(), foco);
    EXPECT_FALSE(gBoColoresCambiados);

    f->DesactivarColores1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clInfoBk);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), clInfoBk);
    f->ColoresDefault1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clWhite);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), clInfoBk);
    EXPECT_EQ(f->DBGFrm->ColorFoco(), clHighlight);

    driver.AnswerColor(clRed).AnswerColor(TColor(0x123456)).AnswerColor(clWhite);
    f->ColorFilaA1Click(nullptr);
    f->ColorFilaB1Click(nullptr);
    f->ColorFoco1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clRed);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), TColor(0x123456));
    EXPECT_EQ(f->DBGFrm->ColorFoco(), clWhite);
    EXPECT_TRUE(gBoColoresCambiados);

    // "No" writes nothing.
    driver.AnswerMessage(IDNO);
    f->Close();
    EXPECT_TRUE(Textos().isEmpty());
    Stop();

    f = Start(QStringLiteral("ADMIN"));
    driver.AnswerColor(TColor(0x00ABCDEF));
    f->ColorFilaB1Click(nullptr);
    driver.AnswerMessage(IDYES);
    f->Close();
    const QString textos = Textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("[GRILLA]"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFilaB=$00ABCDEF"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFilaA="))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFoco="))) << textos.toStdString();
}

TEST_F(MasterCommandsTest, ColumnSumAddsTheSelectedNumericColumnOfTheQuery) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_FALSE(f->QryMaestro->IsEmpty());
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
    const double esperado =
        db->Execute(QStringLiteral("SELECT SUM(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1"), {})
            .Rows.first()
            .first()
            .toDouble();
    ASSERT_GT(esperado, 0);
    TField* rmt = f->QryMaestro->FieldByName(QStringLiteral("RMT_UBIF"));
    f->SetActiveControl(f->DBGFrm);
    f->DBGFrm->SetSelectedField(rmt);
    driver.AnswerMessage(IDOK);
    f->SumatoriaColumna1Click(nullptr);
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages().first(), rmt->DisplayLabel() + QStringLiteral(" : ") +
                                             FormatFloat(QStringLiteral("#,###.##"), esperado));

    // A date column is refused with the type message.
    f->DBGFrm->SetSelectedField(f->QryMaestro->FieldByName(QStringLiteral("ACT_HORA")));
    try {
        f->SumatoriaColumna1Click(nullptr);
        ADD_FAILURE() << "a date column was summed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Funcionalidad No Aplica Para Este Tipo de Dato!!!");
    }
    EXPECT_EQ(driver.Messages().size(), 1);
}

TEST_F(MasterCommandsTest, AuditDateFilterFindsTheWholeDaysOfTheCompany) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    TClientDataSet* q = f->QryMaestro;
    ASSERT_FALSE(q->IsEmpty());
    // Count, from the unfiltered master, the rows stamped on the day of the first row.
    const QDate dia = Valor("ACT_HORA").toDateTime().date();
    ASSERT_TRUE(dia.isValid());
    int esperados = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (Valor("ACT_HORA").toDateTime().date() == dia) ++esperados;

    f->SpFiltroFecha->Click();
    EXPECT_TRUE(f->PnlFecFilt->Visible());
    EXPECT_EQ(f->EdtFecIfil->Text(), DateToStr(Date()));
    EXPECT_EQ(f->EdtFecFfil->Text(), DateToStr(Date()));

    // Bad or inconsistent dates leave the panel open and the query as it was.
    const QString texto = q->CommandText();
    struct Caso {
        QString inicio, fin;
        const char* mensaje;
    };
    const Caso casos[] = {
        {QStringLiteral("31/02/x"), DateToStr(dia), "Formato de Fecha no válido"},
        {DateToStr(dia), QStringLiteral("99"), "Formato de Fecha no válido"},
        {DateToStr(dia.addDays(1)), DateToStr(dia),
         "Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final"},
    };
    for (const Caso& c : casos) {
        f->EdtFecIfil->SetText(c.inicio);
        f->EdtFecFfil->SetText(c.fin);
        try {
            f->SpFecFiltrClick(nullptr);
            ADD_FAILURE() << "accepted " << c.inicio.toStdString() << " - " << c.fin.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
        EXPECT_TRUE(f->PnlFecFilt->Visible());
        EXPECT_EQ(q->CommandText(), texto);
    }

    // From the day to the same day: every row stamped at any time of it, only of company 1.
    f->EdtFecIfil->SetText(DateToStr(dia));
    f->EdtFecFfil->SetText(DateToStr(dia));
    f->SpFecFiltr->Click();
    EXPECT_FALSE(f->PnlFecFilt->Visible());
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), esperados);
    QDateTime anterior;
    for (q->First(); !q->Eof(); q->Next()) {
        EXPECT_EQ(Valor("COD_EMPR").toInt(), 1);
        EXPECT_EQ(Valor("ACT_HORA").toDateTime().date(), dia);
        EXPECT_LE(anterior, Valor("ACT_HORA").toDateTime()); // ordered by the stamp
        anterior = Valor("ACT_HORA").toDateTime();
    }
}

TEST_F(MasterCommandsTest, DateEditsTakeOnlyDateKeysAndRefuseBadDatesOnExit) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    for (QChar k : {QChar(u'5'), FormatSettings.DateSeparator, QChar(8), QChar(13)}) {
        QChar key = k;
        f->EdtFecFiltKeyPress(f->EdtFecIfil, key);
        EXPECT_EQ(key, k);
    }
    for (QChar k : {QChar(u'a'), QChar(u' '),
                    QChar(u'-') == FormatSettings.DateSeparator ? QChar(u'.') : QChar(u'-')}) {
        QChar key = k;
        f->EdtFecFiltKeyPress(f->EdtFecIfil, key);
        EXPECT_EQ(key, QChar(0)) << QString(k).toStdString();
    }
    f->SpFiltroFecha->Click();
    EXPECT_NO_THROW(f->EdtFecFiltExit(f->EdtFecIfil));
    f->EdtFecIfil->SetText(QStringLiteral("45/45/2020"));
    try {
        f->EdtFecFiltExit(f->EdtFecIfil);
        ADD_FAILURE() << "an invalid date was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Formato de Fecha no Válido");
    }
}

TEST_F(MasterCommandsTest, AboutBoxShowsTheServerDateOfTheLogIn) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_FALSE(f->gStSvrDate.isEmpty());
    QString fecha;
    driver.AnswerModal(
        [&fecha](TCustomForm& form) {
            fecha = static_cast<TFrmGnAcerc&>(form).LblFechaServidor->Caption();
            return mrOk;
        },
        QStringLiteral("TFrmGnAcerc"));
    f->AcercadeTesmar1Click(nullptr);
    EXPECT_EQ(fecha, f->gStSvrDate);
}

} // namespace
