// The organisation-level picker on the demo company's capture tree: nodes opened on demand, the
// full load for searching, searches by node key and by name with their messages, and the values
// the button keeps after a node was accepted.

#include "PickersFixture.h"
#include "module/data/PostgresDemo.h"

#include <QScrollBar>
#include <QSet>
#include <QTreeView>

#include "appserver/SqlBackend.h"
#include "module/controls/UArbol.h"
#include "module/controls/ZsNivel.h"
#include "platform/dbctrls/TDBLookupComboBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TVirtualStringTree.h"
#include "platform/ui/TreeViewLook.h"

namespace {

using namespace pickers_test;

// Runs the step and hands back the text of the platform Exception it raised. A step that raises
// nothing gives a null string, so comparing with the expected text also fails when the refusal did
// not happen. Exceptions of other types are not caught and reach the test runner.
QString MessageOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

/// A scripted answer that acts on the tree form like a user, then closes it with `result`.
template <class F> TTestUIDriver::TModalAnswer Acting(F body, int result) {
    // The body is captured by copy, but whatever it captured by reference still points into the
    // test, so the dialog must run while those locals live. The cast is unchecked: use this only
    // for answers given to a TFrmGnArbol. A failed ASSERT_ leaves only the body, and `result` is
    // still returned. Tests pass mrNone when the body has already closed the form through its own
    // controls, and mrCancel when the form is to be closed after the body.
    return [body, result](TCustomForm& form) {
        body(static_cast<TFrmGnArbol&>(form));
        return result;
    };
}

// Fixture with one picker on the shared form and connection. A test queues an answer on the
// driver, calls EjecutarFrmNiveles, which runs that answer inside the open dialog, and afterwards
// reads what the picker kept in BtnOK and Niveles.
class ArbolTest : public PickersTest {
protected:
    // The base set-up comes first because it creates the form that becomes the picker's owner and
    // the connection it reads through.
    void SetUp() override {
        PickersTest::SetUp();
        nivel = new TZNivel(form);
        nivel->SetName(QStringLiteral("ZNivel1"));
        nivel->SetDataBaseName(connection);
    }

    // The type given to GetNodeData is not checked against the node, so this is the one place that
    // states which record the tree holds. The result points at the node's own record.
    static TDatoNivel* Dato(TFrmGnArbol& f, TVirtualNode* node) {
        return f.vstGnArbol->GetNodeData<TDatoNivel>(node);
    }
    /// The node with that name among the nodes loaded now.
    static TVirtualNode* Find(TFrmGnArbol& f, const QString& name) {
        // Walks in tree order and returns the first match, so a name used twice yields the upper
        // node. A node under a branch that was not opened yet is not found and gives nullptr,
        // which is why tests open the parent first.
        for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n; n = f.vstGnArbol->GetNextNoInit(n))
            if (Dato(f, n)->NOM_NIVE == name) return n;
        return nullptr;
    }
    // Names in tree order, taken from the node records rather than from the rows on screen, so
    // loaded nodes inside closed branches are included.
    static QStringList Names(TFrmGnArbol& f) {
        QStringList names;
        for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n; n = f.vstGnArbol->GetNextNoInit(n))
            names << Dato(f, n)->NOM_NIVE;
        return names;
    }
    // DblClick takes no node and acts on the focused one, so the focus has to be set first. This
    // calls the tree's method directly and sends no mouse event, unlike DoubleClickRow in the
    // keyboard and mouse test.
    static void OpenByDoubleClick(TFrmGnArbol& f, TVirtualNode* node) {
        f.vstGnArbol->SetFocusedNode(node);
        f.vstGnArbol->DblClick();
    }
    /// Parent key and level of a node as the database holds them.
    QPair<int, int> Stored(int rmt) {
        // Bound to company 1, tree 1 of kind 'BI', like the dialogs whose result it checks. A root
        // has parent key 0 and level 1, so it comes back as (0, 1).
        const auto rows =
            Rows(QStringLiteral("SELECT RMT_ANTE, NUM_NIVE FROM GN_ANIVE WHERE COD_EMPR = 1 AND "
                                "COD_ARBO = 1 AND IDE_ARBO = 'BI' AND RMT_ANIV = %1")
                     .arg(rmt));
        EXPECT_EQ(rows.size(), 1);
        // With no row the expectation above has already failed; (-1, -1) lets the caller go on
        // without indexing an empty list, and it equals no real parent and level.
        return rows.isEmpty() ? QPair<int, int>{-1, -1}
                              : QPair<int, int>{rows[0][0].toInt(), rows[0][1].toInt()};
    }

    // Created anew for each test with the form as owner, so the tests never delete it themselves.
    TZNivel* nivel = nullptr;
};

// Tests declared on this class with TEST_P run once per database engine; those declared with
// TEST_F on ArbolTest run once.
class ArbolEnMotores : public data_test::OnBothEngines<ArbolTest> {};

// Bool() yields false and true, giving two runs of each test, and EngineName turns the value into
// the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Motores, ArbolEnMotores, ::testing::Bool(), data_test::EngineName);

