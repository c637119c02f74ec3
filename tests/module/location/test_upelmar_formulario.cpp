// The location form's own share of the start-up and of a company change, its report command and
// the edge cases of its address field and organisation-level picker.

#include "FrmPelmarFixture.h"

#include "module/controls/ZInfoAyuda.h"
#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsNivel.h"
#include "module/location/DLLUFORM.h"
#include "module/notes/ZNotas.h"
#include "platform/report/TfrxPreparedPages.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxReport.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <algorithm>

namespace {

using namespace location_test;

/// One call of the report hook, with the master dataset as the report saw it.
struct TLlamada {
    // The name of the requested report component, such as frxRepNormal or frxRepSecci.
    QString Reporte;
    // True when the preview command asked for the report, false when it goes straight to the
    // printer.
    bool VistaPrevia = false;
    // The master's text at the moment of the call. The section report changes it just for the run,
    // so reading it after the command returns would show the restored text instead.
    QString Sql;
    bool Abierto = false;
    QList<QPair<int, int>> Orden; // (COD_NIV1, RMT_NIVE) of each row in turn
};

// Puts a recorder in place of the form's report hook, so that a test can examine which report was
// asked for, and over which rows, without rendering it. Tests that need the real report set
// EjecutarReporte to nullptr first.
class FrmPelmarFormTest : public FrmPelmarTest {
protected:
    void SetUp() override {
        FrmPelmarTest::SetUp();
        // Without a form there is nothing to hook; returning here lets the ASSERT_TRUE(FForm) that
        // opens each test report the problem instead of a null access.
        if (!FForm) return;
        FForm->EjecutarReporte = [this](const QString& reporte, bool vista) {
            // The text and the open state are copied before the walk below, and the row list
            // starts empty.
            TLlamada l{
                reporte, vista, DtmPelmar->QryPelmar->CommandText(), DtmPelmar->QryPelmar->Active(), {}};
            TDataSet* ds = DtmPelmar->QryPelmar;
            // The walk moves the cursor of the shared master and leaves it past the last row, so a
            // test must not count on the current record after a recorded report.
            for (ds->First(); !ds->Eof(); ds->Next())
                l.Orden << qMakePair(ds->FieldByName(QStringLiteral("COD_NIV1"))->AsInteger(),
                                     ds->FieldByName(QStringLiteral("RMT_NIVE"))->AsInteger());
            llamadas << l;
        };
    }
    /// The report dialog, confirmed with report `opcion` after checking the choice it offers.
    void Elegir(int opcion, int ofrecida = -1) {
        // The answer is queued, not run: call this before the click that opens the dialog. The
        // lambda then runs while the dialog is open and returns mrNone, because the click on
        // BtnAceptar has already given the dialog its result.
        driver.AnswerModal(
            [opcion, ofrecida](TCustomForm& f) {
                auto& menu = static_cast<TFrmMenu&>(f);
                // With the default of -1 the offered choice is not checked; 0 or more is compared
                // with the item selected when the dialog opens.
                if (ofrecida >= 0) {
                    EXPECT_EQ(menu.RdoGrpOpciones->ItemIndex(), ofrecida);
                }
                menu.RdoGrpOpciones->SetItemIndex(opcion);
                menu.BtnAceptar->Click();
                return mrNone;
            },
            QStringLiteral("TFrmMenu"));
    }
    // The position in Codigos is used as the item index of the combo, so both lists must run in
    // parallel. An unknown code gives -1.
    int IndiceEmpresa(const QString& codigo) const { return FForm->cmbEmpresa->Codigos()->IndexOf(codigo); }
    void CambiarEmpresa(const QString& codigo) {
        const int i = IndiceEmpresa(codigo);
        // A fatal assertion in a helper leaves the helper, not the calling test, so after an
        // unknown code the test goes on with the company it had.
        ASSERT_GE(i, 0) << codigo.toStdString();
        FForm->cmbEmpresa->SetItemIndex(i);
        // The handler is called by hand, so the change of company does not depend on whether
        // setting the index from code raises the event.
        FForm->cmbEmpresa->OnChange(FForm->cmbEmpresa);
    }

