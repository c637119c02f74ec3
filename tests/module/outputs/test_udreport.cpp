// User-defined reports: the builder lays the chosen columns out, stores the definition in GN_DREPO
// on the demo database and runs it again from there; the edit and delete forms change the rows;
// the report dataset runs its own SQL through the server.

#include "module/controls/ZsLsCod.h"
#include "module/data/DataTestFixture.h"
#include "module/dialogs/ScreenShots.h"
#include "module/outputs/MontoEscrito.h"
#include "module/outputs/UDReport.h"
#include "module/outputs/UEditarDRepo.h"
#include "module/outputs/UEliminarDRepo.h"
#include "module/outputs/UNvFrxDBComponents.h"
#include "platform/db/FieldFactory.h"
#include "platform/db/TClientDataSet.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDesignerForm.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxMasterData.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxPageRenderer.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using data_test::DataTest;
using enum TFieldType;

// Turns a raised Exception into its message so that a test can compare it like any other value.
// When the action finishes normally the marker text comes back, which makes a comparison with an
// expected message fail readably.
QString Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// Lets a test check what a PDF shows: the last argument "-" sends the text to standard output, and
// -layout keeps the columns side by side. Without the tool the marker text is returned, so the
// caller's search fails and prints the reason.
QString PdfText(const QString& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QStringLiteral("<pdftotext missing>");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// What a poppler tool prints about a file.
QString Poppler(const QString& program, const QStringList& args) {
    const QString tool = QStandardPaths::findExecutable(program);
    // The marker carries the name of the program, so the failing expectation that prints this text
    // tells which tool has to be installed.
    if (tool.isEmpty()) return QStringLiteral("<%1 missing>").arg(program);
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A plain click on the designer's list row that starts with `name`.
void ElegirEnLista(TfrxDesignerForm& designer, const QString& name) {
    // Rows are trimmed before the comparison, so indentation does not matter, and the first row
    // with the prefix wins: "MasterData1" would also accept a row "MasterData10" standing before
    // it.
    const QStringList rows = designer.LbxObjetos->ItemList();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].trimmed().startsWith(name)) {
            // The old selection goes first because marking a row adds to it. The result is a
            // single selected row, as a click without modifier keys leaves it, and Click then
            // tells the form about the choice.
            designer.LbxObjetos->ClearSelection();
            designer.LbxObjetos->SetItemIndex(i);
            designer.LbxObjetos->SetSelected(i, true);
            designer.LbxObjetos->Click();
            return;
        }
    // This failure does not stop the caller, so a modal action that looked for the row still runs
    // to its end and closes its window.
    ADD_FAILURE() << "no row " << name.toStdString();
}

/// Chooses the entry of a combo box as a user does.
void ElegirEn(TComboBox* combo, const QString& item) {
    // The whole text of the entry must match here, unlike the prefix search in the designer's
    // list. The failure message lists the entries that were offered.
    const int i = combo->ItemList().indexOf(item);
    if (i < 0) ADD_FAILURE() << "no entry " << item.toStdString() << " in " << combo->ItemList().join('|').toStdString();
    combo->Select(i);
}

// One column for Tabla: the field name exactly as the dataset gets it, spaces and case included,
// its type, and the label the user would see.
struct Col {
    QString name;
    TFieldType type;
    QString label;
};

/// An in-memory dataset with persistent fields for `cols` holding `rows`.
TClientDataSet* Tabla(TComponent* owner, const QList<Col>& cols, const QList<QVariantList>& rows) {
    // The counter outlives the call, so datasets made for the same owner get different component
    // names: QryPrueba1, QryPrueba2 and so on.
    static int serie = 0;
    auto* ds = new TClientDataSet(owner);
    ds->SetName(QStringLiteral("QryPrueba%1").arg(++serie));
    for (const Col& c : cols) {
        // Text fields need a length, 40 here; for the other types 0 means that the type itself
        // fixes the size, and SetSize is skipped below.
        const int size = c.type == ftString ? 40 : 0;
        ds->FieldDefs().Add(c.name, c.type, size);
        // The field objects are made by hand before the dataset is created, so labels are in place
        // when it opens and a test can still hide a field afterwards. They belong to the owner,
        // not to the dataset.
        TField* f = CreateFieldOfType(c.type, owner);
        f->SetFieldName(c.name);
        if (size) f->SetSize(size);
        f->SetDisplayLabel(c.label);
        f->SetDataSet(ds);
    }
    ds->CreateDataSet();
    for (const QVariantList& row : rows)
        ds->AppendRecord(row);
    // Appending leaves the cursor on the last row; callers get the dataset standing on the first.
    ds->First();
    return ds;
}

/// `n` text columns "cam_01".. labelled "Campo 1".., with two rows.
TClientDataSet* Columnas(TComponent* owner, int n) {
    QList<Col> cols;
    QVariantList a, b;
    for (int i = 1; i <= n; ++i) {
        // The number is padded to two digits in the name but not in the label: i = 3 gives
        // "cam_03", "Campo 3" and the cells "a3" and "b3". The layout test expects the field as
        // CAM_03, so the lower case matters.
        cols.append({QStringLiteral("cam_%1").arg(i, 2, 10, QLatin1Char('0')), ftString,
                     QStringLiteral("Campo %1").arg(i)});
        a.append(QStringLiteral("a%1").arg(i));
        b.append(QStringLiteral("b%1").arg(i));
    }
    return Tabla(owner, cols, {a, b});
}

// The title handed to the forms. It comes back in their captions after "Tesmar - ", in the report
// title after "Reporte Dinámico ", and as the caption of the questions they ask.
const QString kTitulo = QStringLiteral("Ubicación Física");

// Shared ground for the report tests. The forms work through one connection while the helpers read
// and write GN_DREPO through another, so an expectation on Guardados sees what really reached the
// table and not what a form still holds locally. Modal windows and questions are answered by the
// driver, whose answers have to be queued before the call that opens them.
class UDReportTest : public DataTest {
protected:
    // The base fixture prepares itself first, since Connect is taken from it.
    void SetUp() override {
        DataTest::SetUp();
        connection = Connect();
    }

    /// The builder as the master form prepares it.
    TFrmUDRepor* Constructor(TDataSet* ds, bool audit = false, const QString& user = QStringLiteral("ADMIN"),
                             short company = 1) {
        auto* form = CreateForm<TFrmUDRepor>(&FOwner);
        // The form learns its connection, company, program and user before the fields are loaded,
        // because the audit flag given here decides which fields CargarCampos offers. The caller
        // frees the form.
        form->IniciarReporteDinamico(connection, company, QStringLiteral("ZPelmar"), user,
                                     QStringLiteral("FrmPelmar"), kTitulo, audit, ds);
        form->CargarCampos(ds);
        return form;
    }

    // The position is looked up again for each code, because a chosen field leaves the available
    // list and the ones behind it move up. The codes end up in the order given, which becomes the
    // order of the columns.
    static void Elegir(TFrmUDRepor* form, const QStringList& codigos) {
        for (const QString& codigo : codigos)
            form->SeleccionarCampo(form->ZLCDisp->Codigos()->IndexOf(codigo));
    }

    /// Runs the builder modally like a user: columns, "&Generar", "&Guardar" and yes.
    void CrearReporte(TDataSet* ds, const QStringList& codigos, const QString& nombre = QString()) {
        TFrmUDRepor* form = Constructor(ds);
        // The steps are queued here and run once ShowModal opens the builder. Generating must come
        // before saving, as the save button stays disabled until a layout exists; the exit button
        // then ends the modal loop.
        driver.AnswerModal(
            [&](TCustomForm&) {
                Elegir(form, codigos);
                // With no name given, the one the form proposed on showing stays, for example
                // "Reporte Dinámico 1" for a program without stored reports.
                if (!nombre.isEmpty()) form->EdtNomRepo->SetText(nombre);
                form->BtnGenerar->Click();
                form->BtnGuardar->Click();
                form->BtnSalir->Click();
                // The exit button has already closed the form, so the action adds no result of its
                // own.
                return mrNone;
            },
            "TFrmUDRepor");
        // Answers the question that the save button asks. It is queued before ShowModal because
        // that call returns only after the whole visit is over.
        driver.AnswerMessage(IDYES);
        form->ShowModal();
        EXPECT_TRUE(form->gBoCreoReporte);
        form->Free();
    }

    // Opens a query on the second connection, which is made at the first use and then kept for the
    // rest of the test. The dataset is owned by FOwner, but callers that need it briefly delete it
    // themselves.
    SClientDataSet* Lector(const QString& sql) {
        if (!reader) reader = Connect();
        auto* cds = new SClientDataSet(&FOwner);
        cds->SetRemoteServer(reader);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetCommandText(sql);
        cds->Open();
        return cds;
    }