// The body runs inside EjecutarFrmNiveles, so everything that needs the form is checked there.
// Only the chosen key is carried out, to be compared with the parents stored in the database.
TEST_P(ArbolEnMotores, NodeAtDepthThreeOpenedOnDemandIsAcceptedWithItsPathAndLevels) {
    int chosen = 0;
    QString path;
    QString text;
    // The answer has to be queued before EjecutarFrmNiveles, because that call opens the dialog
    // and does not return until it is closed.
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               // Only the roots are there at first; nothing may be searched yet.
                               EXPECT_GT(f.vstGnArbol->RootNodeCount(), 0);
                               // Equal counts mean that no root has a loaded child yet.
                               EXPECT_EQ(f.vstGnArbol->TotalCount(), f.vstGnArbol->RootNodeCount());
                               // The call names a tree, so there is nothing to choose. The test
                               // that passes tree 0 expects this combo enabled.
                               EXPECT_FALSE(f.DBCmbNomArbo->Enabled());
                               EXPECT_FALSE(f.EdtFiltro->Enabled());
                               TVirtualNode* root = f.vstGnArbol->GetFirst();
                               OpenByDoubleClick(f, root);
                               const int afterFirst = f.vstGnArbol->TotalCount();
                               ASSERT_GT(root->ChildCount(), 0);
                               OpenByDoubleClick(f, root); // children already shown: nothing is added twice
                               EXPECT_EQ(f.vstGnArbol->TotalCount(), afterFirst);
                               TVirtualNode* second = root->Children.front();
                               OpenByDoubleClick(f, second);
                               ASSERT_GT(second->ChildCount(), 0);
                               TVirtualNode* third = second->Children.front();
                               // The third node is focused but not opened: accepting works on the
                               // focused node and does not need its children.
                               f.vstGnArbol->SetFocusedNode(third);
                               chosen = Dato(f, third)->RMT_ANIV;
                               text = f.vstGnArbol->Text(third, 0);
                               EXPECT_EQ(text, QStringLiteral("[%1 - %2] %3")
                                                   .arg(Dato(f, third)->COD_NIVE)
                                                   .arg(chosen)
                                                   .arg(Dato(f, third)->NOM_NIVE));
                               // Accepting fills the form's path, key, company and level codes,
                               // which are read here while the form still exists.
                               f.BitBtnAceptar->Click();
                               path = f.gStNomNivParent;
                               EXPECT_EQ(path, Dato(f, root)->NOM_NIVE + QStringLiteral(" - ") +
                                                   Dato(f, second)->NOM_NIVE + QStringLiteral(" - ") +
                                                   Dato(f, third)->NOM_NIVE);
                               EXPECT_EQ(f.gInRmtNive, chosen);
                               EXPECT_EQ(f.gSmCodEmpr, 1);
                               // The index is the level, so slot 3 belongs to the third node. This
                               // array holds level codes (COD_NIVE), while the picker's Niveles
                               // holds node keys (RMT_ANIV).
                               EXPECT_EQ(f.gArInCodNiveles[3], Dato(f, third)->COD_NIVE);
                           },
                           mrNone),
                       QStringLiteral("TFrmGnArbol"));
    // Arguments are company, tree code and tree kind. The call returns 0 here although a node was
    // accepted, so acceptance has to be read from BtnOK.
    EXPECT_EQ(nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI")), 0);
    ASSERT_TRUE(nivel->BtnOK);

    // The keys by level follow the parents stored in the database.
    const auto third = Stored(chosen);
    // Each pair is (parent key, level), so the check climbs from the chosen node: its parent must
    // be at level 2, and that node's parent must be a root.
    EXPECT_EQ(third.second, 3);
    const auto second = Stored(third.first);
    EXPECT_EQ(second.second, 2);
    EXPECT_EQ(Stored(second.first), qMakePair(0, 1));
    // Slot 0 repeats the chosen key and slot n holds the key of the ancestor at level n. For a
    // level 3 node that is root, second and chosen in slots 1 to 3, with slots 4 to 7 left at
    // zero.
    const TArInNiveles expected{chosen, second.first, third.first, chosen, 0, 0, 0, 0};
    EXPECT_EQ(nivel->Niveles, expected);
}

