// The political-division picker on the demo division: the button reads the record's codes, the
// tree opens on them, grows without duplicates, is searched by name, and the chosen codes (or
// zeros on Cancel) are written back into the record.

#include "PickersFixture.h"
#include "module/data/PostgresDemo.h"

#include "module/controls/UArbolPolitica.h"
#include "module/controls/ZsDivPol.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TVirtualStringTree.h"
#include "platform/ui/TreeViewLook.h"

namespace {

using namespace pickers_test;

// Runs the step and gives back the text of the Exception it raised. If nothing is raised the
// result is an empty QString, so comparing with an expected message fails instead of passing
// silently. Exceptions of other types are not caught here.
QString MessageOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Wraps a test body as the answer to a modal form. The cast is unchecked, so it may only be queued
// under the name "TFrmPolitica". Tests pass mrNone when the body closes the dialog through its own
// controls, and mrCancel when the body leaves it open.
template <class F> TTestUIDriver::TModalAnswer Acting(F body, int result) {
    return [body, result](TCustomForm& form) {
        body(static_cast<TFrmPolitica&>(form));
        return result;
    };
}

// Wires one record to the button under test: dataset, then data source, then button. A test sets
// the record's codes, queues the modal answer and only then clicks the button, because the body
// runs inside that click.
class DivPolTest : public PickersTest {
protected:
    void SetUp() override {
        PickersTest::SetUp();
        locations = new SClientDataSet(form);
        locations->SetName(QStringLiteral("QrySoUbifi"));
        locations->SetRemoteServer(connection);
        locations->SetProviderName(QStringLiteral("DtsPTemporal"));
        locations->SetSMainTable(QStringLiteral("SO_UBIFI"));
        // The ordering makes the record that is current after Open the same on every run: the one
        // with the lowest RMT_UBIF of COD_EMPR 1. COD_LOCA is not selected, so this dataset can
        // only serve three field names.
        locations->SetCommandText(
            QStringLiteral("SELECT COD_EMPR, RMT_UBIF, COD_PAIS, COD_DPTO, COD_MPIO FROM "
                           "SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"));
        locations->Open();
        source = new TDataSource(form);
        source->SetDataSet(locations);
        button = new TZsDivPol(form);
        button->SetName(QStringLiteral("ZsDivPol1"));
        // The position gives the meaning: country, department, municipality and, when a fourth
        // name is given, locality.
        button->SetCampos(
            {QStringLiteral("COD_PAIS"), QStringLiteral("COD_DPTO"), QStringLiteral("COD_MPIO")});
        // Comes after the dataset has its remote server and the source has its dataset, because
        // the button picks up the server through this chain. ButtonRefusalsAndWrappedErrors checks
        // that it did.
        button->SetDataSource(source);
    }