    QList<TLlamada> llamadas;
};

TEST_F(FrmPelmarFormTest, StartUpTitlesTheNotesAndLinksTheFieldHelpForEachCompany) {
    ASSERT_TRUE(FForm);
    // The program's description is the title, and the master start-up kept it.
    const QString titulo = ProgramDescription();
    // An empty description would let the title comparisons below pass without proving anything.
    ASSERT_FALSE(titulo.isEmpty());
    EXPECT_EQ(Application->Title(), titulo);
    EXPECT_EQ(FForm->NotasTesmar->TituloForma(), titulo);
    EXPECT_EQ(FForm->ZNotas->TituloForma(), titulo);
    EXPECT_EQ(FForm->ZNotas->Usuario(), QStringLiteral("ADMIN"));
    EXPECT_EQ(FForm->ZNotas->Campo(), QStringLiteral("COD_EMPR"));
    EXPECT_EQ(FForm->ZNotas->DataSet(), DtmPelmar->QryPelmar);

    // Reads the path registered for a program in GN_PROGR. It is trimmed so that padding in the
    // column does not count as a difference.
    const auto ruta = [this](const char* programa) {
        return Leido(QStringLiteral("SELECT RUT_PROG FROM GN_PROGR WHERE COD_PROG = '%1'")
                         .arg(QLatin1String(programa)))
            .value(0)
            .toString()
            .trimmed();
    };
    const QString rutaCcost = ruta("ZGnCcost"), rutaZona = ruta("ZNmUbifi");
    // Both paths must be known here, or the Path checks in the loop could succeed by comparing
    // empty with empty.
    ASSERT_FALSE(rutaCcost.isEmpty());
    ASSERT_FALSE(rutaZona.isEmpty());
    // Going to company 2 and back to 1 shows that the links are rebuilt on each change: if they
    // were appended, the count of two would already fail on the second pass.
    for (const char* empresa : {"1", "2", "1"}) {
        SCOPED_TRACE(empresa);
        // When the form already stands on company 1, the first pass makes no change and so checks
        // what the start-up itself left behind.
        if (Application->Tag() != QString::fromLatin1(empresa).toInt())
            CambiarEmpresa(QString::fromLatin1(empresa));
        EXPECT_EQ(Application->Tag(), QString::fromLatin1(empresa).toInt());
        // The company's report data follows the company.
        ASSERT_TRUE(DtmPelmar->QryEmpresa->Active());
        EXPECT_EQ(DtmPelmar->QryEmpresa->FieldByName(QStringLiteral("NOM_EMPR"))->AsString().trimmed(),
                  Leido(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = %1").arg(empresa))
                      .value(0)
                      .toString()
                      .trimmed());
        // Both labels stay linked to their programs, one key line each.
        TZInfoAyuda* ayuda = FForm->ZInfoAyuda;
        // Fatal, because the next lines read items 0 and 1.
        ASSERT_EQ(ayuda->Count(), 2);
        EXPECT_EQ(ayuda->Items(0).ObjetoLabel.data(), FForm->Label1);
        EXPECT_EQ(ayuda->Items(0).Path, rutaCcost);
        EXPECT_EQ(ayuda->Items(1).ObjetoLabel.data(), FForm->lblZona);
        EXPECT_EQ(ayuda->Items(1).Path, rutaZona);
        // Each line pairs a key of the linked program with the location column that supplies its
        // value. The zone program's key cod_ubif is filled from COD_ZONA, so the two names need
        // not match.
        EXPECT_EQ(ayuda->ListaObjetosLLaves.ToStringList(),
                  QStringList({"cod_ccos,COD_CCOS;", "cod_ubif,COD_ZONA;"}));
        EXPECT_EQ(ayuda->ListaObjetosLLaves.Objects(0).value<QObject*>(), FForm->Label1);
    }
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
}

TEST_F(FrmPelmarFormTest, TheDataModulesReportsPreviewInTheSuitesFrame) {
    ASSERT_TRUE(FForm);
    // A report the data module owns when the form starts gets the master form's preview hook. A
    // new load: a new data module and form.
    FForm->Free();
    // The form goes first because its controls refer to the module's datasets, as ZNotas does to
    // QryPelmar.
    delete DtmPelmar;
    DtmPelmar = new TDtmPelmar(nullptr);
    // C++ does not run this step after a constructor by itself, so the module, and the form
    // further down, get it by an explicit call.
    DtmPelmar->AfterConstruction();
    // The report has to exist between the creation of the module and that of the form, as the form
    // hooks the reports it finds during its own start-up. The empty OnPreview checked next proves
    // that the hook found at the end came from the form.
    auto* reporte = new TfrxReport(DtmPelmar);
    reporte->SetName(QStringLiteral("frxRepPrueba"));
    EXPECT_FALSE(reporte->OnPreview);
    // Both the global and the fixture's pointer must name the new form, since the old one has been
    // freed.
    FrmPelmar = new TFrmPelmar(nullptr);
    FForm = FrmPelmar;
    FrmPelmar->AfterConstruction();
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
    EXPECT_TRUE(reporte->OnPreview);
}

TEST_F(FrmPelmarFormTest, ReportDialogKeepsTheLastChoiceAndTheSectionReportRunsInBranchOrder) {
    ASSERT_TRUE(FForm);
    ASSERT_EQ(FrmMenu->Caption(), QStringLiteral("Reportes Ubicación Física"));
    EXPECT_EQ(FrmMenu->BorderStyle(), bsDialog);
    EXPECT_EQ(FrmMenu->BorderIcons(), 0);
    EXPECT_EQ(FrmMenu->Position(), poScreenCenter);
    EXPECT_EQ(FrmMenu->ImgTesmar->Hint(), QStringLiteral("Acerca de Tesmar"));
    EXPECT_FALSE(FrmMenu->ImgTesmar->Picture()->Bitmap()->Empty());
    EXPECT_EQ(FrmMenu->RdoGrpOpciones->Caption(), QStringLiteral("Opciones de Reportes"));
    EXPECT_EQ(FrmMenu->RdoGrpOpciones->ItemList(),
              QStringList({"Reporte Normal", "Reporte Ubicación Laboral", "Ocupación por Ubicación"}));
    EXPECT_EQ(FrmMenu->BtnAceptar->Caption(), QStringLiteral("&Aceptar"));
    EXPECT_TRUE(FrmMenu->BtnAceptar->Default());
    EXPECT_EQ(FrmMenu->BtnCancelar->Caption(), QStringLiteral("&Cancelar"));
    EXPECT_TRUE(FrmMenu->BtnCancelar->Cancel());

    SClientDataSet* qry = Ubicaciones();
    const QString base = qry->CommandText();
    // The cases below append their own order to this text, and the first of them expects a whole
    // clause to be added. A base that was already ordered would spoil both.
    ASSERT_FALSE(base.contains(QStringLiteral("order by"), Qt::CaseInsensitive)) << base.toStdString();

    // Cancelled: no report.
    driver.AnswerModal(mrCancel, QStringLiteral("TFrmMenu"));
    FForm->spbPreview->Click();
    EXPECT_TRUE(llamadas.isEmpty());

    // The normal report previews or prints the master as it stands; the dialog starts on it.
    Elegir(TFrmMenu::kReporteNormal, TFrmMenu::kReporteNormal);
    FForm->spbPreview->Click();
    // No offered choice is checked this time; the second request goes through the print menu item
    // and must arrive with VistaPrevia false.
    Elegir(TFrmMenu::kReporteNormal);
    FForm->Imprimir1->Click();
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_EQ(llamadas[0].Reporte, QStringLiteral("frxRepNormal"));
    EXPECT_TRUE(llamadas[0].VistaPrevia);
    EXPECT_FALSE(llamadas[1].VistaPrevia);
    EXPECT_EQ(llamadas[0].Sql, base);
    EXPECT_EQ(qry->CommandText(), base);

    // The section report: the branch and the dependency come first in the order, whatever order
    // the master had, and the master comes back exactly as it was. The dialog offers the last
    // choice again.
    struct Case {
        const char* Orden;  // appended to the master's text
        const char* Espera; // the text the report runs on, after the master's text up to the order
    };
    // Without an order, a new clause is added on its own line. With one, the two columns go in
    // right after the keyword and the user's key moves to third place: " order by rmt_ubif desc"
    // becomes " order by COD_NIV1, RMT_NIVE, rmt_ubif desc". The keyword is found in either case
    // and kept as typed.
    const Case cases[] = {
        {"", "\r\nORDER BY COD_NIV1, RMT_NIVE "},
        {" order by rmt_ubif desc", " order by COD_NIV1, RMT_NIVE, rmt_ubif desc"},
        {" ORDER BY RMT_UBIF DESC", " ORDER BY COD_NIV1, RMT_NIVE, RMT_UBIF DESC"},
    };
    // The choice the dialog should open with. The first case still finds the normal report from
    // the step above, the later ones find the section report chosen in the previous round.
    int ofrecida = TFrmMenu::kReporteNormal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Orden);
        llamadas.clear();
        const QString antes = base + QString::fromLatin1(c.Orden);
        qry->SetCommandText(antes);
        qry->Open();
        // Taken before the report, to compare with the rows the report saw and with those of the
        // restored master.
        const int filas = qry->RecordCount();
        Elegir(TFrmMenu::kReporteUbicacionLaboral, ofrecida);
        ofrecida = TFrmMenu::kReporteUbicacionLaboral;
        FForm->spbReporte->Click();
        EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(u'|').toStdString();
        ASSERT_EQ(llamadas.size(), 1);
        const TLlamada& l = llamadas[0];
        EXPECT_EQ(l.Reporte, QStringLiteral("frxRepSecci"));
        EXPECT_FALSE(l.VistaPrevia);
        EXPECT_TRUE(l.Abierto);
        EXPECT_EQ(l.Sql.toStdString(), (base + QString::fromLatin1(c.Espera)).toStdString());
        EXPECT_EQ(l.Orden.size(), filas);
        // Pairs compare by COD_NIV1 first and by RMT_NIVE on a tie: (1,5), (2,1) is in order,
        // while (1,5), (1,2) is not.
        EXPECT_TRUE(std::is_sorted(l.Orden.begin(), l.Orden.end()));
        EXPECT_EQ(qry->CommandText().toStdString(), antes.toStdString());
        EXPECT_TRUE(qry->Active());
        EXPECT_EQ(qry->RecordCount(), filas);
    }