// As a user at the keyboard and mouse: buttons before anything is read, opening by the button,
// Right, + and double click, Enter accepting the focused node and Escape or "Cancelar" closing
// without a choice.
TEST_F(ArbolTest, NodesOpenLikeAnyTreeAndEnterAcceptsWhileEscapeAndCancelarLeaveTheLevels) {
    using namespace tree_look;
    // A branch just opened, with no units under it yet.
    const std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
    // Written straight to the SQLite file before the dialog opens, since the roots are read when
    // it does. The unit's name lives in this table and its place in the tree in the next one; the
    // two rows meet through level 1, code 990 and IDE_NIVE 1.
    db->Execute(
        QStringLiteral("INSERT INTO GN_NIVEL (COD_EMPR, COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE, "
                       "NOM_NIVE) VALUES (1, 1, 'BI', 1, 990, 1, 'Sucursal en Apertura')"));
    // Parent key 0 and level 1 make it a root, and NULL with 'S' in the last two columns keeps it
    // visible. Roots come in key order, so 99990 puts it after the demo branches, where it is
    // looked up later as the last one.
    db->Execute(
        QStringLiteral("INSERT INTO GN_ANIVE (COD_EMPR, COD_ARBO, IDE_ARBO, RMT_ANIV, RMT_ANTE, NUM_NIVE, "
                       "COD_NIVE, IDE_NIVE, EST_ACTI, PER_MOVI) VALUES (1, 1, 'BI', 99990, 0, 1, 990, 1, "
                       "NULL, 'S')"));
    int chosen = 0;
    driver.AnswerModal(
        Acting(
            [&](TFrmGnArbol& f) {
                TVirtualStringTree* tree = f.vstGnArbol;
                QTreeView* view = tree->TreeView();
                QStringList roots;
                for (TVirtualNode* n = tree->GetFirstNoInit(); n; n = tree->GetNextSibling(n)) {
                    roots << tree->Text(n, 0);
                    // Each root shows a button before its children are read, even the new branch
                    // that has none. The tree finds out only when the node is opened.
                    EXPECT_TRUE(ButtonShown(tree, n)) << tree->Text(n, 0).toStdString();
                }
                EXPECT_EQ(RowsShown(tree), roots);
                TVirtualNode* root = tree->GetFirst();

                ClickButton(tree, root);
                ASSERT_GT(root->ChildCount(), 0);
                QStringList divisions;
                for (TVirtualNode* d : root->Children)
                    divisions << tree->Text(d, 0);
                // Takes the first root, its divisions and one row more: with three divisions that
                // is five rows. The extra row must be the second root, which shows that only the
                // clicked branch opened.
                EXPECT_EQ(RowsShown(tree).mid(0, divisions.size() + 2),
                          QStringList{roots[0]} + divisions + QStringList{roots.value(1)});

                TVirtualNode* division = Find(f, QStringLiteral("Gerencia de Operaciones"));
                ASSERT_NE(division, nullptr);
                ClickRow(tree, division);
                EXPECT_EQ(tree->FocusedNode(), division);
                // The key goes to the row focused by the click before it, so the order of the two
                // matters.
                QTest::keyClick(view, Qt::Key_Right);
                ASSERT_TRUE(tree->Expanded(division));
                TVirtualNode* plant = Find(f, QStringLiteral("Planta de Producción"));
                ASSERT_NE(plant, nullptr);
                // Here the focus moves through the view's current index instead of a click, so +
                // is shown to work on a row reached without the mouse.
                view->setCurrentIndex(tree->IndexOf(plant));
                QTest::keyClick(view, Qt::Key_Plus);
                EXPECT_TRUE(tree->Expanded(plant));
                // A line without shifts loses its button; the packing line opens on its shifts.
                TVirtualNode* processing = Find(f, QStringLiteral("Línea de Procesamiento"));
                ASSERT_NE(processing, nullptr);
                EXPECT_TRUE(ButtonShown(tree, processing));
                DoubleClickRow(tree, processing);
                EXPECT_FALSE(ButtonShown(tree, processing));
                EXPECT_FALSE(tree->Expanded(processing));
                TVirtualNode* section = Find(f, QStringLiteral("Línea de Empaque"));
                ASSERT_NE(section, nullptr);
                DoubleClickRow(tree, section);
                ASSERT_TRUE(tree->Expanded(section));
                // The text is built from the second child's code and key, so the row passes only
                // if that child is the one named "Turno Tarde".
                EXPECT_TRUE(RowsShown(tree).contains(QStringLiteral("[%1 - %2] Turno Tarde")
                                                         .arg(Dato(f, section->Children[1])->COD_NIVE)
                                                         .arg(Dato(f, section->Children[1])->RMT_ANIV)));
                // The tree has five levels: the shifts below a section show no button.
                TVirtualNode* shift = section->Children.front();
                EXPECT_EQ(Dato(f, shift)->NUM_NIVE, 5);
                EXPECT_FALSE(ButtonShown(tree, shift));

                // The new branch has nothing under it: its button goes when it is opened.
                TVirtualNode* apertura = tree->GetLastChild(nullptr);
                // GetLastChild with a null parent answers for the top level. The name check makes
                // sure the inserted branch is the one being tested before its button is judged.
                EXPECT_EQ(Dato(f, apertura)->NOM_NIVE, QStringLiteral("Sucursal en Apertura"));
                DoubleClickRow(tree, apertura);
                EXPECT_FALSE(ButtonShown(tree, apertura));
                EXPECT_FALSE(tree->Expanded(apertura));

                // Enter accepts the focused node.
                ClickRow(tree, section);
                // Read before Enter is pressed, while the node is known to be there.
                chosen = Dato(f, section)->RMT_ANIV;
                QTest::keyClick(view, Qt::Key_Return);
                EXPECT_EQ(f.ModalResult(), mrOk);
            },
            mrNone),
        QStringLiteral("TFrmGnArbol"));
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
    ASSERT_TRUE(nivel->BtnOK);
    // The packing line stands one level above the shifts at level 5, so its key appears in slot 4
    // as well as in slot 0.
    EXPECT_EQ(nivel->Niveles[0], chosen);
    EXPECT_EQ(nivel->Niveles[4], chosen);

    // Escape, and a click on "Cancelar": closed without a choice, the levels kept.
    const TArInNiveles kept = nivel->Niveles;
    // Opens the dialog again, focuses the first root so that there is a node that could have been
    // accepted, and closes it in the given way. The levels must equal the copy taken after the
    // accepted run, so a cancelled dialog neither clears nor replaces them.
    const auto closing = [&](const std::function<void(TFrmGnArbol&)>& close) {
        driver.AnswerModal(Acting(
                               [&](TFrmGnArbol& f) {
                                   TVirtualStringTree* tree = f.vstGnArbol;
                                   ClickRow(tree, tree->GetFirst());
                                   ASSERT_EQ(tree->FocusedNode(), tree->GetFirst());
                                   close(f);
                                   EXPECT_EQ(f.ModalResult(), mrCancel);
                               },
                               mrNone),
                           QStringLiteral("TFrmGnArbol"));
        // Called inside the lambda, so the references the queued answer holds to `close` are still
        // valid when the dialog runs it.
        nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
        EXPECT_FALSE(nivel->BtnOK);
        EXPECT_EQ(nivel->Niveles, kept);
    };
    closing([](TFrmGnArbol& f) { QTest::keyClick(f.vstGnArbol->TreeView(), Qt::Key_Escape); });
    closing([](TFrmGnArbol& f) {
        QTest::mouseClick(f.BitBtnCancelar->Widget(), Qt::LeftButton, Qt::NoModifier,
                          f.BitBtnCancelar->Widget()->rect().center());
    });

    // Enter with no node focused: the refusal, and the dialog stays open.
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               f.vstGnArbol->SetFocusedNode(nullptr);
                               QTest::keyClick(f.vstGnArbol->TreeView(), Qt::Key_Return);
                               // No result was set by the refused Enter, so the form would stay
                               // open; the mrCancel passed below is what ends this dialog.
                               EXPECT_EQ(f.ModalResult(), mrNone);
                           },
                           mrCancel),
                       QStringLiteral("TFrmGnArbol"));
    // The refusal appears as a message box while the tree dialog is open, so its reply must be
    // queued before the dialog starts. When the button is clicked from code in another test, the
    // same text arrives as an exception instead.
    driver.AnswerMessage(mrOk);
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
    EXPECT_EQ(driver.Messages(),
              QStringList{QStringLiteral("Debe seleccionar un nivel del árbol válido...")});
}