    /// The rows of GN_DREPO for the program as a second client reads them now, by number.
    QList<QVariantMap> Guardados() {
        // Reads the table anew at each call and sorts by number, so rows[0] is the report with the
        // lowest number and last() the one with the highest.
        SClientDataSet* cds =
            Lector(QStringLiteral("SELECT * FROM GN_DREPO WHERE FOR_DREP = 'ZPelmar' ORDER BY RMT_DREP"));
        QList<QVariantMap> rows;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            // The values are copied into a map by field name, so the result stays valid after the
            // dataset is deleted below.
            QVariantMap row;
            for (TField* f : cds->Fields())
                row.insert(f->FieldName(), f->Value());
            rows.append(row);
        }
        delete cds;
        return rows;
    }

    /// A stored report row written by another client, as a second user would.
    void Insertar(const QString& programa, int numero, const QString& nombre) {
        // The filter names a program that the tests do not use; the query is there to bring the
        // columns of the table so that a row can be appended.
        SClientDataSet* cds = Lector(QStringLiteral("SELECT * FROM GN_DREPO WHERE FOR_DREP = 'x'"));
        cds->Append();
        cds->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(QStringLiteral("OTRO"));
        cds->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(QDateTime::currentDateTime());
        cds->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
        // REP_PLAN is left unset. The row therefore counts as a report without a definition, which
        // the redesign test uses to see the design button disabled.
        cds->FieldByName(QStringLiteral("FOR_DREP"))->SetAsString(programa);
        cds->FieldByName(QStringLiteral("RMT_DREP"))->SetAsInteger(numero);
        cds->FieldByName(QStringLiteral("NOM_DREP"))->SetAsString(nombre);
        cds->FieldByName(QStringLiteral("RUT_DREP"))
            ->SetAsString(QStringLiteral("PLANTILLA DINAMICA FASTREPORTS"));
        cds->Post();
        delete cds;
    }

    /// The company row's name as the report header shows it.
    QString NombreEmpresa() {
        // Trimmed, because the text is compared with what the report header prints and padding
        // from the column would spoil the match.
        SClientDataSet* cds = Lector(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"));
        const QString nombre = cds->FieldByName(QStringLiteral("NOM_EMPR"))->AsString().trimmed();
        delete cds;
        return nombre;
    }

    // The connection given to the forms and datasets under test.
    SDCOMConnection* connection = nullptr;
    // The second client's connection; it stays null until Lector is first called.
    SDCOMConnection* reader = nullptr;
};

// ---- columns ------------------------------------------------------------------------------------

TEST_F(UDReportTest, OffersVisibleFieldsByUserAndMovesThemInOrder) {
    // Covers the reasons a field is left out. Without the audit option the company code and the
    // ACT_ columns are not offered, while the hidden field and the casilla column stay out in both
    // rounds, the latter although its name is in lower case with spaces around it.
    auto* ds = Tabla(&FOwner,
                     {{"COD_EMPR", ftSmallint, "Empresa"},
                      {" cas_cont ", ftString, "Casilla"},
                      {"NOM_EMPL", ftString, "Nombre"},
                      {"OCU_LTAS", ftString, "Oculto"},
                      {"ACT_USUA", ftString, "Usuario"},
                      {"ACT_HORA", ftDateTime, "Hora"},
                      {"ACT_ESTA", ftString, "Estado"},
                      {"CIU_EMPL", ftString, "Ciudad"}},
                     {});
    // Visibility has to be changed before the builder is made, because the list of available
    // fields is filled while it is being set up.
    ds->FieldByName(QStringLiteral("OCU_LTAS"))->SetVisible(false);
    TFrmUDRepor* form = Constructor(ds);
    EXPECT_EQ(form->Caption(), QStringLiteral("Tesmar - Ubicación Física"));
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(), (QStringList{"NOM_EMPL", "CIU_EMPL"}));
    // Changing the flag does nothing until the fields are loaded again. The reload replaces the
    // list instead of adding to it: six codes come out, not two plus six.
    form->gBoUsuaAudi = true;
    form->CargarCampos(ds);
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(),
              (QStringList{"COD_EMPR", "NOM_EMPL", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "CIU_EMPL"}));
    EXPECT_EQ(form->ZLCDisp->ItemList(),
              (QStringList{"Empresa", "Nombre", "Usuario", "Hora", "Estado", "Ciudad"}));

    // Chosen entries go to the end of the other list in their order; double clicks move one.
    form->ZLCDisp->SetSelected(5, true);
    // The entries are marked as 5 and then 1, yet they arrive in list order: NOM_EMPL from
    // position 1 comes before CIU_EMPL from position 5.
    form->ZLCDisp->SetSelected(1, true);
    form->SpdBttnAsociaUno->Click();
    EXPECT_EQ(form->ZLCSele->Codigos()->ToStringList(), (QStringList{"NOM_EMPL", "CIU_EMPL"}));
    // Four entries are left and COD_EMPR is the first of them, so the double click puts it behind
    // the two already chosen.
    form->ZLCDisp->SetItemIndex(0);
    form->ZLCDisp->OnDblClick(form->ZLCDisp);
    EXPECT_EQ(form->ZLCSele->Codigos()->ToStringList(), (QStringList{"NOM_EMPL", "CIU_EMPL", "COD_EMPR"}));
    // A field sent back does not return to its old place: NOM_EMPL was second at the beginning and
    // now stands last among the available ones.
    form->ZLCSele->SetItemIndex(0);
    form->ZLCSele->OnDblClick(form->ZLCSele);
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(),
              (QStringList{"ACT_USUA", "ACT_HORA", "ACT_ESTA", "NOM_EMPL"}));
    // The four fields still available go behind CIU_EMPL and COD_EMPR in their present order, so
    // NOM_EMPL closes the list.
    form->SpdBttnAsociaTodo->Click();
    EXPECT_EQ(form->ZLCDisp->Count(), 0);
    EXPECT_EQ(form->ZLCSele->Codigos()->ToStringList(),
              (QStringList{"CIU_EMPL", "COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "NOM_EMPL"}));
    // Codes and labels are compared separately because they are two lists that must move together;
    // a label left behind would put the wrong title over a column.
    EXPECT_EQ(form->ZLCSele->ItemList(),
              (QStringList{"Ciudad", "Empresa", "Usuario", "Hora", "Estado", "Nombre"}));
    form->SpdBttnDisponerTodo->Click();
    EXPECT_EQ(form->ZLCSele->Count(), 0);
    EXPECT_EQ(form->ZLCDisp->Codigos()->Count(), 6);
    form->Free();
}

// ---- layout -------------------------------------------------------------------------------------

TEST_F(UDReportTest, LayoutTurnsThePageAboveNineColumnsAndSharesTheWidth) {
    // The cases stand on both sides of the turn: nine columns are still portrait and ten are
    // landscape. One is the smallest layout and thirteen the largest the builder accepts.
    const struct {
        int n;
        TfrxPrinterOrientation orientation;
        double paperWidth;
    } casos[] = {{1, poPortrait, 215.9},
                 {4, poPortrait, 215.9},
                 {9, poPortrait, 215.9},
                 {10, poLandscape, 279.4},
                 {13, poLandscape, 279.4}};
    const QString empresa = NombreEmpresa();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.n);
        auto* ds = Columnas(&FOwner, c.n);
        TFrmUDRepor* form = Constructor(ds);
        // Nothing can be previewed, designed or saved until a layout has been generated.
        EXPECT_FALSE(form->BtnPreview->Enabled());
        EXPECT_FALSE(form->BtnDiseno->Enabled());
        EXPECT_FALSE(form->BtnGuardar->Enabled());
        form->SpdBttnAsociaTodo->Click();
        // The busy cursor shows while the report prepares, and goes afterwards.
        const TCursor antes = Screen->Cursor();
        // Starts with the cursor from before the run. If the report never asked for a value, this
        // would not change and the hourglass check below would fail.
        TCursor visto = antes;
        // The form's own handler is kept and still called from the replacement; without it the
        // report's expressions would lose the values that the form supplies, such as user and
        // program.
        auto previo = form->frxRptDesign->OnGetValue;
        // The replacement looks at the cursor at the moment the report asks for a value, that is,
        // while it is being prepared. It refers to locals of this round, which works because the
        // form is freed before the round ends.
        form->frxRptDesign->OnGetValue = [&](const QString& name, QVariant& value) {
            visto = Screen->Cursor();
            previo(name, value);
        };
        form->BtnGenerar->Click();
        EXPECT_EQ(visto, crHourGlass);
        EXPECT_EQ(Screen->Cursor(), antes);
        EXPECT_TRUE(form->gBoGeneroReporte);
        EXPECT_TRUE(form->BtnPreview->Enabled());
        EXPECT_TRUE(form->BtnGuardar->Enabled());
        EXPECT_TRUE(form->BtnDiseno->Visible());
        EXPECT_TRUE(form->BtnDiseno->Enabled());

        TfrxReport* report = form->frxRptDesign;
        ASSERT_EQ(report->Pages().size(), 1);
        TfrxReportPage* page = report->Pages().first();
        EXPECT_EQ(page->Orientation(), c.orientation);
        EXPECT_DOUBLE_EQ(page->PaperWidth(), c.paperWidth);
        // The usable width is the paper less 20, scaled to the report's units: (215.9 - 20) *
        // 3.77953 is about 740.41 in portrait and (279.4 - 20) * 3.77953 about 980.41 in
        // landscape.
        const double w = (c.paperWidth - 20) * 3.77953;
        auto* datos = qobject_cast<TfrxMasterData*>(report->FindObject(QStringLiteral("MasterData1")));
        auto* titulos = qobject_cast<TfrxHeader*>(report->FindObject(QStringLiteral("Header1")));
        ASSERT_TRUE(datos && titulos);
        EXPECT_NEAR(datos->Width(), w, 1e-9);
        EXPECT_NEAR(titulos->Width(), w, 1e-9);
        EXPECT_TRUE(datos->Stretched());
        EXPECT_EQ(datos->DataSet(), form->frxDBDtsDatos);
        EXPECT_TRUE(titulos->ReprintOnNewPage());

        // Collects the names from both bands. A repeated name would shrink the set below 2 * n,
        // and objects are looked up by name, so the names must differ across the bands too.
        QSet<QString> nombres;
        int memosTitulo = 0, memosDato = 0;
        for (TfrxComponent* o : titulos->Objects()) {
            auto* m = qobject_cast<TfrxMemoView*>(o);
            // Silver memos of the header band are not column titles, so they are left out of the
            // count and of the position checks.
            if (!m || m->Color() == clSilver) continue;
            const int i = memosTitulo++;
            nombres.insert(m->Name());
            EXPECT_EQ(m->Text(), QStringLiteral("Campo %1").arg(i + 1));
            // The columns share the width evenly and without gaps. With four columns a width is
            // about 185.10, so the third one, i = 2, starts at about 370.20.
            EXPECT_NEAR(m->Left(), i * w / c.n, 1e-9);
            EXPECT_NEAR(m->Width(), w / c.n, 1e-9);
            EXPECT_DOUBLE_EQ(m->Height(), 15.12);
            EXPECT_DOUBLE_EQ(m->Top(), 0);
            EXPECT_EQ(m->FontName(), QStringLiteral("Arial"));
            EXPECT_DOUBLE_EQ(m->FontSize(), 8);
            EXPECT_EQ(m->FontStyle() & fsBold, fsBold);
            EXPECT_EQ(m->HAlign(), haCenter);
            EXPECT_EQ(m->VAlign(), vaCenter);
            EXPECT_EQ(m->StretchMode(), smMaxHeight);
        }
        for (TfrxComponent* o : datos->Objects()) {
            auto* m = qobject_cast<TfrxMemoView*>(o);
            ASSERT_NE(m, nullptr);
            const int i = memosDato++;
            nombres.insert(m->Name());
            EXPECT_EQ(m->DataSetName(), QStringLiteral("QryDatos"));
            // The data memo points at the field in upper case although the dataset was built with
            // "cam_01"; the number follows the order in which the columns were chosen.
            EXPECT_EQ(m->DataField(), QStringLiteral("CAM_%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            EXPECT_NEAR(m->Left(), i * w / c.n, 1e-9);
            EXPECT_NEAR(m->Width(), w / c.n, 1e-9);
            EXPECT_DOUBLE_EQ(m->Height(), 15.12);
            EXPECT_EQ(m->FontStyle() & fsBold, 0);
            EXPECT_EQ(m->HAlign(), haBlock);
            EXPECT_EQ(m->VAlign(), vaCenter);
            EXPECT_EQ(m->StretchMode(), smMaxHeight);
        }
        EXPECT_EQ(memosTitulo, c.n);
        EXPECT_EQ(memosDato, c.n);
        EXPECT_EQ(nombres.size(), 2 * c.n);
        // Nothing inside a band may pass its right edge. The last column ends exactly at w, so a
        // small tolerance absorbs the rounding of the sums.
        for (TfrxComponent* o : report->Pages().first()->Objects())
            for (TfrxComponent* inner : o->Objects())
                EXPECT_LE(inner->Left() + inner->Width(), w + 1e-6) << inner->Name().toStdString();

        // Prepared at once: one landscape or portrait page with both rows.
        ASSERT_EQ(report->PreparedPages().Count(), 1);
        EXPECT_EQ(report->PreparedPages().Page(0).Orientation, c.orientation);
        const QStringList texts = report->PreparedPages().Texts(0);
        for (int i = 1; i <= c.n; ++i) {
            EXPECT_TRUE(texts.contains(QStringLiteral("Campo %1").arg(i)));
            EXPECT_TRUE(texts.contains(QStringLiteral("a%1").arg(i)));
            EXPECT_TRUE(texts.contains(QStringLiteral("b%1").arg(i)));
        }
        // The expected name was read through the second connection, so this also shows that the
        // form loaded its company row.
        EXPECT_TRUE(texts.contains(empresa)) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Reporte Dinámico Ubicación Física")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Usuario: ADMIN")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Tesmar: ZPelmar")));
        form->Free();
    }
}

// Runs the designer twice on a generated layout: an accepted change must reach the prepared pages,
// and a cancelled one must leave them as the accepted round made them.
TEST_F(UDReportTest, DesignRefinesTheGeneratedLayoutAndPreparesItAgain) {
    auto* ds = Columnas(&FOwner, 3);
    TFrmUDRepor* form = Constructor(ds);
    form->SpdBttnAsociaTodo->Click();
    form->BtnGenerar->Click();
    TfrxReport* report = form->frxRptDesign;
    QString nombre;
    // The title is found once by its text and remembered by its object name, since the first
    // design changes the text and a second search for "Campo 1" would find nothing.
    for (TfrxComponent* o : report->Pages().first()->FindBand<TfrxHeader>()->Objects())
        if (auto* m = qobject_cast<TfrxMemoView*>(o); m && m->Text() == QStringLiteral("Campo 1"))
            nombre = m->Name();
    ASSERT_FALSE(nombre.isEmpty());
    // One visit to the designer: it selects the title, writes the new text and closes with the
    // wanted result. The answer is queued before the click because the click returns only when the
    // designer has closed.
    auto editar = [&](const QString& texto, int resultado) {
        driver.AnswerModal(
            [&, texto, resultado](TCustomForm& f) {
                auto& designer = static_cast<TfrxDesignerForm&>(f);
                EXPECT_EQ(designer.Report(), report);
                designer.Select(report->FindObject(nombre));
                designer.MemTexto->SetLineList({texto});
                // The picture is taken in the accepted round alone, so the cancelled one does not
                // overwrite it.
                if (resultado == mrOk)
                    dialogs_test::SaveScreen(designer.Widget(), QStringLiteral("udreport-designer"));
                return resultado;
            },
            "TfrxDesignerForm");
        form->BtnDiseno->Click();
    };
    editar(QStringLiteral("Columna Rediseñada"), mrOk);
    // The texts are taken again after each visit, since the list holds what was prepared at the
    // moment it was read.
    QStringList texts = report->PreparedPages().Texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Columna Rediseñada")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Campo 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("a1"))) << "the data rows come back after the design";
    // Cancelled: the layout and its prepared pages stay as they were.
    editar(QStringLiteral("Descartado"), mrCancel);
    texts = report->PreparedPages().Texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Columna Rediseñada")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Descartado")));
    EXPECT_TRUE(form->BtnGuardar->Enabled());
    form->Free();
}