    // A location being edited is kept: it is stored before the master is reordered.
    qry->SetCommandText(base);
    qry->Open();
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    qry->Edit();
    // The edit is deliberately left unposted; the report command has to store it.
    qry->FieldByName(QStringLiteral("EXT_CORP"))->SetAsString(QStringLiteral("9911"));
    llamadas.clear();
    Elegir(TFrmMenu::kReporteUbicacionLaboral, TFrmMenu::kReporteUbicacionLaboral);
    FForm->spbPreview->Click();
    ASSERT_EQ(llamadas.size(), 1);
    // The value is read back with a query on SO_UBIFI rather than from the dataset, which would
    // show the typed value even if it had not been stored.
    EXPECT_EQ(
        Leido(QStringLiteral("SELECT EXT_CORP FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
            .value(0)
            .toString()
            .trimmed(),
        QStringLiteral("9911"));

    // The data module's own report previews over the reordered master, inside the suite's
    // frame, and the master comes back as the user had it.
    FForm->EjecutarReporte = nullptr;
    qry->SetCommandText(base);
    qry->Open();
    Elegir(TFrmMenu::kReporteUbicacionLaboral, TFrmMenu::kReporteUbicacionLaboral);
    QString titulo;
    int paginas = 0;
    QStringList textos;
    // Two windows are now queued, the report dialog and then the preview, each recognised by its
    // class name. What the checks need is copied out here, while the preview form is still open.
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& vista = static_cast<TfrxPreviewForm&>(f);
            titulo = vista.Caption();
            paginas = vista.PageCount();
            textos = vista.Report()->PreparedPages().Texts(0);
            return mrCancel;
        },
        QStringLiteral("TfrxPreviewForm"));
    FForm->GenerarReporte(true);
    EXPECT_EQ(titulo, Application->Title());
    EXPECT_GT(paginas, 0);
    EXPECT_TRUE(textos.join(u'\n').contains(QStringLiteral("Salud Ocupacional - Ubicación Laboral")))
        << textos.join(u'|').toStdString();
    EXPECT_EQ(qry->CommandText(), base);
    EXPECT_TRUE(qry->Active());
}