// Compares the two ways of loading on the same tree: branch by branch, where hidden nodes must not
// appear, and the full load, where a visible node with a hidden parent must still be kept.
TEST_P(ArbolEnMotores, HiddenNodesOnDemandAndOrphansBecomeRootsInTheFullLoad) {
    driver.AnswerModal(
        Acting(
            [&](TFrmGnArbol& f) {
                // The first division of the first branch holds the closed department and the archive.
                TVirtualNode* root = f.vstGnArbol->GetFirst();
                OpenByDoubleClick(f, root);
                TVirtualNode* division = root->Children.front();
                OpenByDoubleClick(f, division);
                // Without this check the two absences below would also pass if the division had
                // not opened at all.
                EXPECT_GT(division->ChildCount(), 0);
                QStringList onDemand = Names(f);
                EXPECT_FALSE(onDemand.contains(QStringLiteral("Departamento de Archivo Central (cerrado)")));
                EXPECT_FALSE(onDemand.contains(QStringLiteral("Archivo Histórico")));

                // Ticking the box is what loads the whole tree and then enables the search
                // controls.
                f.ChkBuscar->SetChecked(true);
                EXPECT_TRUE(f.gBoArbolCargado);
                EXPECT_TRUE(f.GrbBuscar->Enabled() && f.CmbCampo->Enabled() && f.EdtFiltro->Enabled() &&
                            f.SpdBtnBuscar->Enabled());
                const QStringList all = Names(f);
                EXPECT_FALSE(all.contains(QStringLiteral("Departamento de Archivo Central (cerrado)")));
                EXPECT_FALSE(all.contains(QStringLiteral("Archivo Histórico")));
                // Its parent is hidden, so the closed department's child stands at the top.
                TVirtualNode* orphan = Find(f, QStringLiteral("Correspondencia"));
                EXPECT_NE(orphan, nullptr);
                // A null parent means the node is at the top level, although its stored level is
                // deeper.
                EXPECT_EQ(f.vstGnArbol->GetParent(orphan), nullptr);
                // Every other node hangs under the node its stored parent key names.
                int checked = 0;
                for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n;
                     n = f.vstGnArbol->GetNextNoInit(n)) {
                    TVirtualNode* parent = f.vstGnArbol->GetParent(n);
                    // Real roots and orphans have no parent node to compare with, so they are
                    // skipped.
                    if (!parent) continue;
                    EXPECT_EQ(Dato(f, parent)->RMT_ANIV, Dato(f, n)->RMT_ANTE);
                    // For each attached node the stored level is exactly one more than its
                    // parent's, so no level is skipped.
                    EXPECT_EQ(Dato(f, parent)->NUM_NIVE + 1, Dato(f, n)->NUM_NIVE);
                    ++checked;
                }
                // Guards the loop above: if nearly all nodes had landed at the top, it would
                // compare almost nothing and still pass.
                EXPECT_GT(checked, 50);
                // Counts the nodes that may be shown: joined to their name, EST_ACTI empty or 'N',
                // and PER_MOVI 'S'. No condition on the parent is made, so orphans count too, and
                // the equality below fails if the load drops or repeats a node.
                const auto visible =
                    Rows(QStringLiteral("SELECT COUNT(*) FROM GN_ANIVE A, GN_NIVEL N WHERE A.COD_EMPR = "
                                        "N.COD_EMPR AND A.COD_ARBO = "
                                        "N.COD_ARBO AND A.IDE_ARBO = N.IDE_ARBO AND A.NUM_NIVE = N.NUM_NIVE "
                                        "AND A.COD_NIVE = N.COD_NIVE "
                                        "AND A.IDE_NIVE = N.IDE_NIVE AND A.COD_EMPR = 1 AND A.COD_ARBO = 1 "
                                        "AND A.IDE_ARBO = 'BI' AND "
                                        "(A.EST_ACTI IS NULL OR A.EST_ACTI = 'N' OR RTRIM(A.EST_ACTI) = '') "
                                        "AND A.PER_MOVI = 'S'"));
                EXPECT_EQ(f.vstGnArbol->TotalCount(), visible.value(0).value(0).toInt());

                // Unticking keeps the loaded tree and switches the search off.
                f.ChkBuscar->SetChecked(false);
                EXPECT_FALSE(f.EdtFiltro->Enabled());
                EXPECT_EQ(f.vstGnArbol->TotalCount(), visible.value(0).value(0).toInt());
            },
            mrCancel),
        QStringLiteral("TFrmGnArbol"));
    // A mark that neither a cleared array nor a real choice would leave: if the cancelled dialog
    // touched the levels, slot 0 would no longer be 5.
    nivel->Niveles.fill(5);
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
    // Closed without accepting: nothing taken.
    EXPECT_FALSE(nivel->BtnOK);
    EXPECT_EQ(nivel->Niveles[0], 5);
}