// Both limits are checked before anything is laid out: the click raises, and the form must look as
// if it had never been pressed.
TEST_F(UDReportTest, LayoutRefusesNoColumnAndMoreThanThirteen) {
    const struct {
        int n;
        const char* mensaje;
    } casos[] = {
        {0, "No Ha Seleccionado ningún Campo."},
        {14, "Para un correcto diseño automático del reporte, solo se permite seleccionar un máximo de 13 "
             "campos. "
             "Durante el diseño del mismo podrá modificar la presentación y cantidad de campos."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.n);
        TFrmUDRepor* form = Constructor(Columnas(&FOwner, 14));
        // Position 0 serves each time because the field just chosen leaves the list. Fourteen
        // columns are on offer, so the last case can go one beyond the limit of thirteen.
        for (int i = 0; i < c.n; ++i)
            form->SeleccionarCampo(0);
        EXPECT_EQ(Raised([&] { form->BtnGenerar->Click(); }), QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(form->gBoGeneroReporte);
        EXPECT_FALSE(form->BtnPreview->Enabled());
        EXPECT_FALSE(form->BtnGuardar->Enabled());
        EXPECT_EQ(form->frxRptDesign->PreparedPages().Count(), 0);
        form->Free();
    }
}

TEST_F(UDReportTest, ReportFunctionWritesAmountsInWords) {
    TFrmUDRepor* form = Constructor(Columnas(&FOwner, 1));
    // Both reports of the form need the function. It is looked up in lower case and called in
    // upper case, so the engine must ignore the case of the name.
    for (TfrxReport* report : {form->frxRptInicial, form->frxRptDesign}) {
        const TfrxFunction* f = report->FindFunction(QStringLiteral("valorescrito"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Category, QStringLiteral("Funciones Tesmar"));
        EXPECT_EQ(f->Description, QStringLiteral("Convierte un valor numérico a Letras"));
        // The expected text comes from MontoEnLetras itself, so the check holds whatever currency
        // words are loaded at this moment.
        EXPECT_EQ(report->Calc(QStringLiteral("VALORESCRITO(1250.5)")).toString(), MontoEnLetras(1250.5L));
    }
    // Category and name are joined in the order of the list, so the comparison covers grouping and
    // order too. The space before the category belongs to the name.
    const QStringList variables = [&] {
        QStringList names;
        for (const TfrxVariable& v : form->frxRptInicial->Variables().Items())
            names.append(v.Category + "/" + v.Name);
        return names;
    }();
    EXPECT_EQ(variables,
              (QStringList{" Globales/gStCodUsua", " Globales/gStDateFormat", " Globales/gStNomProg",
                           " Reporte/gSmCodEmpr", " Reporte/gStTitulo", " Reporte/gStDefinicion"}));
    form->Free();
}

// ---- storing and running ------------------------------------------------------------------------

TEST_F(UDReportTest, StoredReportRunsWithTheCurrentRowsAndExportsToPdf) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    // At least two rows are needed: the report is stored while the dataset holds several and run
    // when it holds one, which would otherwise prove nothing.
    ASSERT_GE(ds->RecordCount(), 2);
    CrearReporte(ds, {"DIR_UBIC", "RMT_UBIF"});
    QList<QVariantMap> rows = Guardados();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["RMT_DREP"].toInt(), 1);
    // The builder was left with its proposed name, and the program had no reports, so both the
    // number and the name end in 1.
    EXPECT_EQ(rows[0]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 1"));
    EXPECT_EQ(rows[0]["RUT_DREP"].toString(), QStringLiteral("PLANTILLA DINAMICA FASTREPORTS"));
    EXPECT_EQ(rows[0]["ACT_ESTA"].toString(), QStringLiteral("A"));
    EXPECT_EQ(rows[0]["ACT_USUA"].toString().trimmed(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(rows[0]["ACT_HORA"].toDateTime().isValid());
    // The definition is the engine's own: it loads into a bare report.
    const QByteArray plan = rows[0]["REP_PLAN"].toByteArray();
    ASSERT_FALSE(plan.isEmpty());
    {
        TfrxReport copia;
        // QBuffer works on a byte array that it can change, so it gets a copy and the stored bytes
        // stay constant.
        QByteArray bytes = plan;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        copia.LoadFromStream(in);
        // Two columns were chosen, so the loaded copy must hold a second data memo.
        EXPECT_NE(copia.FindObject(QStringLiteral("MemDato2")), nullptr);
        EXPECT_TRUE(copia.DataSetNames().contains(QStringLiteral("QryDatos")));
    }

    // The master dataset now holds one location; another user of the program runs the report.
    ds->Close();
    ds->SetCommandText(
        QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP FROM SO_UBIFI WHERE COD_EMPR = 1 "
                       "AND RMT_UBIF = (SELECT MAX(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1)"));
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 1);
    const QString direccion = ds->FieldByName(QStringLiteral("DIR_UBIC"))->AsString().trimmed();
    const QString numero = ds->FieldByName(QStringLiteral("RMT_UBIF"))->AsString();
    QTemporaryDir dir;
    // The report was stored by ADMIN and is run by OTRO. The footer must name the one who runs it,
    // so the user cannot be part of the stored definition.
    TFrmUDRepor* form = Constructor(ds, false, QStringLiteral("OTRO"));
    // Three answers are queued for one call: the preview window, the file name that its PDF button
    // asks for, and the message that confirms the file. The last two are used up while the
    // preview's action is still running.
    driver
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& preview = static_cast<TfrxPreviewForm&>(f);
                EXPECT_EQ(preview.PageCount(), 1);
                preview.BtnPDF->Click();
                preview.BtnCerrar->Click();
                return mrNone;
            },
            "TfrxPreviewForm")
        .AnswerFile(dir.filePath("reporte.pdf"))
        .AnswerMessage();
    // Returns when the preview has been closed, so the PDF is complete by the next line.
    form->AbrirReporteDinamico(1);
    EXPECT_EQ(driver.Messages().last(), "Archivo guardado en " + dir.filePath("reporte.pdf"));
    const QString text = PdfText(dir.filePath("reporte.pdf"));
    for (const QString& esperado :
         {NombreEmpresa(), QStringLiteral("Reporte Dinámico Ubicación Física"), direccion, numero,
          QStringLiteral("Usuario: OTRO"), QStringLiteral("Tesmar: ZPelmar"), QStringLiteral("Página: 1"),
          QStringLiteral("Tesmar by Corvel")})
        EXPECT_TRUE(text.contains(esperado)) << esperado.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(form->frxRptDesign->PreparedPages().Count(), 1);

    // No stored report of that number: nothing is shown (the driver would refuse a window).
    form->AbrirReporteDinamico(2);
    form->Free();
}