/// A left click on the control, as the mouse delivers it.
void Clic(TControl* control) {
    // Sends a real press and release to the widget, so a disabled control ignores it, unlike a
    // direct call of Click or of the handler.
    QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

/// The report dialog, answered with the mouse: the occupancy report chosen and confirmed.
void ElegirOcupacionConElRaton(TTestUIDriver& driver) {
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& menu = static_cast<TFrmMenu&>(f);
            QRadioButton* opcion = menu.RdoGrpOpciones->ButtonAt(TFrmMenu::kReporteOcupacion);
            EXPECT_EQ(opcion ? opcion->text() : QString(), QStringLiteral("Ocupación por Ubicación"));
            // A missing button has already been reported by the check above. BtnAceptar is still
            // clicked in that case, so that the dialog closes and the test does not hang in it.
            if (opcion) QTest::mouseClick(opcion, Qt::LeftButton);
            Clic(menu.BtnAceptar);
            return mrNone;
        },
        QStringLiteral("TFrmMenu"));
}

TEST_F(FrmPelmarFormTest, TheOccupancyReportIsPreviewedFromTheToolbarAndExportedToPdf) {
    ASSERT_TRUE(FForm);
    FForm->EjecutarReporte = nullptr;
    SClientDataSet* qry = Ubicaciones();
    const QString base = qry->CommandText();
    // The report lists what the grid lists: closed locations too once they are shown.
    Clic(FForm->ChkCerradas);
    // Confirms that the click took hold before the rows are counted; otherwise the count would
    // leave out the closed locations.
    ASSERT_TRUE(FForm->ChkCerradas->Checked());
    const int filas = qry->RecordCount();
    // The closed location of the demo, and one over its capacity.
    const QVariantList cerrada =
        Leido("SELECT RMT_UBIF FROM SO_UBIFI WHERE COD_EMPR = 1 AND IND_ACTI = 'N' ORDER BY RMT_UBIF");
    // Counts the SO_UBIEM rows of each location and keeps those above CAP_MAXI. A location with a
    // null capacity drops out, because the comparison is then not true.
    const QVariantList excedida =
        Leido("SELECT U.RMT_UBIF, U.CAP_MAXI, COUNT(*) FROM SO_UBIFI U, SO_UBIEM E WHERE U.COD_EMPR = 1 "
              "AND E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF GROUP BY U.RMT_UBIF, U.CAP_MAXI "
              "HAVING COUNT(*) > U.CAP_MAXI ORDER BY U.RMT_UBIF");
    // The size is the number of columns in the row read, one here and three for the other query,
    // so these checks mean that a matching row was found.
    ASSERT_EQ(cerrada.size(), 1);
    ASSERT_EQ(excedida.size(), 3);

    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("ocupacion.pdf"));
    ElegirOcupacionConElRaton(driver);
    QString titulo;
    // The answers are queued before the click because the windows nest: the PDF button, pressed
    // inside the preview's answer, opens the file dialog and then the message, and both must find
    // their answer waiting. The preview is closed by its own button, hence mrNone.
    driver
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& vista = static_cast<TfrxPreviewForm&>(f);
                titulo = vista.Caption();
                Clic(vista.BtnPDF);
                Clic(vista.BtnCerrar);
                return mrNone;
            },
            QStringLiteral("TfrxPreviewForm"))
        .AnswerFile(archivo)
        .AnswerMessage();
    Clic(FForm->spbPreview);
    EXPECT_EQ(titulo, Application->Title());
    ASSERT_TRUE(QFile::exists(archivo));

    QProcess pdftotext;
    // With -layout the columns of a report row stay on one text line, which the patterns below
    // rely on, and "-" sends the text to standard output. If pdftotext is not installed the
    // process does not start, and the wait that follows fails the test.
    pdftotext.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {"-layout", archivo, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Salud Ocupacional - Ocupación por Ubicación")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Usuario: ADMIN")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Nro. Registros: %1").arg(filas)));
    // With a capacity of 4 and 6 people the excess is 2, so the row must show 4, 6, a percentage
    // with a decimal comma and "Sobrecupo: 2". The percentage is checked for its form, not its
    // value.
    const int sobra = excedida[2].toInt() - excedida[1].toInt();
    EXPECT_TRUE(texto.contains(
        QRegularExpression(QStringLiteral("\\b%1\\b.*\\b%2\\s+%3\\s+[0-9]+,[0-9] %\\s+Sobrecupo: %4")
                               .arg(excedida[0].toInt())
                               .arg(excedida[1].toInt())
                               .arg(excedida[2].toInt())
                               .arg(sobra))))
        << texto.toStdString();
    // The word boundaries keep location 12 from matching inside 112, and the dot does not cross a
    // line end, so the number cannot be paired with a "Cerrada" further down the report.
    EXPECT_TRUE(texto.contains(
        QRegularExpression(QStringLiteral("\\b%1\\b.*\\s0\\s+Cerrada").arg(cerrada[0].toInt()))));
    // The master is as the user had it.
    EXPECT_EQ(qry->CommandText(), base);
    EXPECT_EQ(qry->RecordCount(), filas);
}