// Missing input is refused with an exception, which MessageOf reads, while a search without a
// further match shows a message box, which the driver records. That is why the two are checked in
// different ways.
TEST_P(ArbolEnMotores, SearchByKeyAndByNameWithItsMessages) {
    const QString last = QStringLiteral("No se encontraron más coincidencias");
    driver.AnswerModal(
        Acting(
            [&](TFrmGnArbol& f) {
                f.ChkBuscar->SetChecked(true);
                // Index -1 means no field chosen. The filter is given a text so that the missing
                // field is the only reason to refuse.
                f.CmbCampo->SetItemIndex(-1);
                f.EdtFiltro->SetText(QStringLiteral("1"));
                EXPECT_EQ(MessageOf([&] { f.SpdBtnBuscar->Click(); }),
                          QStringLiteral("Debe seleccionar un campo para realizar la búsqueda..."));
                f.CmbCampo->Select(0);
                f.EdtFiltro->SetText(QString());
                EXPECT_EQ(MessageOf([&] { f.SpdBtnBuscar->Click(); }),
                          QStringLiteral("Debe ingresar un valor al filtro para realizar la búsqueda..."));

                // "Nivel" compares the node key (the second number in brackets), not the level code.
                TVirtualNode* target = Find(f, QStringLiteral("Turno Tarde"));
                ASSERT_NE(target, nullptr);
                const int key = Dato(f, target)->RMT_ANIV;
                // Were the key and the level code equal, the search below could not show which of
                // the two it compares.
                ASSERT_NE(key, Dato(f, target)->COD_NIVE);
                f.EdtFiltro->SetText(QString::number(key));
                f.SpdBtnBuscar->Click();
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), target);
                EXPECT_TRUE(f.vstGnArbol->Selected(target));
                // A level code that is no node's key finds nothing.
                QSet<int> keys;
                // All keys are gathered first, because a code may equal the key of some other
                // node. The next loop then stops at the first level code that is nobody's key.
                for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n; n = f.vstGnArbol->GetNextNoInit(n))
                    keys.insert(Dato(f, n)->RMT_ANIV);
                int code = -1;
                for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n && code < 0;
                     n = f.vstGnArbol->GetNextNoInit(n))
                    if (!keys.contains(Dato(f, n)->COD_NIVE)) code = Dato(f, n)->COD_NIVE;
                ASSERT_GE(code, 0);
                f.EdtFiltro->SetText(QString::number(code));
                f.SpdBtnBuscar->Click();
                // A failed search clears the focus left on the previous match, and shows the first
                // of the two messages expected at the end.
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), nullptr);

                // "Nombre": every node whose name holds the trimmed text in any case, in tree order.
                QList<TVirtualNode*> expected;
                // The expected matches are worked out from the records without the search itself,
                // in the same tree order in which the search must meet them.
                for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n; n = f.vstGnArbol->GetNextNoInit(n))
                    if (Dato(f, n)->NOM_NIVE.toUpper().contains(QStringLiteral("TURNO"))) expected << n;
                f.CmbCampo->Select(1);
                f.EdtFiltro->SetText(QStringLiteral("  turno "));
                QList<TVirtualNode*> met;
                for (int i = 0; i < expected.size(); ++i) {
                    // Each click moves on to the next match, so as many clicks as there are
                    // expected nodes must visit each of them once and in order.
                    f.SpdBtnBuscar->Click();
                    met << f.vstGnArbol->FocusedNode();
                }
                EXPECT_EQ(met, expected);
                f.SpdBtnBuscar->Click(); // past the last match: the message, no focused node
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), nullptr);
                f.SpdBtnBuscar->Click(); // and the next search starts from the top again
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), expected.value(0));
                ASSERT_GT(expected.size(), 1);
                f.SpdBtnBuscar->Click();
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), expected.value(1));
                // The text differs from the earlier one only by its spaces, yet the edit alone
                // drops the focus. The next click then finds the first match again; without the
                // restart it would go on to the third.
                f.EdtFiltro->SetText(QStringLiteral("turno")); // editing the filter starts over
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), nullptr);
                f.SpdBtnBuscar->Click();
                EXPECT_EQ(f.vstGnArbol->FocusedNode(), expected.value(0));
            },
            mrCancel),
        QStringLiteral("TFrmGnArbol"));
    // Two replies, one for the level code that matched nothing and one for the click past the last
    // name.
    driver.AnswerMessage(mrOk).AnswerMessage(mrOk);
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
    EXPECT_EQ(driver.Messages(), (QStringList{last, last}));
}