// Follows one report through its whole life: designed with a query, bands and pictures of its own,
// stored, run by another user on a new connection and exported, and at last opened again from the
// edit form.
TEST_F(UDReportTest, ADesignWithItsOwnQueryIsStoredAndRunsAgainInANewSession) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    QStringList direcciones, numeros;
    // The expected lines are read through the second connection with the condition and order that
    // the report's query will use.
    SClientDataSet* sitios =
        Lector(QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"));
    for (sitios->First(); !sitios->Eof(); sitios->Next()) {
        direcciones.append(sitios->FieldByName(QStringLiteral("DIR_UBIC"))->AsString().trimmed());
        // Must match the memo text typed into the designer below, with the number in place of the
        // bracketed expression.
        numeros.append(QStringLiteral("Sitio N.° ") + sitios->FieldByName(QStringLiteral("RMT_UBIF"))->AsString());
    }
    delete sitios;
    ASSERT_GE(direcciones.size(), 2);
    QTemporaryDir dir;
    // A stamp of a size of its own, to be told apart from the company's logo in the PDF.
    QImage sello(37, 23, QImage::Format_RGB32);
    sello.fill(QColor(20, 120, 40));
    ASSERT_TRUE(sello.save(dir.filePath("sello.png")));

    TFrmUDRepor* form = Constructor(ds);
    // The answers serve nested windows. The builder's action opens the designer, the designer's
    // action asks for a picture file and a color, and after the return to the builder the save
    // button asks its question.
    driver
        .AnswerModal(
            [&](TCustomForm&) {
                Elegir(form, {"DIR_UBIC"});
                // Generating makes the design button available, and the design has to be finished
                // before the save, or the stored definition would lack the query and the new
                // bands.
                form->BtnGenerar->Click();
                form->BtnDiseno->Click();
                form->BtnGuardar->Click();
                form->BtnSalir->Click();
                return mrNone;
            },
            "TFrmUDRepor")
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& d = static_cast<TfrxDesignerForm&>(f);
                // A query of the report's own, with a parameter the report answers.
                d.BtnNuevaConsulta->Click();
                // The new query is what the designer is editing now, so the name, SQL and
                // parameters below go to it. The name is the one that the bands and expressions
                // use later.
                d.EdtNombreDatos->SetText(QStringLiteral("Sitios"));
                d.MemSQL->SetLineList({QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI"),
                                       QStringLiteral("WHERE COD_EMPR = :PSM_COD_EMPR ORDER BY RMT_UBIF")});
                // A line reads parameter=expression. The left side must match the :PSM_COD_EMPR of
                // the SQL; the right side is a report variable that gives the company when the
                // query runs.
                d.MemParametros->SetLineList({QStringLiteral("PSM_COD_EMPR=gSmCodEmpr")});
                dialogs_test::SaveScreen(d.Widget(), QStringLiteral("udreport-designer-sql"));
                // Its band below the generated one, a field of it and a text with an expression.
                ElegirEnLista(d, QStringLiteral("MasterData1"));
                // The kind of band is chosen first and then the button adds it; the data combo
                // that follows ties the band to the query, so it prints one row for each site.
                ElegirEn(d.CmbBanda, QStringLiteral("Datos maestros"));
                d.BtnNuevaBanda->Click();
                ElegirEn(d.CmbDatos, QStringLiteral("Sitios"));
                d.BtnNuevoTexto->Click();
                ElegirEn(d.CmbCampo, QStringLiteral("Sitios.DIR_UBIC"));
                d.EdtIzquierda->SetText(QStringLiteral("120"));
                d.EdtAncho->SetText(QStringLiteral("400"));
                d.BtnNuevoTexto->Click();
                // Text outside the brackets is printed as it stands and the expression inside is
                // replaced by the value of the row.
                d.MemTexto->SetLineList({QStringLiteral("Sitio N.° [Sitios.\"RMT_UBIF\"]")});
                // A summary with a count, a stamp from a file and a filled rectangle.
                ElegirEn(d.CmbBanda, QStringLiteral("Resumen"));
                d.BtnNuevaBanda->Click();
                d.EdtAlto->SetText(QStringLiteral("40"));
                d.BtnNuevoTexto->Click();
                // MasterData2 is the band added above. Its count is the number of sites, which the
                // PDF check compares with the rows read at the start.
                d.MemTexto->SetLineList({QStringLiteral("Total de sitios: [COUNT(MasterData2)]")});
                d.EdtAncho->SetText(QStringLiteral("200"));
                d.BtnNuevaImagen->Click();
                d.BtnCargarImagen->Click();
                d.EdtIzquierda->SetText(QStringLiteral("240"));
                // Width and height are those of the stamp's own pixels, 37 by 23.
                d.EdtAncho->SetText(QStringLiteral("37"));
                d.EdtAlto->SetText(QStringLiteral("23"));
                d.BtnNuevoRectangulo->Click();
                d.EdtIzquierda->SetText(QStringLiteral("300"));
                // Opens the color choice, which the queued clYellow answers.
                d.BtnColorFondo->Click();
                // The company's logo again, from its blob field.
                d.BtnNuevaImagen->Click();
                // This picture takes its content from a field of the company row instead of a
                // file, which is why the PDF must show the logo once more than it has pages.
                ElegirEn(d.CmbCampo, QStringLiteral("QryGnEmpre.BMP_REPO"));
                d.EdtIzquierda->SetText(QStringLiteral("420"));
                // The page turns.
                ElegirEnLista(d, QStringLiteral("Página"));
                ElegirEn(d.CmbOrientacion, QStringLiteral("Horizontal"));
                dialogs_test::SaveScreen(d.Widget(), QStringLiteral("udreport-designer-query"));
                // The button closes the designer, so the action returns mrNone; the builder's
                // action then goes on to the save button.
                d.BtnAceptar->Click();
                return mrNone;
            },
            "TfrxDesignerForm")
        .AnswerFile(dir.filePath("sello.png"))
        .AnswerColor(clYellow)
        .AnswerMessage(IDYES);
    form->ShowModal();
    EXPECT_TRUE(form->gBoCreoReporte);
    form->Free();

    // The stored definition holds the query whole.
    const QList<QVariantMap> rows = Guardados();
    // Stops here if the report was not stored, since the following checks read rows[0].
    ASSERT_EQ(rows.size(), 1);
    {
        QByteArray plan = rows[0]["REP_PLAN"].toByteArray();
        QBuffer in(&plan);
        in.open(QIODevice::ReadOnly);
        TfrxReport leido;
        leido.LoadFromStream(in);
        auto* query = qobject_cast<TNvFrxDataSet*>(leido.FindDataSet(QStringLiteral("Sitios")));
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->SQLLines().size(), 2);
        ASSERT_EQ(query->Params().size(), 1);
        EXPECT_EQ(query->Params()[0].Expression, QStringLiteral("gSmCodEmpr"));
        // The designer's line gave no type, only a name and an expression, so the type was worked
        // out before the definition was stored.
        EXPECT_EQ(query->Params()[0].DataType, ftSmallint);
    }

    // Another session of another user runs it from the menu and exports it.
    SDCOMConnection* otra = Connect();
    auto* corrida = CreateForm<TFrmUDRepor>(&FOwner);
    // The form is prepared without CargarCampos: running a stored report does not need the lists
    // of columns. The new connection shows that the query uses the form that runs it and not the
    // one that designed it.
    corrida->IniciarReporteDinamico(otra, 1, QStringLiteral("ZPelmar"), QStringLiteral("OTRO"),
                                    QStringLiteral("FrmPelmar"), kTitulo, false, ds);
    driver
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& preview = static_cast<TfrxPreviewForm&>(f);
                preview.BtnPDF->Click();
                preview.BtnCerrar->Click();
                return mrNone;
            },
            "TfrxPreviewForm")
        .AnswerFile(dir.filePath("disenado.pdf"))
        .AnswerMessage();
    corrida->AbrirReporteDinamico(1);
    corrida->Free();
    const QString pdf = dir.filePath("disenado.pdf");
    const QString text = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Each site must appear with its address and its numbered line, beside the count of the
    // summary and the user who ran the report.
    for (const QString& esperado :
         direcciones + numeros +
             QStringList{QStringLiteral("Total de sitios: %1").arg(direcciones.size()), QStringLiteral("Usuario: OTRO")})
        EXPECT_TRUE(text.contains(esperado)) << esperado.toStdString() << "\n" << text.toStdString();
    // The stamp once; the logo on every page's header and once more in the summary.
    const QStringList imagenes = Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n');
    // In the list of pdfimages the fourth and fifth columns are width and height. After the runs
    // of spaces are reduced, a line such as "1 0 image 37 23 rgb" gives "37 23".
    auto deTamano = [&](const QString& tamano) {
        return std::count_if(imagenes.begin(), imagenes.end(), [&](const QString& line) {
            return line.simplified().section(' ', 3, 4) == tamano;
        });
    };
    const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression paginas(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a match the captured text is empty and turns into 0, so the page count check below
    // fails instead of passing by chance.
    const int hojas = paginas.match(info).captured(1).toInt();
    EXPECT_GE(hojas, 2);
    // The sizes tell the pictures apart. With two pages the logo is listed three times, two
    // headers and the summary, while the stamp is listed once.
    EXPECT_EQ(deTamano(QStringLiteral("37 23")), 1) << imagenes.join('\n').toStdString();
    EXPECT_EQ(deTamano(QStringLiteral("120 60")), hojas + 1) << imagenes.join('\n').toStdString();
    static const QRegularExpression tamano(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
    // The two numbers are width and height in the units pdfinfo prints; a wider page shows that
    // the orientation set in the designer was stored and used.
    const auto medida = tamano.match(info);
    ASSERT_TRUE(medida.hasMatch()) << info.toStdString();
    EXPECT_GT(medida.captured(1).toDouble(), medida.captured(2).toDouble()) << "landscape";

    // Redesigned from the edit form, the query is there and its preview reads the server.
    auto* editar = CreateForm<TFrmEditarDRepo>(&FOwner);
    QStringList vistos;
    // Three windows are nested: the edit form opens the designer, and the designer opens a
    // preview. The designer ends in a cancel, so the edit form has no change to ask about and no
    // question is queued.
    driver
        .AnswerModal(
            [&](TCustomForm&) {
                editar->BtnDiseno->Click();
                editar->BtnCancelar->Click();
                return mrNone;
            },
            "TFrmEditarDRepo")
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& d = static_cast<TfrxDesignerForm&>(f);
                ElegirEnLista(d, QStringLiteral("Datos: Sitios"));
                EXPECT_EQ(d.MemSQL->LineList().size(), 2);
                EXPECT_EQ(d.MemParametros->LineList(), QStringList{QStringLiteral("PSM_COD_EMPR=gSmCodEmpr")});
                EXPECT_EQ(d.MemCampos->LineList(), (QStringList{QStringLiteral("RMT_UBIF"), QStringLiteral("DIR_UBIC")}));
                // The preview is opened before the SQL is replaced below, so it prints the stored
                // query.
                d.BtnVistaPrevia->Click();
                // Changed, then cancelled: the definition is the stored one to the byte.
                d.MemSQL->SetLineList({QStringLiteral("SELECT 1 AS UNO")});
                d.BtnNuevaConsulta->Click();
                return mrCancel;
            },
            "TfrxDesignerForm")
        .AnswerModal(
            [&](TCustomForm& f) {
                // The pages are read while the preview is open, and the texts are copied for the
                // check after the windows are gone.
                const TfrxPreparedPages& pages = static_cast<TfrxPreviewForm&>(f).Report()->PreparedPages();
                for (int i = 0; i < pages.Count(); ++i)
                    vistos += pages.Texts(i);
                return mrCancel;
            },
            "TfrxPreviewForm");
    EXPECT_FALSE(editar->EditarReporteDinamico(otra, ds, 1, QStringLiteral("ZPelmar"), QStringLiteral("OTRO"),
                                               QStringLiteral("FrmPelmar"), kTitulo));
    // Compares the bytes of the definition with those of the table, which shows that the cancel
    // took back both the changed SQL and the added query.
    EXPECT_EQ(editar->frxRptDiseno->Definition(), rows[0]["REP_PLAN"].toByteArray());
    editar->Free();
    // The number of the last site can come only from the report's own query reaching its end on
    // the server.
    EXPECT_TRUE(vistos.contains(numeros.last())) << vistos.join('|').toStdString();
}