/// The location form of a user who may browse and change but not print.
class FrmPelmarSinImprimirTest : public FrmPelmarFormTest {
protected:
    // The permission row is changed in the step before the form is created, so that the form
    // starts with it. Of the nine flags just the fifth is N.
    void AntesDelFormulario() override {
        Alterar(QStringLiteral(
            "UPDATE SV_PERMI SET FLA_PERM = 'SSSSNSSSS' WHERE COD_USUA = 'ADMIN' AND COD_PROG = 'ZPelmar'"));
    }
};

TEST_F(FrmPelmarSinImprimirTest, WithoutPrintPermissionNoReportIsOffered) {
    ASSERT_TRUE(FForm);
    Ubicaciones();
    // The cast gives the braced list a single element type, which the loop needs.
    for (TControl* boton :
         {static_cast<TControl*>(FForm->spbPreview), static_cast<TControl*>(FForm->spbReporte)}) {
        EXPECT_FALSE(boton->Enabled());
        // Neither the report dialog nor a report opens: the driver would fail on an unasked window.
        Clic(boton);
    }
    EXPECT_FALSE(FForm->Imprimir3->Enabled());
    EXPECT_FALSE(FForm->Imprimir1->Enabled());
    EXPECT_TRUE(llamadas.isEmpty());
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
}