TEST_F(ArbolTest, TreeChosenByTheUserAndRefusals) {
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               EXPECT_TRUE(f.DBCmbNomArbo->Enabled());
                               EXPECT_EQ(f.vstGnArbol->TotalCount(), 0);
                               // Only the capture tree of the company is offered.
                               EXPECT_EQ(f.DBCmbNomArbo->Items()->Count(), 1);
                               // With no tree chosen there is nothing to load, so ticking the box
                               // is refused.
                               EXPECT_EQ(MessageOf([&] { f.ChkBuscar->Click(); }),
                                         QStringLiteral("Debe seleccionar un árbol..."));
                               // Puts the box back to unticked before the other refusal is tried,
                               // whatever state the refused click left it in.
                               f.ChkBuscar->SetChecked(false);
                               EXPECT_EQ(MessageOf([&] { f.BitBtnAceptar->Click(); }),
                                         QStringLiteral("Debe seleccionar un nivel del árbol válido..."));
                               EXPECT_EQ(f.ModalResult(), mrNone);
                               // Choosing the tree sets its code on the form and loads its roots,
                               // which makes a node available to accept.
                               f.DBCmbNomArbo->Select(0);
                               EXPECT_EQ(f.gInCodArbo, 1);
                               EXPECT_GT(f.vstGnArbol->RootNodeCount(), 0);
                               f.vstGnArbol->SetFocusedNode(f.vstGnArbol->GetFirst());
                               f.BitBtnAceptar->Click();
                           },
                           mrNone),
                       QStringLiteral("TFrmGnArbol"));
    // Tree 0 stands for none chosen. After the accepted dialog the picker holds the code the user
    // picked.
    nivel->SetArbol(0);
    nivel->EjecutarFrmNiveles(1, 0, true, QStringLiteral("BI"));
    EXPECT_TRUE(nivel->BtnOK);
    EXPECT_EQ(nivel->Arbol(), 1);
    EXPECT_GT(nivel->Niveles[1], 0);
    // A root was accepted, so its key fills slots 0 and 1 and the deeper slots stay at zero.
    EXPECT_EQ(nivel->Niveles[0], nivel->Niveles[1]);
    EXPECT_EQ(nivel->Niveles[2], 0);

    // Recovering after clearing must give all zeros, so the node accepted above cannot come back.
    nivel->LimpiarNiveles();
    nivel->RecuperarNiveles();
    EXPECT_EQ(nivel->Niveles, TArInNiveles{});
}

TEST_F(ArbolTest, ConnectionSetByNameReachesTheTreeForm) {
    TZNivel byName(form);
    // QObject::setProperty returns true only for a property the class declares; a mistyped name
    // would create a dynamic one and return false. The picker is a local with the form as owner,
    // and it is destroyed before TearDown frees the form.
    ASSERT_TRUE(byName.setProperty("DataBaseName", QVariant::fromValue(connection)));
    // Roots can be read only through a connection, so their presence shows that the one set by
    // name reached the dialog.
    driver.AnswerModal(Acting([&](TFrmGnArbol& f) { EXPECT_GT(f.vstGnArbol->RootNodeCount(), 0); }, mrCancel),
                       QStringLiteral("TFrmGnArbol"));
    byName.EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
    EXPECT_EQ(byName.property("DataBaseName").value<SDCOMConnection*>(), connection);
}