// A detail band whose query takes a field of the master row as parameter must be filled again for
// each master row, with the detail lines following their own master.
TEST_F(UDReportTest, ADetailQueryRunsAgainForEachRowOfItsMaster) {
    auto* ds = new SClientDataSet(&FOwner);
    ds->SetName(QStringLiteral("QryConEmpleados"));
    ds->SetRemoteServer(connection);
    ds->SetProviderName(QStringLiteral("DtsPTemporal"));
    // Restricted to locations that have contracts, so each master row has at least one detail line
    // and matches the expected list built below.
    ds->SetCommandText(QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF IN "
                                      "(SELECT RMT_UBIF FROM SO_UBIEM WHERE COD_EMPR = 1) ORDER BY RMT_UBIF"));
    ds->Open();
    // With a single master row a query that ran just once would pass unnoticed.
    ASSERT_GE(ds->RecordCount(), 2);
    // What each location should list: its number, then its contracts.
    QStringList esperado;
    SClientDataSet* contratos =
        Lector(QStringLiteral("SELECT RMT_UBIF, NRO_CONT FROM SO_UBIEM WHERE COD_EMPR = 1 ORDER BY RMT_UBIF, NRO_CONT"));
    for (contratos->First(); !contratos->Eof(); contratos->Next()) {
        const QString numero = contratos->FieldByName(QStringLiteral("RMT_UBIF"))->AsString();
        // The rows come sorted by location, so the number is added when the first contract of a
        // location is met and skipped for the rest. The prefix on the contract lines keeps them
        // from being taken for a location number.
        if (!esperado.contains(numero)) esperado.append(numero);
        esperado.append(QStringLiteral("Contrato ") + contratos->FieldByName(QStringLiteral("NRO_CONT"))->AsString().trimmed());
    }
    delete contratos;

    TFrmUDRepor* form = Constructor(ds);
    Elegir(form, {"RMT_UBIF"});
    form->BtnGenerar->Click();
    QStringList vistos;
    driver
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& d = static_cast<TfrxDesignerForm&>(f);
                d.BtnNuevaConsulta->Click();
                d.EdtNombreDatos->SetText(QStringLiteral("Contratos"));
                d.MemSQL->SetLineList({QStringLiteral("SELECT NRO_CONT FROM SO_UBIEM WHERE COD_EMPR = 1"),
                                       QStringLiteral("AND RMT_UBIF = :PIN_RMT_UBIF ORDER BY NRO_CONT")});
                // The expression names a field of the master dataset, so its value changes as the
                // master moves on, and the query has to run again with it.
                d.MemParametros->SetLineList({QStringLiteral("PIN_RMT_UBIF=QryDatos.\"RMT_UBIF\"")});
                ElegirEnLista(d, QStringLiteral("MasterData1"));
                // The band is added as a detail with MasterData1 selected in the list, which
                // places it under that master.
                ElegirEn(d.CmbBanda, QStringLiteral("Datos de detalle"));
                d.BtnNuevaBanda->Click();
                ElegirEn(d.CmbDatos, QStringLiteral("Contratos"));
                d.BtnNuevoTexto->Click();
                d.MemTexto->SetLineList({QStringLiteral("Contrato [Contratos.\"NRO_CONT\"]")});
                d.EdtAncho->SetText(QStringLiteral("300"));
                // Previews from inside the designer, before the design is accepted; the queued
                // preview action fills the list.
                d.BtnVistaPrevia->Click();
                return mrOk;
            },
            "TfrxDesignerForm")
        .AnswerModal(
            [&](TCustomForm& f) {
                const TfrxPreparedPages& pages = static_cast<TfrxPreviewForm&>(f).Report()->PreparedPages();
                // Keeps contract lines and location numbers in printing order and drops the other
                // texts of the page, such as headings. Because the order survives, the comparison
                // below also checks that the contracts stand under their own location.
                for (int i = 0; i < pages.Count(); ++i)
                    for (const QString& t : pages.Texts(i))
                        if (t.startsWith(QStringLiteral("Contrato ")) || esperado.contains(t)) vistos.append(t);
                return mrCancel;
            },
            "TfrxPreviewForm");
    form->BtnDiseno->Click();
    EXPECT_EQ(vistos, esperado);
    form->Free();
}

TEST_F(UDReportTest, ProposedNameAndNumberSkipTheTakenOnes) {
    // The numbers leave a gap on purpose of the check: four reports exist and the highest is 7.
    // The proposed name counts the rows, 4 + 1 = 5, while the number follows the highest, 7 + 1 =
    // 8.
    for (int n : {1, 2, 3, 7})
        Insertar(QStringLiteral("ZPelmar"), n, QStringLiteral("Viejo %1").arg(n));
    // A high number under another program must not influence either result.
    Insertar(QStringLiteral("ZOtro"), 20, QStringLiteral("De otro programa"));
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TFrmUDRepor* form = Constructor(ds);
    // Called directly because the form is not shown here; this is the step that proposes the name.
    form->FormShow(form);
    EXPECT_EQ(form->EdtNomRepo->Text(), QStringLiteral("Reporte Dinámico 5"));
    EXPECT_EQ(form->MaximoForma(QStringLiteral("ZPelmar")), 8);
    // The program is found whatever its case, and a program without reports starts at 1.
    EXPECT_EQ(form->MaximoForma(QStringLiteral("zpelmar")), 8);
    EXPECT_EQ(form->MaximoForma(QStringLiteral("ZNinguno")), 1);
    form->Free();

    CrearReporte(ds, {"DIR_UBIC"});
    const QList<QVariantMap> rows = Guardados();
    // The new row carries the two values worked out above, number 8 and a name ending in 5.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last()["RMT_DREP"].toInt(), 8);
    EXPECT_EQ(rows.last()["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 5"));
}