    // Writes the codes by position into the current record, so three values leave COD_LOCA alone
    // and more than four would run past the names. Posting leaves the edit state, so a dsEdit seen
    // after a click was set by the button.
    void SetCodes(TDataSet* ds, const QVariantList& codes) {
        ds->Edit();
        const QStringList names{QStringLiteral("COD_PAIS"), QStringLiteral("COD_DPTO"),
                                QStringLiteral("COD_MPIO"), QStringLiteral("COD_LOCA")};
        for (int i = 0; i < codes.size(); ++i)
            ds->FieldByName(names[i])->SetAsVariant(codes[i]);
        ds->Post();
    }
    // Reads the first `count` codes as integers. The default of 3 keeps COD_LOCA from being looked
    // up in `locations`, which has no such field.
    static QVariantList Codes(TDataSet* ds, int count = 3) {
        QVariantList codes;
        for (const char* name : {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"})
            if (codes.size() < count) codes << ds->FieldByName(QString::fromLatin1(name))->AsInteger();
        return codes;
    }

    static TDatoDivision* Dato(TFrmPolitica& f, TVirtualNode* n) {
        return f.vtsDivPol->GetNodeData<TDatoDivision>(n);
    }
    // Walks only the nodes already in the tree, without initialising others, so the search itself
    // reads nothing. A child is found only after its parent was opened; otherwise the result is
    // null. The type is needed as well as the name because "Bogotá D.C." is both a department (D)
    // and a municipality (M). With equal type and name, the first in tree order wins.
    static TVirtualNode* Find(TFrmPolitica& f, const QString& tipo, const QString& name) {
        for (TVirtualNode* n = f.vtsDivPol->GetFirstNoInit(); n; n = f.vtsDivPol->GetNextNoInit(n))
            if (Dato(f, n)->Tipo == tipo && Dato(f, n)->Nombre == name) return n;
        return nullptr;
    }
    // Focuses the node first because the double click acts on the focused one. It calls the tree's
    // method directly; the mouse path through the view is covered by DoubleClickRow in the button
    // and key test.
    static void DoubleClick(TFrmPolitica& f, TVirtualNode* n) {
        f.vtsDivPol->SetFocusedNode(n);
        f.vtsDivPol->DblClick();
    }

    SClientDataSet* locations = nullptr;
    TDataSource* source = nullptr;
    TZsDivPol* button = nullptr;
};

// Runs the same fixture once per database engine. Tests declared with TEST_F on DivPolTest are not
// repeated this way.
class DivPolEnMotores : public data_test::OnBothEngines<DivPolTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, DivPolEnMotores, ::testing::Bool(), data_test::EngineName);

TEST_P(DivPolEnMotores, OpensOnTheRecordsCodesAndWritesTheChosenMunicipality) {
    SetCodes(locations, {1, 5, 88}); // Bello, Antioquia
    // Kept before the dialog opens, so that the stored row can be read back by its key at the end.
    const int rmt = locations->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    driver.AnswerModal(
        Acting(
            [&](TFrmPolitica& f) {
                TVirtualNode* bello = f.vtsDivPol->FocusedNode();
                ASSERT_NE(bello, nullptr);
                EXPECT_EQ(Dato(f, bello)->Nombre, QStringLiteral("Bello"));
                EXPECT_EQ(Dato(f, bello)->Tipo, QStringLiteral("M"));
                EXPECT_TRUE(f.vtsDivPol->Selected(bello));
                // Only the countries are root nodes; everything else hangs below one of them.
                EXPECT_EQ(f.vtsDivPol->RootNodeCount(), 10);
                EXPECT_EQ(f.vtsDivPol->Text(f.vtsDivPol->GetFirst()), QStringLiteral("Argentina"));
                // Opening Colombia again adds no department twice.
                TVirtualNode* colombia = Find(f, QStringLiteral("P"), QStringLiteral("Colombia"));
                const int departments = colombia->ChildCount();
                EXPECT_GT(departments, 10);
                // Colombia's departments are already loaded, since the path to Bello runs through
                // it. Expanding it again must therefore leave the child count unchanged.
                f.vtsDivPol->SetFocusedNode(colombia);
                f.ExpandirNodo(colombia);
                EXPECT_EQ(colombia->ChildCount(), departments);

                TVirtualNode* valle = Find(f, QStringLiteral("D"), QStringLiteral("Valle del Cauca"));
                ASSERT_NE(valle, nullptr);
                // On a department a double click only loads and shows its municipalities. The
                // dialog stays open, and Palmira can be looked up only after this step.
                DoubleClick(f, valle);
                EXPECT_EQ(f.ModalResult(), mrNone);
                TVirtualNode* palmira = Find(f, QStringLiteral("M"), QStringLiteral("Palmira"));
                ASSERT_NE(palmira, nullptr);
                DoubleClick(f, palmira); // no localities: accepted at once
                EXPECT_EQ(f.ModalResult(), mrOk);
            },
            mrNone),
        QStringLiteral("TFrmPolitica"));
    button->Click();
    // The button puts the record in edit state and fills in the codes but does not post, so saving
    // or discarding them is left to the caller.
    EXPECT_EQ(locations->State(), dsEdit);
    EXPECT_EQ(Codes(locations), (QVariantList{1, 76, 520}));
    locations->Post();
    // Reads the row with a query of its own rather than through the dataset, so it proves that the
    // codes reached the database: 1 Colombia, 76 Valle del Cauca, 520 Palmira.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COD_PAIS, COD_DPTO, COD_MPIO FROM SO_UBIFI WHERE COD_EMPR = 1 AND "
                                  "RMT_UBIF = %1")
                       .arg(rmt)),
              (QList<QVariantList>{{1, 76, 520}}));
}