TEST_P(ArbolEnMotores, WithoutACompanyTheTreesOfEveryCompanyAreOfferedByName) {
    // Ordered by company, so the second row is the tree of the higher company code, a different
    // one from the company 1 used elsewhere.
    const auto trees = Rows(QStringLiteral("SELECT NOM_ARBO, COD_EMPR FROM GN_ARBOL WHERE IDE_ARBO = 'BI' "
                                           "AND CAP_FIJA = 'S' ORDER BY COD_EMPR"));
    ASSERT_EQ(trees.size(), 2);
    const QString second = trees[1][0].toString();
    QList<QVariantList> shown;
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               // With company 0 the list spans companies and is keyed by the
                               // tree's name, so the choice is made by name.
                               EXPECT_EQ(f.DBCmbNomArbo->KeyField(), QStringLiteral("NOM_ARBO"));
                               const int index = f.DBCmbNomArbo->ItemList().indexOf(second);
                               ASSERT_GE(index, 0);
                               f.DBCmbNomArbo->Select(index);
                               // The roots are read from the chosen tree's own company.
                               ASSERT_GT(f.vstGnArbol->RootNodeCount(), 0);
                               // GetNextSibling stays on the top level. Each name is wrapped in a
                               // one-value list so that the result has the same shape as what Rows
                               // returns.
                               for (TVirtualNode* n = f.vstGnArbol->GetFirst(); n;
                                    n = f.vstGnArbol->GetNextSibling(n))
                                   shown << QVariantList{Dato(f, n)->NOM_NIVE};
                               f.vstGnArbol->SetFocusedNode(f.vstGnArbol->GetFirst());
                               f.BitBtnAceptar->Click();
                               // The company was passed as 0, so this value can only have come
                               // from the chosen tree.
                               EXPECT_EQ(f.gSmCodEmpr, trees[1][1].toInt());
                           },
                           mrNone),
                       QStringLiteral("TFrmGnArbol"));
    nivel->EjecutarFrmNiveles(0, 0, true, QStringLiteral("BI"));
    ASSERT_TRUE(nivel->BtnOK);
    // Filters by company and kind but not by tree code or visibility, so the comparison holds as
    // long as that company has a single 'BI' tree and no hidden roots. The order by key is the
    // order in which the dialog must show them.
    const auto roots =
        Rows(QStringLiteral("SELECT N.NOM_NIVE FROM GN_ANIVE A, GN_NIVEL N WHERE A.COD_EMPR = "
                            "N.COD_EMPR AND A.COD_ARBO = N.COD_ARBO AND A.IDE_ARBO = N.IDE_ARBO AND "
                            "A.NUM_NIVE = N.NUM_NIVE AND A.COD_NIVE = N.COD_NIVE AND A.IDE_NIVE = "
                            "N.IDE_NIVE AND A.COD_EMPR = %1 AND A.IDE_ARBO = 'BI' AND A.RMT_ANTE = 0 "
                            "ORDER BY A.RMT_ANIV")
                 .arg(trees[1][1].toInt()));
    EXPECT_EQ(shown, roots);
}

TEST_F(ArbolTest, FilterKeysForTheNodeKey) {
    driver.AnswerModal(
        Acting(
            [&](TFrmGnArbol& f) {
                struct Case {
                    int field;
                    QChar key;
                    bool kept;
                };
                // Field 0 is the node key and lets through digits and the control keys, 8 being
                // backspace and 9 tab. Field 1 is the name and also takes letters and spaces.
                const Case cases[] = {{0, QChar('7'), true}, {0, QChar('a'), false}, {0, QChar(' '), false},
                                      {0, QChar(8), true},   {0, QChar(9), true},    {1, QChar('a'), true},
                                      {1, QChar(' '), true}};
                for (const Case& c : cases) {
                    f.CmbCampo->SetItemIndex(c.field);
                    // The handler takes the key by reference and sets it to null to swallow it, so
                    // each case works on a copy and the original stays available for the failure
                    // text.
                    QChar key = c.key;
                    f.EdtFiltroKeyPress(f.EdtFiltro, key);
                    EXPECT_EQ(!key.isNull(), c.kept) << c.field << " " << int(c.key.unicode());
                }
                // Enter runs the search, whose refusal then names the empty filter.
                f.ChkBuscar->SetChecked(true);
                f.CmbCampo->SetItemIndex(0);
                f.EdtFiltro->SetText(QString());
                // Has to be a variable, since the handler takes the key by reference. 13 is the
                // Enter key.
                QChar enter(13);
                EXPECT_EQ(MessageOf([&] { f.EdtFiltroKeyPress(f.EdtFiltro, enter); }),
                          QStringLiteral("Debe ingresar un valor al filtro para realizar la búsqueda..."));
            },
            mrCancel),
        QStringLiteral("TFrmGnArbol"));
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
}

// Saves two pictures for people to look at, one of a branch opened by hand and one after a search.
// The few checks cover only how the match is scrolled into view.
TEST_F(ArbolTest, RenderedForLooking) {
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               TVirtualNode* root = f.vstGnArbol->GetFirst();
                               OpenByDoubleClick(f, root);
                               TVirtualNode* division = root->Children.back();
                               OpenByDoubleClick(f, division);
                               // Focus and selection are set separately so that the picture shows
                               // the row as a user's click would leave it. The last division must
                               // have children for this to work.
                               f.vstGnArbol->SetFocusedNode(division->Children.front());
                               f.vstGnArbol->SetSelected(division->Children.front(), true);
                               SaveScreen(f.Widget(), QStringLiteral("arbol"));
                               f.ChkBuscar->SetChecked(true);
                               f.CmbCampo->Select(1);
                               f.EdtFiltro->SetText(QStringLiteral("turno"));
                               f.SpdBtnBuscar->Click();
                               // The deep match is brought into view without hiding the start of the rows.
                               ASSERT_NE(f.vstGnArbol->FocusedNode(), nullptr);
                               // Levels count from 0 here, so 3 means the fourth level or deeper,
                               // far enough in for its indentation to tempt the view to scroll
                               // sideways.
                               EXPECT_GE(f.vstGnArbol->GetNodeLevel(f.vstGnArbol->FocusedNode()), 3);
                               EXPECT_EQ(f.vstGnArbol->TreeView()->horizontalScrollBar()->value(), 0);
                               SaveScreen(f.Widget(), QStringLiteral("arbol_buscar"));
                           },
                           mrCancel),
                       QStringLiteral("TFrmGnArbol"));
    nivel->EjecutarFrmNiveles(1, 1, QStringLiteral("BI"));
}