// Three saves on one form: refused by the user, crossed by another client, and failed for lack of
// a server. After each of them the chosen columns or buttons must be back in their starting state.
TEST_F(UDReportTest, StoringSurvivesANumberTakenMeanwhileAndReportsFailures) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TFrmUDRepor* form = Constructor(ds);
    form->FormShow(form);

    // "No" stores nothing, yet the chosen columns and the next steps are gone.
    Elegir(form, {"DIR_UBIC", "EXT_CORP"});
    form->BtnGenerar->Click();
    // The action checks the question itself before it answers "No": the caption is the program's
    // title and both buttons are offered.
    driver.AnswerMessage([](const TUIInteraction& m) {
        EXPECT_EQ(m.Caption, kTitulo);
        EXPECT_EQ(m.Flags & MB_YESNO, MB_YESNO);
        return IDNO;
    });
    form->BtnGuardar->Click();
    EXPECT_EQ(driver.Messages().last(), QStringLiteral("Desea Guardar Este Diseño de Reporte?"));
    EXPECT_TRUE(Guardados().isEmpty());
    EXPECT_FALSE(form->gBoCreoReporte);
    EXPECT_EQ(form->ZLCSele->Count(), 0);
    EXPECT_FALSE(form->BtnPreview->Enabled());
    EXPECT_FALSE(form->BtnGuardar->Enabled());

    // Another user stores number 1 after this one read the highest number.
    form->CargarCampos(ds);
    Elegir(form, {"DIR_UBIC"});
    form->BtnGenerar->Click();
    // The hook runs after the form has worked out its number and just before it posts, so the
    // other client takes number 1 at the worst moment. The form must then move on to 2 and keep
    // the name it had proposed.
    form->QrDRepo->BeforePost = [&](TDataSet*) {
        Insertar(QStringLiteral("ZPelmar"), 1, QStringLiteral("De otro"));
    };
    driver.AnswerMessage(IDYES);
    form->BtnGuardar->Click();
    // Removed at once, since the third save would otherwise insert the other client's row again.
    form->QrDRepo->BeforePost = nullptr;
    QList<QVariantMap> rows = Guardados();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["NOM_DREP"].toString(), QStringLiteral("De otro"));
    EXPECT_EQ(rows[1]["RMT_DREP"].toInt(), 2);
    EXPECT_EQ(rows[1]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 1"));
    EXPECT_TRUE(form->gBoCreoReporte);
    EXPECT_FALSE(form->BtnGuardar->Enabled());

    // A refusal for another reason clears the flag and carries the prefix; the buttons reset too.
    form->CargarCampos(ds);
    Elegir(form, {"EXT_CORP"});
    form->BtnGenerar->Click();
    // Without a server neither the posting nor the search for another number can work, so this
    // failure must not be treated as a number already taken.
    form->QrDRepo->SetRemoteServer(nullptr);
    form->QrTemporal->SetRemoteServer(nullptr);
    driver.AnswerMessage(IDYES);
    EXPECT_TRUE(Raised([&] {
                    form->BtnGuardar->Click();
                }).startsWith(QStringLiteral("Error al guardar el Reporte Dinámico: ")));
    EXPECT_FALSE(form->gBoCreoReporte);
    // The form resets after a failure just as it does after a success or a "No", and the table
    // still holds the two earlier rows.
    EXPECT_EQ(form->ZLCSele->Count(), 0);
    EXPECT_FALSE(form->BtnGuardar->Enabled());
    EXPECT_EQ(Guardados().size(), 2);
    form->Free();
}

TEST_F(UDReportTest, DefaultCompanyWhenNoneIsGiven) {
    // Company 0 stands for no choice, and the form then loads the row marked as default. The
    // expected code is read with that mark as the condition.
    TFrmUDRepor* form = Constructor(Columnas(&FOwner, 1), false, QStringLiteral("ADMIN"), 0);
    SClientDataSet* esperado = Lector(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S'"));
    ASSERT_EQ(esperado->RecordCount(), 1);
    ASSERT_EQ(form->CdsGnEmpre->RecordCount(), 1);
    EXPECT_EQ(form->CdsGnEmpre->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(),
              esperado->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger());
    // The logo field must come with the row, because the report header and the designs draw it
    // from there.
    EXPECT_FALSE(form->CdsGnEmpre->FieldByName(QStringLiteral("BMP_REPO"))->IsNull());
    form->Free();
}

// ---- edit and delete ----------------------------------------------------------------------------

TEST_F(UDReportTest, EditRenamesLocallyUntilConfirmed) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    // Two reports are stored, so that one can be renamed while the other shows that rows without
    // changes are not touched.
    CrearReporte(ds, {"DIR_UBIC"});
    CrearReporte(ds, {"EXT_CORP"});
    // The second provider name does not exist, so the form has to work through another one.
    // Renaming must succeed in both rounds, while the design is offered just with the reports' own
    // provider.
    for (const char* proveedor : {"DtsPDRepo", "DtsPNoExiste"}) {
        SCOPED_TRACE(proveedor);
        auto* form = CreateForm<TFrmEditarDRepo>(&FOwner);
        // Set before EditarReporteDinamico, which opens the reports with it.
        form->gStProveedor = QString::fromLatin1(proveedor);
        const QString nuevo = QStringLiteral("Lista por %1").arg(QString::fromLatin1(proveedor));
        driver.AnswerModal(
            [&](TCustomForm&) {
                EXPECT_EQ(form->Caption(), QStringLiteral("Tesmar - Ubicación Física"));
                // Only the reports' own provider offers the design.
                EXPECT_EQ(form->BtnDiseno->Visible(), QByteArray(proveedor) == "DtsPDRepo");
                EXPECT_EQ(form->BtnDiseno->Enabled(), QByteArray(proveedor) == "DtsPDRepo");
                EXPECT_EQ(form->ZLCRepo->Codigos()->ToStringList(), (QStringList{"1", "2"}));
                EXPECT_EQ(form->EdtNomRepo->Text(), form->ZLCRepo->Items()->Strings(0));
                // Blank is refused before anything is posted.
                form->EdtNomRepo->SetText(QStringLiteral("   "));
                // The name is refused with an exception and the change count stays 0, so a blank
                // name can never be among the changes sent later.
                EXPECT_EQ(Raised([&] { form->PostearNombre(); }),
                          QStringLiteral("Nuevo Nombre del Reporte Inválido."));
                EXPECT_EQ(form->QrDRepo->ChangeCount(), 0);
                form->EdtNomRepo->SetText(nuevo);
                // The new position is set first and the click tells the form, which then stores
                // the typed name for the report it is leaving and loads the name of the one it
                // enters.
                form->ZLCRepo->SetItemIndex(1);
                form->ZLCRepo->Click(); // leaving the first report posts its name locally
                EXPECT_EQ(form->ZLCRepo->Items()->Strings(0), nuevo);
                EXPECT_EQ(form->EdtNomRepo->Text(), QStringLiteral("Reporte Dinámico 2"));
                // Read by the second client: the list already shows the new name while the table
                // still has the old one.
                EXPECT_EQ(Guardados()[0]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 1"));
                // Asks the question answered below, sends the changes and closes the form.
                form->BtnAceptar->Click();
                return mrNone;
            },
            "TFrmEditarDRepo");
        driver.AnswerMessage([](const TUIInteraction& m) {
            EXPECT_EQ(m.Caption, kTitulo);
            return IDYES;
        });
        // Returns true since changes were confirmed and sent. The user EDITOR differs from the
        // author, so the stamp on the changed row can be recognised.
        EXPECT_TRUE(form->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"),
                                                QStringLiteral("EDITOR"), QStringLiteral("FrmPelmar"),
                                                kTitulo));
        EXPECT_TRUE(driver.Messages().last().startsWith(QStringLiteral(
            "Está Seguro que Desea Cambiar la Información del Reporte Dinámico?.\rLos cambios")));
        EXPECT_EQ(form->gBoProveedorDRepo, QByteArray(proveedor) == "DtsPDRepo");
        EXPECT_FALSE(form->QrDRepo->Active());
        const QList<QVariantMap> rows = Guardados();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0]["NOM_DREP"].toString(), nuevo);
        // The renamed row is marked M with the user who changed it, while the other keeps the A
        // and the user from its creation.
        EXPECT_EQ(rows[0]["ACT_ESTA"].toString(), QStringLiteral("M"));
        EXPECT_EQ(rows[0]["ACT_USUA"].toString().trimmed(), QStringLiteral("EDITOR"));
        // Not strictly later, because both times could fall on the same tick of the column's
        // clock.
        EXPECT_GE(rows[0]["ACT_HORA"].toDateTime(), rows[1]["ACT_HORA"].toDateTime());
        EXPECT_EQ(rows[1]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 2"));
        EXPECT_EQ(rows[1]["ACT_ESTA"].toString(), QStringLiteral("A"));
        EXPECT_EQ(rows[1]["ACT_USUA"].toString().trimmed(), QStringLiteral("ADMIN"));
        form->Free();
        // The renamed report keeps its definition and still runs.
        EXPECT_FALSE(rows[0]["REP_PLAN"].toByteArray().isEmpty());
        // Back to the first name for the second provider's round.
        auto* again = CreateForm<TFrmEditarDRepo>(&FOwner);
        driver.AnswerModal(
            [&](TCustomForm&) {
                again->EdtNomRepo->SetText(QStringLiteral("Reporte Dinámico 1"));
                again->BtnAceptar->Click();
                return mrNone;
            },
            "TFrmEditarDRepo");
        driver.AnswerMessage(IDYES);
        again->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                     QStringLiteral("FrmPelmar"), kTitulo);
        again->Free();
    }

    // Nothing changed: "&Aceptar" just closes. Changes then "&Cancelar": asked, undone, nothing sent.
    auto* form = CreateForm<TFrmEditarDRepo>(&FOwner);
    // No message is queued for this round: accepting without changes must close the form silently,
    // and the call returns false.
    driver.AnswerModal(
        [&](TCustomForm&) {
            form->BtnAceptar->Click();
            return mrNone;
        },
        "TFrmEditarDRepo");
    EXPECT_FALSE(form->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"),
                                             QStringLiteral("ADMIN"), QStringLiteral("FrmPelmar"), kTitulo));
    driver.AnswerModal(
        [&](TCustomForm&) {
            form->EdtNomRepo->SetText(QStringLiteral("Descartado"));
            // Puts the new name among the local changes, so that the cancel button has something
            // to undo and asks first.
            form->PostearNombre();
            form->BtnCancelar->Click();
            return mrNone;
        },
        "TFrmEditarDRepo");
    driver.AnswerMessage(IDYES);
    // The same form object is used for a second visit, so the call must prepare it afresh and
    // again return false.
    EXPECT_FALSE(form->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"),
                                             QStringLiteral("ADMIN"), QStringLiteral("FrmPelmar"), kTitulo));
    EXPECT_TRUE(driver.Messages().last().startsWith(QStringLiteral("Ésto realizará la cancelación")));
    EXPECT_EQ(Guardados()[0]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 1"));
    form->Free();
}