TEST_P(DivPolEnMotores, LocalitiesNeedASecondDoubleClickAndAreWrittenWithFourFields) {
    // An in-memory record is used because it can have the fourth field, COD_LOCA. It has no server
    // of its own, so the dialog reads the divisions through the one the button received in SetUp.
    TClientDataSet memory;
    for (const char* name : {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"})
        memory.FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftSmallint);
    memory.CreateDataSet();
    TDataSource memorySource;
    memorySource.SetDataSet(&memory);
    button->SetDataSource(&memorySource);
    button->SetCampos({QStringLiteral("COD_PAIS"), QStringLiteral("COD_DPTO"), QStringLiteral("COD_MPIO"),
                       QStringLiteral("COD_LOCA")});
    driver.AnswerModal(Acting(
                           [&](TFrmPolitica& f) {
                               // A record without codes: only the countries, nothing focused.
                               EXPECT_EQ(f.vtsDivPol->TotalCount(), 10);
                               EXPECT_EQ(f.vtsDivPol->FocusedNode(), nullptr);
                               DoubleClick(f, Find(f, QStringLiteral("P"), QStringLiteral("Colombia")));
                               // The levels have to be opened from the top down, because each
                               // double click loads the nodes that the next Find looks for.
                               DoubleClick(f, Find(f, QStringLiteral("D"), QStringLiteral("Bogotá D.C.")));
                               TVirtualNode* bogota =
                                   Find(f, QStringLiteral("M"), QStringLiteral("Bogotá D.C."));
                               ASSERT_NE(bogota, nullptr);
                               DoubleClick(f, bogota);
                               EXPECT_EQ(f.ModalResult(), mrNone); // its localities are shown first
                               EXPECT_GT(bogota->ChildCount(), 10);
                               // The flag is set once localities have been read; from then on a
                               // double click on their municipality accepts it.
                               EXPECT_TRUE(f.gBoLocalidad);
                               DoubleClick(f, Find(f, QStringLiteral("L"), QStringLiteral("Chapinero")));
                               EXPECT_EQ(f.ModalResult(), mrOk);
                           },
                           mrNone),
                       QStringLiteral("TFrmPolitica"));
    button->Click();
    // The empty dataset got a record for the codes.
    EXPECT_EQ(memory.State(), dsInsert);
    // Country 1, department 11, municipality 1 and locality 2, which is Chapinero.
    EXPECT_EQ(Codes(&memory, 4), (QVariantList{1, 11, 1, 2}));

    // A second double click on the municipality whose localities are shown accepts it.
    memory.Post();
    driver.AnswerModal(Acting(
                           [&](TFrmPolitica& f) {
                               // The record now holds 1, 11, 1, 2, so the dialog opens focused on
                               // the locality, with its siblings already loaded.
                               TVirtualNode* chapinero = f.vtsDivPol->FocusedNode();
                               ASSERT_NE(chapinero, nullptr);
                               EXPECT_EQ(Dato(f, chapinero)->Nombre, QStringLiteral("Chapinero"));
                               TVirtualNode* bogota = f.vtsDivPol->GetParent(chapinero);
                               DoubleClick(f, bogota);
                               EXPECT_EQ(f.ModalResult(), mrOk);
                           },
                           mrNone),
                       QStringLiteral("TFrmPolitica"));
    button->Click();
    // Accepting the municipality itself writes 0 as the locality, replacing the 2 left by the
    // previous round.
    EXPECT_EQ(Codes(&memory, 4), (QVariantList{1, 11, 1, 0}));

    // With three field names the locality is neither read nor written.
    memory.FieldByName(QStringLiteral("COD_LOCA"))->SetAsInteger(7);
    // The 7 is a marker: it must neither decide which node gets the focus nor be overwritten by
    // the next choice.
    memory.Post();
    button->SetCampos({QStringLiteral("COD_PAIS"), QStringLiteral("COD_DPTO"), QStringLiteral("COD_MPIO")});
    driver.AnswerModal(Acting(
                           [&](TFrmPolitica& f) {
                               TVirtualNode* focused = f.vtsDivPol->FocusedNode();
                               ASSERT_NE(focused, nullptr);
                               EXPECT_EQ(Dato(f, focused)->Tipo, QStringLiteral("M")); // not locality 7
                               // Suba is found without opening anything, so the localities of
                               // Bogotá are loaded even though the focus is on the municipality.
                               DoubleClick(f, Find(f, QStringLiteral("L"), QStringLiteral("Suba")));
                           },
                           mrNone),
                       QStringLiteral("TFrmPolitica"));
    button->Click();
    // A locality was chosen, but only its country, department and municipality are stored; the
    // marker 7 is still there.
    EXPECT_EQ(Codes(&memory, 4), (QVariantList{1, 11, 1, 7}));
}

// Every country, department and municipality shows its button before its children are read;
// the button, Right and + open it, and a municipality without localities loses its button.
TEST_F(DivPolTest, NodesShowTheirButtonsAndOpenByMouseAndKeys) {
    using namespace tree_look;
    SetCodes(locations, {0, 0, 0}); // a record without codes: the countries only
    driver.AnswerModal(
        Acting(
            [&](TFrmPolitica& f) {
                TVirtualStringTree* tree = f.vtsDivPol;
                // Keys are sent to the Qt view itself, so this test covers the real event path and
                // not just the tree's methods.
                QTreeView* view = tree->TreeView();
                EXPECT_EQ(RowsShown(tree).size(), 10);
                for (TVirtualNode* n = tree->GetFirstNoInit(); n; n = tree->GetNextSibling(n))
                    EXPECT_TRUE(ButtonShown(tree, n)) << Dato(f, n)->Nombre.toStdString();
                // The buttons are drawn before it is known whether there are children: the tree
                // still holds just the ten countries.
                EXPECT_EQ(tree->TotalCount(), 10); // nothing read yet

                TVirtualNode* colombia = Find(f, QStringLiteral("P"), QStringLiteral("Colombia"));
                ClickButton(tree, colombia);
                const QStringList rows = RowsShown(tree);
                const int at = int(rows.indexOf(QStringLiteral("Colombia")));
                // indexOf gives -1 for a missing row, and mid(at + 1, ...) would then compare from
                // the top of the list.
                ASSERT_GE(at, 0);
                // Without this check, an empty list of departments would match an empty slice and
                // the comparison below would prove nothing.
                ASSERT_GT(colombia->ChildCount(), 10);
                QStringList departments;
                for (TVirtualNode* d : colombia->Children)
                    departments << Dato(f, d)->Nombre;
                EXPECT_EQ(rows.mid(at + 1, departments.size()), departments); // shown right under it

                TVirtualNode* valle = Find(f, QStringLiteral("D"), QStringLiteral("Valle del Cauca"));
                EXPECT_TRUE(ButtonShown(tree, valle));
                // The click makes the row current, so that the Right key acts on Valle del Cauca.
                ClickRow(tree, valle);
                QTest::keyClick(view, Qt::Key_Right);
                EXPECT_TRUE(tree->Expanded(valle));
                TVirtualNode* palmira = Find(f, QStringLiteral("M"), QStringLiteral("Palmira"));
                ASSERT_NE(palmira, nullptr);
                EXPECT_TRUE(RowsShown(tree).contains(QStringLiteral("Palmira")));
                // Palmira has no localities, but that is known only after trying to read them, so
                // it starts with a button and loses it on the first attempt to open it.
                EXPECT_TRUE(ButtonShown(tree, palmira));
                view->setCurrentIndex(tree->IndexOf(palmira));
                QTest::keyClick(view, Qt::Key_Right); // it has no localities
                EXPECT_FALSE(ButtonShown(tree, palmira));
                EXPECT_FALSE(tree->Expanded(palmira));
                EXPECT_EQ(f.ModalResult(), mrNone); // opening is not choosing

                TVirtualNode* bogotaDc = Find(f, QStringLiteral("D"), QStringLiteral("Bogotá D.C."));
                view->setCurrentIndex(tree->IndexOf(bogotaDc));
                QTest::keyClick(view, Qt::Key_Plus);
                TVirtualNode* bogota = Find(f, QStringLiteral("M"), QStringLiteral("Bogotá D.C."));
                ASSERT_NE(bogota, nullptr);
                view->setCurrentIndex(tree->IndexOf(bogota));
                QTest::keyClick(view, Qt::Key_Plus);
                EXPECT_TRUE(tree->Expanded(bogota));
                TVirtualNode* chapinero = Find(f, QStringLiteral("L"), QStringLiteral("Chapinero"));
                ASSERT_NE(chapinero, nullptr);
                EXPECT_TRUE(RowsShown(tree).contains(QStringLiteral("Chapinero")));
                // A locality is the lowest level, so it never offers a button.
                EXPECT_FALSE(ButtonShown(tree, chapinero));
                // Its localities were read last: a double click on the municipality accepts it.
                EXPECT_TRUE(f.gBoLocalidad);
                // One double click is enough here, because the + key has already shown the
                // localities. In the test with four fields the first double click only showed
                // them.
                DoubleClickRow(tree, bogota);
                EXPECT_EQ(f.ModalResult(), mrOk);
            },
            mrNone),
        QStringLiteral("TFrmPolitica"));
    button->Click();
    // This button has three field names, so the result stops at the municipality.
    EXPECT_EQ(Codes(locations), (QVariantList{1, 11, 1}));
}

TEST_F(DivPolTest, AcceptAndCancelRules) {
    SetCodes(locations, {1, 11, 1});
    driver.AnswerModal(
        Acting(
            [&](TFrmPolitica& f) {
                // A department is not a valid answer: the dialog stays open.
                f.vtsDivPol->SetFocusedNode(Find(f, QStringLiteral("D"), QStringLiteral("Antioquia")));
                // The refusal is raised as an exception out of Click. MessageOf catches it inside
                // the body, so the same dialog can be used for the next step.
                EXPECT_EQ(MessageOf([&] { f.BitBtnAceptar->Click(); }),
                          QStringLiteral("Debe seleccionar un Municipio o Localidad Válidos."));
                EXPECT_EQ(f.ModalResult(), mrNone);
                f.vtsDivPol->SetFocusedNode(nullptr);
                f.BitBtnAceptar->Click();
                EXPECT_EQ(f.ModalResult(), mrOk);
            },
            mrNone),
        QStringLiteral("TFrmPolitica"));
    button->Click();
    // OK with no node: the codes stay as they were.
    EXPECT_EQ(Codes(locations), (QVariantList{1, 11, 1}));
    // Ends the edit left by the first dialog, so the dsEdit checked after Cancel comes from the
    // second one.
    locations->Post();

    driver.AnswerModal(Acting([](TFrmPolitica& f) { f.BitBtnCancel->Click(); }, mrNone),
                       QStringLiteral("TFrmPolitica"));
    button->Click();
    EXPECT_EQ(locations->State(), dsEdit);
    // Cancel does not keep the old codes: 1, 11, 1 is overwritten with zeros, in a record that is
    // still to be posted.
    EXPECT_EQ(Codes(locations), (QVariantList{0, 0, 0}));
}

TEST_P(DivPolEnMotores, SearchOpensEveryPathAndNextWalksTheLoadedNames) {
    driver.AnswerModal(
        Acting(
            [&](TFrmPolitica& f) {
                // Next is enabled only by a search that found something; a failed search leaves it
                // disabled.
                EXPECT_FALSE(f.BitBtnSiguiente->Enabled());
                f.EdtBuscar->SetText(QStringLiteral("zzqx"));
                EXPECT_EQ(MessageOf([&] { f.BitBtnBuscar->Click(); }),
                          QStringLiteral("No se han encontrado coincidencias."));
                EXPECT_FALSE(f.BitBtnSiguiente->Enabled());

                // The blanks around the text and its case must not matter: " san " has to match
                // "Santander" and "San Cristóbal" alike.
                f.EdtBuscar->SetText(QStringLiteral(" san "));
                QChar enter(13);
                f.EdtBuscarKeyPress(f.EdtBuscar, enter);
                EXPECT_TRUE(f.BitBtnSiguiente->Enabled());
                // The matching rows' paths are open, in several departments and countries.
                EXPECT_NE(Find(f, QStringLiteral("M"), QStringLiteral("Santa Marta")), nullptr);
                EXPECT_NE(Find(f, QStringLiteral("L"), QStringLiteral("San Cristóbal")), nullptr);
                // Municipality 1 exists in many departments: Cali's locality is under Cali.
                TVirtualNode* comuna =
                    Find(f, QStringLiteral("L"), QStringLiteral("Comuna 19 - San Fernando"));
                ASSERT_NE(comuna, nullptr);
                EXPECT_EQ(Dato(f, f.vtsDivPol->GetParent(comuna))->Nombre, QStringLiteral("Cali"));
                // The expected matches are collected from the loaded tree in its own order, across
                // all levels, so the test does not depend on a fixed list of names.
                QList<TVirtualNode*> expected;
                bool department = false;
                for (TVirtualNode* n = f.vtsDivPol->GetFirstNoInit(); n; n = f.vtsDivPol->GetNextNoInit(n))
                    if (Dato(f, n)->Nombre.toUpper().contains(QStringLiteral("SAN"))) {
                        expected << n;
                        department |= Dato(f, n)->Tipo == QLatin1String("D");
                    }
                EXPECT_TRUE(department); // "Santander" is met too
                // Makes sure that the walk below really takes several steps.
                ASSERT_GT(expected.size(), 3);
                // The search itself focuses the first match, so the loop starts at 1: four
                // matches, for example, need three clicks on Next.
                QList<TVirtualNode*> met{f.vtsDivPol->FocusedNode()};
                for (int i = 1; i < expected.size(); ++i) {
                    f.BitBtnSiguiente->Click();
                    met << f.vtsDivPol->FocusedNode();
                    EXPECT_TRUE(f.vtsDivPol->Selected(met.last()));
                }
                EXPECT_EQ(met, expected);
                // Going past the last match raises a message and leaves the focus where it was;
                // the walk does not wrap round to the start.
                EXPECT_EQ(MessageOf([&] { f.BitBtnSiguiente->Click(); }),
                          QStringLiteral("No se han encontrado más coincidencias."));
                EXPECT_EQ(f.vtsDivPol->FocusedNode(), expected.last());

                // A second search loads nothing twice.
                const int total = f.vtsDivPol->TotalCount();
                f.BitBtnBuscar->Click();
                EXPECT_EQ(f.vtsDivPol->TotalCount(), total);
                // The search starts again from the top, although the focus was on the last match.
                EXPECT_EQ(f.vtsDivPol->FocusedNode(), expected.first());
            },
            mrCancel),
        QStringLiteral("TFrmPolitica"));
    button->Click();
}

// The button checks for a data source, then its dataset, then a server. Each step here supplies
// one missing piece, so the next refusal comes up.
TEST_F(DivPolTest, ButtonRefusalsAndWrappedErrors) {
    TZsDivPol bare(form);
    EXPECT_EQ(MessageOf([&] { bare.Click(); }), QStringLiteral("No se ha asociado un Datasource."));
    TDataSource empty;
    bare.SetDataSource(&empty);
    EXPECT_EQ(MessageOf([&] { bare.Click(); }),
              QStringLiteral("El Datasource asociado no posee un dataset asignado"));
    TClientDataSet memory;
    memory.FieldDefs().Add(QStringLiteral("COD_PAIS"), TFieldType::ftSmallint);
    memory.CreateDataSet();
    TDataSource memorySource;
    memorySource.SetDataSet(&memory);
    bare.SetDataSource(&memorySource);
    // A dataset created in memory brings no remote server along, so the button still has none.
    EXPECT_EQ(MessageOf([&] { bare.Click(); }), QStringLiteral("No se ha asociado un servidor DCOM válido"));

    // The data source brought the location dataset's server along, also when set by name as a
    // form's resource does.
    EXPECT_EQ(button->RemoteServer(), connection);
    TZsDivPol byName(form);
    // setProperty returns true only for a declared property that accepts the value, so a missing
    // declaration or an unsuitable type stops the test here.
    ASSERT_TRUE(byName.setProperty("DataSource", QVariant::fromValue(source)));
    EXPECT_EQ(byName.property("RemoteServer").value<TCustomRemoteServer*>(), connection);
    // A failure after the dialog carries the prefix.
    locations->Close();
    // Even Cancel has codes to write, namely zeros, and here the dataset that should take them is
    // closed.
    driver.AnswerModal(mrCancel, QStringLiteral("TFrmPolitica"));
    const QString message = MessageOf([&] { button->Click(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error asignando División Política: ")))
        << message.toStdString();
    // The message must be longer than the prefix, so the text of the underlying error is passed on
    // too.
    EXPECT_GT(message.size(), QStringLiteral("Error asignando División Política: ").size());
}

// Checks nothing about the pictures: it saves one of the dialog opened on the record's codes and
// one after a search and a single Next, for a person to look at.
TEST_F(DivPolTest, RenderedForLooking) {
    SetCodes(locations, {1, 11, 1});
    driver.AnswerModal(Acting(
                           [&](TFrmPolitica& f) {
                               SaveScreen(f.Widget(), QStringLiteral("divpol"));
                               f.EdtBuscar->SetText(QStringLiteral("san"));
                               f.BitBtnBuscar->Click();
                               f.BitBtnSiguiente->Click();
                               SaveScreen(f.Widget(), QStringLiteral("divpol_buscar"));
                           },
                           mrCancel),
                       QStringLiteral("TFrmPolitica"));
    button->Click();
}

} // namespace