TEST_P(ArbolEnMotores, FullLoadOfALargeTreeKeepsEveryParent) {
    // Tree 3 of the company: 19,531 nodes, five children each, seven levels deep.
    const QString nodes = QStringLiteral(
        "WITH RECURSIVE K(C) AS (SELECT 0 UNION ALL SELECT C + 1 FROM K WHERE C < 4), "
        "T(N, P, L) AS (SELECT 1, 0, 1 UNION ALL SELECT 5 * (T.N - 1) + 2 + K.C, T.N, T.L + 1 FROM T, K "
        "WHERE T.L < 7) ");
    // The tree is set up in the database itself: the program may not write organisation trees.
    const std::unique_ptr<SqlBackend> db = OpenDatabase();
    auto execute = [&](const QString& sql) { db->Execute(sql); };
    // Code 3 keeps the tree apart from the demo tree, and seven levels match the depth of the
    // generated nodes.
    execute(
        QStringLiteral("INSERT INTO GN_ARBOL (COD_EMPR, COD_ARBO, IDE_ARBO, NOM_ARBO, CAN_NIVE, CAP_FIJA) "
                       "VALUES (1, 3, 'BI', 'Estructura Masiva', 7, 'S')"));
    // K yields 0 to 4, and node N gets the children 5 * (N - 1) + 2 + C: node 1 has 2 to 6, node 2
    // has 7 to 11. Down to level 7 that makes 1 + 5 + 25 + 125 + 625 + 3125 + 15625 = 19531 nodes,
    // numbered without gaps level by level.
    execute(
        QStringLiteral("INSERT INTO GN_NIVEL (COD_EMPR, COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE, "
                       "NOM_NIVE) ") +
        nodes + QStringLiteral("SELECT 1, 3, 'BI', L, N, 1, 'Unidad ' || N FROM T"));
    // A node's key is 100000 plus its number while its level code is the bare number, so the two
    // cannot be confused. Node 7 has key 100007 and parent key 100002; node 1 has no parent and
    // gets 0.
    execute(
        QStringLiteral("INSERT INTO GN_ANIVE (COD_EMPR, COD_ARBO, IDE_ARBO, RMT_ANIV, RMT_ANTE, NUM_NIVE, "
                       "COD_NIVE, IDE_NIVE, EST_ACTI, PER_MOVI) ") +
        nodes +
        QStringLiteral("SELECT 1, 3, 'BI', 100000 + N, CASE WHEN P = 0 THEN 0 ELSE 100000 + P END, L, N, 1, "
                       "NULL, 'S' FROM T"));
    driver.AnswerModal(Acting(
                           [&](TFrmGnArbol& f) {
                               // Only the single root is read at first, even for a tree of this
                               // size.
                               EXPECT_EQ(f.vstGnArbol->TotalCount(), 1);
                               f.ChkBuscar->SetChecked(true);
                               ASSERT_EQ(f.vstGnArbol->TotalCount(), 19531);
                               int deepest = 0;
                               for (TVirtualNode* n = f.vstGnArbol->GetFirstNoInit(); n;
                                    n = f.vstGnArbol->GetNextNoInit(n)) {
                                   const TDatoNivel* d = Dato(f, n);
                                   TVirtualNode* parent = f.vstGnArbol->GetParent(n);
                                   // A node without a parent must have 0 stored, so in this tree
                                   // no node may end up at the top except the root. ASSERT ends
                                   // the walk at the first wrong node instead of reporting
                                   // thousands.
                                   ASSERT_EQ(parent ? Dato(f, parent)->RMT_ANIV : 0, d->RMT_ANTE)
                                       << d->RMT_ANIV;
                                   // The tree counts levels from 0 and the database from 1.
                                   ASSERT_EQ(f.vstGnArbol->GetNodeLevel(n) + 1, d->NUM_NIVE);
                                   deepest = std::max(deepest, int(d->NUM_NIVE));
                               }
                               EXPECT_EQ(deepest, 7);
                               f.CmbCampo->Select(0);
                               // The key of the last node, 100000 + 19531, which is on the deepest
                               // level and so fills all the level slots when accepted.
                               f.EdtFiltro->SetText(QStringLiteral("119531"));
                               f.SpdBtnBuscar->Click();
                               ASSERT_NE(f.vstGnArbol->FocusedNode(), nullptr);
                               f.BitBtnAceptar->Click();
                           },
                           mrNone),
                       QStringLiteral("TFrmGnArbol"));
    nivel->EjecutarFrmNiveles(1, 3, QStringLiteral("BI"));
    ASSERT_TRUE(nivel->BtnOK);
    // The last node's ancestors in the five-way tree, one per level.
    TArInNiveles expected{};
    expected[0] = 119531;
    // Inverts the numbering: the parent of n is (n - 2) / 5 + 1 in whole numbers. From level 7 up
    // to level 1 this gives 19531, 3906, 781, 156, 31, 6 and 1, so slot 7 holds 119531 and slot 1
    // holds 100001.
    for (int n = 19531, level = 7; level >= 1; n = (n - 2) / 5 + 1, --level)
        expected[size_t(level)] = 100000 + n;
    EXPECT_EQ(nivel->Niveles, expected);
}

} // namespace