TEST_F(UDReportTest, EditRedesignsAStoredDefinitionLocallyUntilConfirmed) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    CrearReporte(ds, {"DIR_UBIC"});
    Insertar(QStringLiteral("ZPelmar"), 2, QStringLiteral("Sin Diseño"));
    // The bytes before the redesign, to prove later that the table is unchanged until the edit is
    // confirmed.
    const QByteArray antes = Guardados()[0]["REP_PLAN"].toByteArray();
    auto* form = CreateForm<TFrmEditarDRepo>(&FOwner);
    // Returns the first column title of the header band, passing over the silver memos, or null
    // when there is none. The return type is written out because a pointer and nullptr would not
    // deduce to one type.
    auto cabecera = [](TfrxReport* report) -> TfrxMemoView* {
        for (TfrxComponent* o : report->Pages().first()->FindBand<TfrxHeader>()->Objects())
            if (auto* m = qobject_cast<TfrxMemoView*>(o); m && m->Color() != clSilver) return m;
        return nullptr;
    };
    driver
        .AnswerModal(
            [&](TCustomForm&) {
                EXPECT_TRUE(form->BtnDiseno->Visible());
                EXPECT_TRUE(form->BtnDiseno->Enabled());
                // Moves to the report without a definition and back. The design button has to
                // follow the selected report, not just its state when the form opened.
                form->ZLCRepo->SetItemIndex(1);
                form->ZLCRepo->Click();
                EXPECT_FALSE(form->BtnDiseno->Enabled()) << "a report without a definition";
                form->ZLCRepo->SetItemIndex(0);
                form->ZLCRepo->Click();
                EXPECT_TRUE(form->BtnDiseno->Enabled());
                // Opens the designer and returns when it has been accepted. The new definition is
                // then a local change of the row, like a new name.
                form->BtnDiseno->Click();
                // Posted locally only: the server still has the old definition.
                EXPECT_GT(form->QrDRepo->ChangeCount(), 0);
                EXPECT_EQ(Guardados()[0]["REP_PLAN"].toByteArray(), antes);
                form->BtnAceptar->Click();
                return mrNone;
            },
            "TFrmEditarDRepo")
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& designer = static_cast<TfrxDesignerForm&>(f);
                TfrxMemoView* memo = cabecera(designer.Report());
                // An ASSERT macro cannot be used in a lambda that returns a value, so the failure
                // is recorded by hand and the designer is cancelled instead of using a null
                // pointer.
                if (!memo) {
                    ADD_FAILURE() << "no column title in the stored definition";
                    return mrCancel;
                }
                designer.Select(memo);
                designer.MemTexto->SetLineList({QStringLiteral("Dirección Rediseñada")});
                // The preview comes before the acceptance, so it must show the changed title from
                // the designer's working copy.
                designer.BtnVistaPrevia->Click();
                designer.BtnAceptar->Click();
                return mrNone;
            },
            "TfrxDesignerForm")
        .AnswerModal(
            [&](TCustomForm& f) {
                // The company row and the rows on screen serve the designer's preview.
                auto& preview = static_cast<TfrxPreviewForm&>(f);
                const QStringList texts = preview.Report()->PreparedPages().Texts(0);
                EXPECT_TRUE(texts.contains(QStringLiteral("Dirección Rediseñada")));
                EXPECT_TRUE(texts.contains(NombreEmpresa())) << texts.join('|').toStdString();
                return mrCancel;
            },
            "TfrxPreviewForm")
        .AnswerMessage(IDYES);
    // The dataset on screen is passed along because the designer's preview needs rows to print.
    EXPECT_TRUE(form->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"),
                                            QStringLiteral("EDITOR"), QStringLiteral("FrmPelmar"), kTitulo));
    form->Free();
    const QList<QVariantMap> rows = Guardados();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["ACT_ESTA"].toString(), QStringLiteral("M"));
    EXPECT_EQ(rows[0]["ACT_USUA"].toString().trimmed(), QStringLiteral("EDITOR"));
    EXPECT_EQ(rows[0]["NOM_DREP"].toString(), QStringLiteral("Reporte Dinámico 1"));
    // The stored bytes are loaded into a bare report, which shows that the changed title is part
    // of the saved definition and not just of the form's copy.
    QByteArray plan = rows[0]["REP_PLAN"].toByteArray();
    QBuffer stream(&plan);
    stream.open(QIODevice::ReadOnly);
    TfrxReport leido;
    leido.LoadFromStream(stream);
    TfrxMemoView* memo = cabecera(&leido);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("Dirección Rediseñada"));
    // The report without a definition must not receive one by being visited.
    EXPECT_TRUE(rows[1]["REP_PLAN"].isNull() || rows[1]["REP_PLAN"].toByteArray().isEmpty());
}

TEST_F(UDReportTest, EditFailureCarriesThePrefix) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    CrearReporte(ds, {"DIR_UBIC"});
    auto* form = CreateForm<TFrmEditarDRepo>(&FOwner);
    QString mensaje;
    driver.AnswerModal(
        [&](TCustomForm&) {
            form->EdtNomRepo->SetText(QStringLiteral("Nuevo"));
            // The local change has to exist before the row is deleted elsewhere, so that the
            // update is sent for a row that is no longer there.
            form->PostearNombre();
            // Another user deletes the report before the change is sent.
            SClientDataSet* otro =
                Lector(QStringLiteral("SELECT * FROM GN_DREPO WHERE FOR_DREP = 'ZPelmar'"));
            // The query returns the single report of the program, so the current row is the one
            // being edited.
            otro->Delete();
            driver.AnswerMessage(IDYES);
            // The handler is called directly inside Raised, so the exception ends here and its
            // message can be checked after the window has closed.
            mensaje = Raised([&] { form->BtnAceptarClick(form->BtnAceptar); });
            // The failed acceptance leaves the form open, so the test closes it.
            form->SetModalResult(mrCancel);
            return mrNone;
        },
        "TFrmEditarDRepo");
    form->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                QStringLiteral("FrmPelmar"), kTitulo);
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Error durante la edición de reportes dinámicos: ")))
        << mensaje.toStdString();
    EXPECT_TRUE(Guardados().isEmpty());
    form->Free();
}

TEST_F(UDReportTest, DeleteRemovesTheChosenReports) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    for (const char* campo : {"DIR_UBIC", "EXT_CORP", "RMT_UBIF"})
        CrearReporte(ds, {QString::fromLatin1(campo)});
    // The refused round runs first, because it must leave the three reports in place for the
    // confirmed one.
    for (const bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar);
        auto* form = CreateForm<TFrmEliminarDRepo>(&FOwner);
        driver.AnswerModal(
            [&](TCustomForm&) {
                EXPECT_EQ(form->Caption(), QStringLiteral("Eliminar Reportes Dinámicos"));
                EXPECT_EQ(form->ZLCRepo->ItemList(),
                          (QStringList{"Reporte Dinámico 1", "Reporte Dinámico 2", "Reporte Dinámico 3"}));
                form->ZLCRepo->OnDblClick(form->ZLCRepo); // nothing chosen: no question
                // The first and the third are marked and the middle one is left out, so a deletion
                // that treated the marks as a range would be noticed.
                form->ZLCRepo->SetSelected(0, true);
                form->ZLCRepo->SetSelected(2, true);
                if (confirmar) {
                    form->BtnAceptar->Click();
                } else {
                    // A double click with marked rows asks the same question as the accept button.
                    form->ZLCRepo->OnDblClick(form->ZLCRepo);
                    EXPECT_EQ(form->ModalResult(), mrNone); // "No" leaves the form open
                    form->BtnCancelar->Click();
                }
                return mrNone;
            },
            "TFrmEliminarDRepo");
        driver.AnswerMessage([confirmar](const TUIInteraction& m) {
            EXPECT_EQ(m.Caption, kTitulo);
            EXPECT_EQ(m.Flags & MB_YESNO, MB_YESNO);
            return confirmar ? IDYES : IDNO;
        });
        // Starts as the opposite of the expected result, so the check after the call shows that
        // the form really wrote it.
        bool elimino = !confirmar;
        const qsizetype antes = driver.Messages().size();
        form->EliminarReporteDinamico(connection, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                      QStringLiteral("clave"), QStringLiteral("FrmPelmar"), kTitulo, elimino);
        EXPECT_EQ(elimino, confirmar);
        EXPECT_EQ(driver.Messages().last(),
                  QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"));
        EXPECT_EQ(driver.Messages().size(), antes + 1); // the empty choice asked nothing
        EXPECT_FALSE(form->QrDRepo->Active());
        EXPECT_EQ(Guardados().size(), confirmar ? 1 : 3);
        form->Free();
    }
    const QList<QVariantMap> rows = Guardados();
    // Report 2 is left with its old number; the others are not renumbered to close the gap.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["RMT_DREP"].toInt(), 2);
}