/// A key typed into the widget, as the keyboard delivers it.
void Teclear(QWidget* w, QChar c) {
    // The key code comes from the capital letter and the text keeps the character as typed: 'x'
    // gives code 88, which is Qt::Key_X, with the text "x". This holds for plain letters and
    // digits. The event goes directly to the widget, so focus does not matter.
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &release);
}

/// A left click on the widget.
void Pulsar(QWidget* w) {
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    // The last button argument is the state after the event: the left button is held during the
    // press and no longer held in the release below.
    QMouseEvent press(QEvent::MouseButtonPress, centro, w->mapToGlobal(centro), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

TEST_F(FrmPelmarFormTest, AddressEditorOnlyForCountryOneWhileEditing) {
    ASSERT_TRUE(FForm);
    struct Case {
        const char* Empresa;
        bool Editor;
    };
    // The same steps run for both companies; the Editor flag tells whether the address goes
    // through its editor or is typed directly.
    for (const Case c : {Case{"1", true}, Case{"2", false}}) {
        SCOPED_TRACE(c.Empresa);
        CambiarEmpresa(QString::fromLatin1(c.Empresa));
        SClientDataSet* qry = Ubicaciones();
        ASSERT_FALSE(qry->IsEmpty());
        TField* dir = qry->FieldByName(QStringLiteral("DIR_UBIC"));
        const QString antes = dir->AsString();
        QLineEdit* campo = FForm->DBEdtDirUbic->LineEdit();

        // Browsing: a click opens nothing and changes nothing.
        Pulsar(campo);
        EXPECT_TRUE(driver.Met().isEmpty());
        EXPECT_EQ(qry->State(), dsBrowse);
        if (c.Editor) {
            // A key is swallowed before it can start an edit: the record stays as browsed.
            Teclear(campo, QChar('x'));
            EXPECT_TRUE(driver.Met().isEmpty());
            EXPECT_EQ(qry->State(), dsBrowse);
            EXPECT_EQ(campo->text(), antes);

            // Editing: a key opens the editor; a cancelled editor leaves the address.
            qry->Edit();
            driver.AnswerModal(mrCancel, QStringLiteral("TFrmDireccion"));
            Teclear(campo, QChar('x'));
            // Nothing had been met up to this point, so one entry means that a single key opened a
            // single editor.
            EXPECT_EQ(driver.Met().size(), 1);
            EXPECT_EQ(dir->AsString(), antes);
            EXPECT_EQ(campo->text(), antes);
        } else {
            // Typed freely: the key starts the edit and lands in the field; no editor opens.
            Teclear(campo, QChar('x'));
            EXPECT_EQ(qry->State(), dsEdit);
            EXPECT_TRUE(campo->text().contains(QLatin1Char('x')));
            Pulsar(campo);
            EXPECT_TRUE(driver.Met().isEmpty());
        }
        // The pending edit is dropped before the next company is chosen, and the reset clears the
        // window just met, so that the checks for no window start from zero again.
        qry->Cancel();
        driver.Reset();
    }
}

TEST_F(FrmPelmarFormTest, FieldHelpOfTheCostCentreAndZoneLabelsStartsTheirProgramsForTheRecord) {
    ASSERT_TRUE(FForm);
    // Stand-ins for the two linked programs, found on the search path, that write their arguments.
    QTemporaryDir programas;
    for (const char* nombre : {"ZGnCcost", "ZNmUbifi"}) {
        QFile script(programas.filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script joins its arguments with spaces and writes them without a final newline, so
        // they can be compared exactly. It fills a temporary file and then renames it, so a reader
        // that waits for the .args file does not find it half written.
        script.write(QByteArray(
            "#!/bin/sh\nprintf '%s' \"$*\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n"));
        // The file must be closed before it is run: this flushes the text, and Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", programas.path().toLocal8Bit() + ':' + path);
    SClientDataSet* qry = Ubicaciones();
    // The zone label needs a record with a zone, so the cursor is moved to one that has it.
    ASSERT_TRUE(qry->Locate(
        QStringLiteral("COD_ZONA"),
        Leido(QStringLiteral("SELECT COD_ZONA FROM SO_UBIFI WHERE COD_EMPR = 1 AND COD_ZONA IS NOT NULL"))
            .value(0),
        {}));
    const QString ccos = qry->FieldByName(QStringLiteral("COD_CCOS"))->AsString();
    const QString zona = qry->FieldByName(QStringLiteral("COD_ZONA"))->AsString().trimmed();
    const auto argumentos = [&](const char* programa) {
        QFile f(programas.filePath(QString::fromLatin1(programa) + QStringLiteral(".args")));
        // The programs run on their own, so the result is awaited for up to 200 times 25 ms, five
        // seconds. The text "<nada>" tells a program that did not run from one that received no
        // arguments.
        for (int i = 0; i < 200 && !f.exists(); ++i)
            QThread::msleep(25);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<nada>");
    };
    Pulsar(FForm->Label1->Widget());
    Pulsar(FForm->lblZona->Widget());
    // The spacing is part of the comparison. A cost centre of 10 gives " AND cod_ccos =  10",
    // without quotes, while the text code of the zone is quoted and compared in capitals on both
    // sides.
    EXPECT_EQ(argumentos("ZGnCcost"), QStringLiteral(" AND cod_ccos =  ") + ccos);
    EXPECT_EQ(argumentos("ZNmUbifi"),
              QStringLiteral(" AND  UPPER(cod_ubif) = UPPER ('") + zona + QStringLiteral("')"));
    qputenv("PATH", path);
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
}

TEST_F(FrmPelmarFormTest, OrganisationLevelPickerNeedsAnEditAndAnActiveCaptureTree) {
    ASSERT_TRUE(FForm);
    SClientDataSet* qry = Ubicaciones();
    ASSERT_FALSE(qry->IsEmpty());
    const QVariant dependencia = qry->FieldByName(QStringLiteral("RMT_NIVE"))->Value();
    // Browsing: nothing opens.
    FForm->ZNivel1Click(FForm->ZNivel1);
    EXPECT_TRUE(driver.Met().isEmpty());

    // The company's capture tree is closed now: refused, the location keeps its dependency.
    Alterar(QStringLiteral("UPDATE GN_ARBOL SET CAP_FIJA = 'N' WHERE COD_EMPR = 1"));
    qry->Edit();
    try {
        FForm->ZNivel1Click(FForm->ZNivel1);
        // Reached only when the handler returns without throwing.
        ADD_FAILURE() << "no error without an active tree";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontro un árbol activo en la empresa"));
    }
    EXPECT_TRUE(driver.Met().isEmpty());
    EXPECT_EQ(qry->FieldByName(QStringLiteral("RMT_NIVE"))->Value(), dependencia);
    qry->Cancel();

    // Through the button the error reaches the user by the error library.
    qry->Edit();
    // Filled by the dialog's answer, which has to be registered before the handler runs. Protect
    // catches the exception that the direct call above let through and turns it into that dialog.
    QString shown;
    ExpectErrorDialog(shown);
    Application->Protect(FForm->ZNivel1, [this] { FForm->ZNivel1Click(FForm->ZNivel1); });
    EXPECT_EQ(shown, QStringLiteral("No se encontro un árbol activo en la empresa"));
    qry->Cancel();
}

TEST_F(FrmPelmarFormTest, EmployeeEllipsisOnlyOnTheEmployeeColumn) {
    ASSERT_TRUE(FForm);
    SClientDataSet* qry = Ubicaciones();
    ASSERT_FALSE(qry->IsEmpty());
    SClientDataSet* empleados = DtmPelmar->QrySoUbiem;
    ASSERT_TRUE(empleados->Active());
    // Starts at 1 because column 0 is the employee column, tried separately below.
    for (int columna = 1; columna < FForm->DBGrid1->Columns()->Count(); ++columna) {
        FForm->DBGrid1->SetSelectedIndex(columna);
        FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    }
    EXPECT_TRUE(driver.Met().isEmpty());
    // On the employee column the picker opens with the active contracts of the company.
    FForm->DBGrid1->SetSelectedIndex(0);
    // Stays at -1 if the picker does not open, which differs from an opened picker with no rows.
    int filas = -1;
    driver.AnswerModal(
        [&filas](TCustomForm& f) {
            auto& c = static_cast<TCaptura&>(f);
            filas = c.CdsTmp->RecordCount();
            return mrCancel;
        },
        QStringLiteral("TCaptura"));
    FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    // Distinct pairs are counted, so an employee with two active contracts counts twice, while a
    // pair repeated by the join counts once.
    EXPECT_EQ(filas,
              Leido(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT BE.COD_EMPL, NC.NRO_CONT FROM "
                                   "BI_EMPLE BE, NM_CONTR NC WHERE BE.COD_EMPR = NC.COD_EMPR AND "
                                   "BE.COD_EMPL = NC.COD_EMPL AND NC.COD_EMPR = 1 AND NC.IND_ACTI = 'A')"))
                  .value(0)
                  .toInt());
}

TEST_F(FrmPelmarFormTest, EmployeePickersQueryByExampleFiltersTheColumnOfEachLabel) {
    ASSERT_TRUE(FForm);
    ASSERT_FALSE(Ubicaciones()->IsEmpty());
    const QVariantList empleado = Leido(QStringLiteral(
        "SELECT NC.COD_EMPL, NC.NRO_CONT FROM NM_CONTR NC, BI_EMPLE BE WHERE NC.COD_EMPR = 1 AND "
        "NC.IND_ACTI = 'A' AND BE.COD_EMPR = NC.COD_EMPR AND BE.COD_EMPL = NC.COD_EMPL ORDER BY "
        "NC.COD_EMPL"));
    ASSERT_EQ(empleado.size(), 2);
    // The code may arrive as a floating-point number; going through an integer gives plain digits,
    // 12345678 and not 1.23457e+07, as a user would type them.
    const QString codigo = QString::number(qint64(empleado[0].toDouble()));
    QStringList filasQbe;
    int hallados = -1;
    QString contrato;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& c = static_cast<TCaptura&>(f);
            // The second answer is registered from inside the first, just before the button that
            // opens the query form is pressed.
            driver.AnswerModal(
                [&](TCustomForm& q) {
                    TStringGrid* grid =
                        qobject_cast<TStringGrid*>(q.FindComponent(QStringLiteral("StringGrid1")));
                    // Row 0 holds the headings. In the other rows column 0 is the label, column 1
                    // takes the value to search for and column 3 names the database column that is
                    // filtered.
                    for (int r = 1; r < grid->RowCount(); ++r) {
                        filasQbe << grid->Cells(0, r) + QStringLiteral(" -> ") + grid->Cells(3, r);
                        if (grid->Cells(0, r) == QStringLiteral("Identificación"))
                            grid->SetCells(1, r, codigo);
                    }
                    qobject_cast<TSpeedButton*>(q.FindComponent(QStringLiteral("SpdBttnAceptar")))->Click();
                    return mrNone;
                },
                QStringLiteral("TZQBE"));
            // The click returns once the query form has closed, so the lines after it read the
            // filtered rows.
            c.ZSDBQbe1->Button()->click();
            hallados = c.CdsTmp->RecordCount();
            contrato = c.CdsTmp->FieldByName(QStringLiteral("NRO_CONT"))->AsString().trimmed();
            return mrCancel;
        },
        QStringLiteral("TCaptura"));
    FForm->DBGrid1->SetSelectedIndex(0);
    FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    EXPECT_EQ(filasQbe, (QStringList{"Identificación -> BE.COD_EMPL", "Apellido -> BE.APE_EMPL",
                                     "Nombre -> BE.NOM_EMPL", "Contrato -> NC.NRO_CONT"}));
    EXPECT_GE(hallados, 1);
    EXPECT_EQ(contrato, empleado[1].toString().trimmed());
    // No answer is left over, which proves that both the picker and its query form were opened.
    EXPECT_EQ(driver.Pending(), 0);
}

TEST_F(FrmPelmarFormTest, PicturesOfTheLogoAndTheDateFilterAndTheNotesButtonsHint) {
    ASSERT_TRUE(FForm);
    // The logo of the top band is drawn: not one colour all over.
    QApplication::processEvents();
    const QImage logo = FForm->ImgTesmar->Widget()->grab().toImage();
    ASSERT_FALSE(logo.isNull());
    QSet<QRgb> colores;
    // Every second pixel in each direction is enough, a quarter of the picture. A flat area gives
    // one colour, and a plain frame around it a second, so more than two are asked for.
    for (int y = 0; y < logo.height(); y += 2)
        for (int x = 0; x < logo.width(); x += 2)
            colores.insert(logo.pixel(x, y));
    EXPECT_GT(colores.size(), 2);

    // The date filter's apply button shows its picture once the filter is opened.
    FForm->SpFiltroFecha->Button()->click();
    EXPECT_FALSE(FForm->SpFecFiltr->Glyph()->Empty());

    // The hint line follows the mouse over the record's notes button.
    QEvent entra(QEvent::Enter);
    QCoreApplication::sendEvent(FForm->ZNotas->Widget(), &entra);
    // An empty hint would make the next comparison pass against an empty caption.
    ASSERT_FALSE(FForm->ZNotas->Hint().isEmpty());
    EXPECT_EQ(FForm->PD->Caption(), FForm->ZNotas->Hint());
    QEvent sale(QEvent::Leave);
    QCoreApplication::sendEvent(FForm->ZNotas->Widget(), &sale);
    // When the mouse leaves, the line must go back to the master form's standing text rather than
    // keep the hint or turn blank.
    EXPECT_EQ(FForm->PD->Caption(), TfrmFormaMaestro::kTextoAyuda);
}

} // namespace