// ---- the report dataset -------------------------------------------------------------------------

TEST_F(UDReportTest, ReportDataSetRunsItsOwnSqlWithReportParameters) {
    // The stack of default databases: the latest is current, destroying it restores the one before.
    SDCOMConnection* otra = Connect();
    auto* primero = new TNvFrxDBComponents(&FOwner);
    primero->SetDefaultDatabase(connection);
    {
        // Lives just inside this block. Declared before the dataset, it is destroyed after it, so
        // the dataset never outlives the database that it borrowed here.
        TNvFrxDBComponents segundo;
        segundo.SetDefaultDatabase(otra);
        EXPECT_EQ(TNvFrxDBComponents::Current(), &segundo);
        TNvFrxDataSet ds;
        EXPECT_EQ(ds.DataBase(), otra);
    }
    EXPECT_EQ(TNvFrxDBComponents::Current(), primero);
    EXPECT_EQ(primero->GetDescription(), QStringLiteral("Norvale FrxDBComponents"));

    auto* ds = new TNvFrxDataSet(&FOwner);
    ds->SetUserName(QStringLiteral("QryPropia"));
    EXPECT_EQ(ds->GetDescription(), QStringLiteral("Norvale FrxDataset"));
    // No database was given, so the dataset takes the one of the current components object.
    EXPECT_EQ(ds->DataBase(), connection);
    EXPECT_TRUE(ds->Connected());
    // A database of its own goes before the default, and null gives the default back.
    ds->SetDataBase(otra);
    EXPECT_EQ(ds->DataBase(), otra);
    ds->SetDataBase(nullptr);
    EXPECT_EQ(ds->DataBase(), connection);
    // Without any SQL there are no fields to report, and asking must not fail.
    EXPECT_TRUE(ds->GetFieldList().isEmpty());

    SClientDataSet* ubicaciones = Locations(connection, QStringLiteral("QrySoUbifi"));
    ubicaciones->Last();
    const int rmt = ubicaciones->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    const QString direccion = ubicaciones->FieldByName(QStringLiteral("DIR_UBIC"))->AsString().trimmed();
    ds->SQL().Add(QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI"));
    ds->SQL().Add(QStringLiteral("WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_UBIF = :PIN_RMT_UBIF"));
    // This parameter has a fixed value and an empty expression; the next one is the reverse, with
    // an expression that the report works out before the query runs.
    ds->Params().append({QStringLiteral("PSM_COD_EMPR"), ftSmallint, QString(), 1});
    // The name is in lower case while the SQL has it in upper case, so the match must ignore case.
    ds->Params().append(
        {QStringLiteral("pin_rmt_ubif"), ftInteger, QStringLiteral("gInRmt + 0"), QVariant()});
    // The list is available before any report exists: the fields come from the query itself.
    EXPECT_EQ(ds->GetFieldList(), (QStringList{"RMT_UBIF", "DIR_UBIC"}));

    TfrxReport report;
    // The report gets the variable used by the parameter's expression, so with gInRmt set to rmt
    // the query selects exactly one location.
    report.Variables().Add(QStringLiteral(" Reporte"), QStringLiteral("gInRmt"), QString::number(rmt));
    report.AddDataSet(ds);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 0, 500, 20);
    band->SetDataSet(ds);
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("MemDireccion"));
    memo->SetBounds(0, 0, 500, 20);
    memo->SetText(QStringLiteral("[QryPropia.\"RMT_UBIF\"]: [QryPropia.\"DIR_UBIC\"]"));
    ASSERT_TRUE(report.PrepareReport());
    // One text on the page means one row: the parameter did limit the query, and both fields were
    // filled from it.
    EXPECT_EQ(report.PreparedPages().Texts(0), QStringList{QStringLiteral("%1: %2").arg(rmt).arg(direccion)});
    // The parameter of the real query is looked at too; it must be bound and keep the type
    // declared with it.
    const TParam* param = ds->Query()->Params().FindParam(QStringLiteral("PIN_RMT_UBIF"));
    ASSERT_NE(param, nullptr);
    EXPECT_TRUE(param->Bound());
    EXPECT_EQ(param->DataType(), ftInteger);

    // Another value of the expression, another row; the field aliases name the fields when given.
    ubicaciones->First();
    // Adding a variable under a name already in use replaces its value. The report prepared next
    // must run the query again instead of printing the rows it still holds.
    report.Variables().Add(QStringLiteral(" Reporte"), QStringLiteral("gInRmt"),
                           ubicaciones->FieldByName(QStringLiteral("RMT_UBIF"))->AsString());
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(report.PreparedPages().Texts(0).first().endsWith(
        ubicaciones->FieldByName(QStringLiteral("DIR_UBIC"))->AsString().trimmed()));
    // With aliases given, the list is limited to the fields named there, by their real names:
    // RMT_UBIF disappears.
    ds->FieldAliases = QStringList{QStringLiteral("DIR_UBIC=Dirección")};
    EXPECT_EQ(ds->GetFieldList(), QStringList{QStringLiteral("DIR_UBIC")});

    // Designed into a report owned by a form, it takes the form's connection.
    TComponent dueno;
    // Nothing hands this connection to the new dataset. It has to be found through the common
    // owner of the report and the connection.
    auto* enlace = new SDCOMConnection(&dueno);
    auto* reporte = new TfrxReport(&dueno);
    TNvFrxDataSet* creado = TNvFrxDataSet::DesignCreate(&FOwner, reporte);
    EXPECT_EQ(creado->DataBase(), enlace);
    // With the last default gone, a dataset that has no database of its own is left with none and
    // must say that it is not connected.
    delete primero;
    EXPECT_EQ(ds->DataBase(), nullptr);
    EXPECT_FALSE(ds->Connected());
}

// ---- pictures -----------------------------------------------------------------------------------

TEST_F(UDReportTest, RendersTheBuilderAndAPreviewPage) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TFrmUDRepor* form = Constructor(ds);
    // Called by hand before the form is shown, so that the proposed name is in its box for the
    // picture.
    form->FormShow(form);
    Elegir(form, {"RMT_UBIF", "DIR_UBIC", "EXT_CORP"});
    form->BtnGenerar->Click();
    form->Show();
    // Lets the window lay itself out and paint before it is photographed.
    QCoreApplication::processEvents();
    dialogs_test::SaveScreen(form->Widget(), QStringLiteral("udreport-builder"));
    ASSERT_GE(form->frxRptDesign->PreparedPages().Count(), 1);
    const QImage page = TfrxPageRenderer::RenderToImage(form->frxRptDesign->PreparedPages().Page(0), 96);
    ASSERT_TRUE(page.save(dialogs_test::ScreensDir() + QStringLiteral("/udreport-page.png")));
    driver.AnswerModal(
        [&](TCustomForm& f) {
            QCoreApplication::processEvents();
            dialogs_test::SaveScreen(f.Widget(), QStringLiteral("udreport-preview"));
            return mrCancel;
        },
        "TfrxPreviewForm");
    form->BtnPreview->Click();
    form->Free();

    // Thirteen columns on the turned page.
    form = Constructor(Columnas(&FOwner, 13));
    form->SpdBttnAsociaTodo->Click();
    form->BtnGenerar->Click();
    const QImage ancha = TfrxPageRenderer::RenderToImage(form->frxRptDesign->PreparedPages().Page(0), 96);
    // Thirteen columns turn the page, so the picture must be wider than high.
    EXPECT_GT(ancha.width(), ancha.height());
    ASSERT_TRUE(ancha.save(dialogs_test::ScreensDir() + QStringLiteral("/udreport-page-landscape.png")));
    form->Free();

    // The edit and delete forms over two stored reports.
    CrearReporte(ds, {"DIR_UBIC"});
    CrearReporte(ds, {"EXT_CORP"});
    auto* editar = CreateForm<TFrmEditarDRepo>(&FOwner);
    driver.AnswerModal(
        [&](TCustomForm& f) {
            // The form is shown from inside the modal action and the events are processed, so that
            // the picture has its final layout.
            f.Show();
            QCoreApplication::processEvents();
            dialogs_test::SaveScreen(f.Widget(), QStringLiteral("udreport-edit"));
            return mrCancel;
        },
        "TFrmEditarDRepo");
    editar->EditarReporteDinamico(connection, ds, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                  QStringLiteral("FrmPelmar"), kTitulo);
    editar->Free();
    auto* eliminar = CreateForm<TFrmEliminarDRepo>(&FOwner);
    driver.AnswerModal(
        [&](TCustomForm& f) {
            eliminar->ZLCRepo->SetSelected(1, true);
            f.Show();
            QCoreApplication::processEvents();
            dialogs_test::SaveScreen(f.Widget(), QStringLiteral("udreport-delete"));
            return mrCancel;
        },
        "TFrmEliminarDRepo");
    // Starts as true, so the check below shows that a cancelled visit clears it.
    bool elimino = true;
    eliminar->EliminarReporteDinamico(connection, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                      QString(), QStringLiteral("FrmPelmar"), kTitulo, elimino);
    EXPECT_FALSE(elimino);
    eliminar->Free();
}

} // namespace
