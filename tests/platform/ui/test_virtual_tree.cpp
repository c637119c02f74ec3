// The virtual tree: children on demand, node records, navigation, focus and selection,
// and a large tree built inside an update bracket.

#include "platform/ui/TForm.h"
#include "platform/ui/TVirtualStringTree.h"
#include "platform/ui/TreeViewLook.h"

#include <QAbstractItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The record each node carries, reached through GetNodeData. It holds a QString, so it has to be
// properly constructed and destroyed along with its node.
struct TDatoNivel {
    int Codigo = 0;
    QString Nombre;
};

// Country -> department -> municipality, children asked for only when needed.
class OnDemandTree : public ::testing::Test {
protected:
    // Wires the tree so that the handlers produce all content. A node's code is built from its
    // parent's, which works because a parent is initialized before its children, and the two lists
    // log the calls for the tests to compare.
    void SetUp() override {
        tree = new TVirtualStringTree(&form);
        tree->SetParent(&form);
        tree->OnInitNode = [this](TComponent*, PVirtualNode parent, PVirtualNode node,
                                  TVirtualNodeInitStates& states) {
            inits << tree->GetNodeLevel(node);
            auto* data = tree->GetNodeData<TDatoNivel>(node);
            // Appends the position as one more digit: the third child of node 11 has Index 2 and
            // gets 11 * 10 + 2 + 1 = 113. A root has no parent and starts from 0. The digits stay
            // readable up to nine children per node.
            data->Codigo =
                (parent ? tree->GetNodeData<TDatoNivel>(parent)->Codigo * 10 : 0) + int(node->Index) + 1;
            data->Nombre = QStringLiteral("N%1").arg(data->Codigo);
            // Levels 0 and 1 announce children and level 2 does not, which ends the tree at three
            // levels.
            if (tree->GetNodeLevel(node) < 2) states |= ivsHasChildren;
        };
        tree->OnInitChildren = [this](TComponent*, PVirtualNode node, unsigned& count) {
            childAsks << tree->GetNodeData<TDatoNivel>(node)->Codigo;
            count = 3;
        };
        tree->OnGetText = [this](TComponent*, PVirtualNode node, int, TVSTTextType, QString& text) {
            text = tree->GetNodeData<TDatoNivel>(node)->Nombre;
        };
    }

    TForm form;
    TVirtualStringTree* tree = nullptr;
    QList<int> inits, childAsks;
};

} // namespace

TEST_F(OnDemandTree, ChildrenAreAskedForWhenReachedAndOnlyOnce) {
    // Setting the count makes the nodes but does not initialize them, so the total is 2 while the
    // log is still empty.
    tree->SetRootNodeCount(2);
    EXPECT_TRUE(inits.isEmpty());
    EXPECT_EQ(tree->TotalCount(), 2);

    PVirtualNode first = tree->GetFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tree->Text(first), QStringLiteral("N1"));
    EXPECT_TRUE(childAsks.isEmpty());
    // Answered from the flag set in OnInitNode, without asking for the number of children.
    EXPECT_TRUE(tree->HasChildren(first));

    tree->SetExpanded(first, true); // expanding asks for the children
    EXPECT_EQ(childAsks, QList<int>{1});
    EXPECT_EQ(tree->ChildCount(first), 3);
    PVirtualNode child = tree->GetFirstChild(first);
    EXPECT_EQ(tree->GetParent(child), first);
    EXPECT_EQ(tree->GetParent(first), nullptr);
    EXPECT_EQ(tree->GetNodeLevel(child), 1);
    EXPECT_EQ(tree->Text(tree->GetNextSibling(child)), QStringLiteral("N12"));
    tree->SetExpanded(first, false);
    tree->SetExpanded(first, true);
    // Closing a node keeps its children, so opening it again must not add a second entry.
    EXPECT_EQ(childAsks, QList<int>{1});

    // The view sees the same structure through the model.
    QAbstractItemModel* model = tree->TreeView()->model();
    EXPECT_EQ(model->rowCount(), 2);
    const QModelIndex firstIndex = model->index(0, 0);
    EXPECT_EQ(model->rowCount(firstIndex), 3);
    EXPECT_EQ(model->data(model->index(2, 0, firstIndex)).toString(), QStringLiteral("N13"));
    EXPECT_TRUE(model->hasChildren(model->index(1, 0))); // not yet asked, but has children
}

// The walk itself brings the children into being, as nothing is expanded here. It goes down before
// it goes sideways, so "N111" comes before "N12".
TEST_F(OnDemandTree, GetNextWalksDepthFirstInitializingOnTheWay) {
    tree->SetRootNodeCount(2);
    QStringList names;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        names << tree->Text(n);
    // Two roots, three children for each, and three more for each of those six.
    EXPECT_EQ(names.size(), 2 + 6 + 18);
    EXPECT_EQ(names.mid(0, 5), (QStringList{"N1", "N11", "N111", "N112", "N113"}));
    EXPECT_EQ(names.last(), QStringLiteral("N233"));
    EXPECT_EQ(tree->TotalCount(), 26);
}

TEST_F(OnDemandTree, FocusSelectionAndDeletion) {
    tree->SetRootNodeCount(3);
    QList<PVirtualNode> focused;
    tree->OnFocusChanged = [&](TComponent*, PVirtualNode node, int) { focused << node; };
    QStringList freed;
    tree->OnFreeNode = [&](TComponent*, PVirtualNode node) {
        freed << tree->GetNodeData<TDatoNivel>(node)->Nombre;
    };

    PVirtualNode second = tree->GetNextSibling(tree->GetFirst());
    // Fetches the children of closed nodes: second is "N2" and leaf is "N211".
    PVirtualNode leaf = tree->GetFirstChild(tree->GetFirstChild(second));
    tree->ScrollIntoView(leaf, true); // the parents open
    EXPECT_TRUE(tree->Expanded(second));
    EXPECT_TRUE(tree->Expanded(tree->GetParent(leaf)));

    tree->SetFocusedNode(leaf);
    EXPECT_EQ(tree->FocusedNode(), leaf);
    EXPECT_EQ(tree->TreeView()->currentIndex(), tree->IndexOf(leaf));
    // Goes through the view instead of the tree, to check that a change made there reaches the
    // tree.
    tree->TreeView()->setCurrentIndex(tree->IndexOf(tree->GetFirst())); // the user moves
    // Exactly one report for each move, whether it came from code or from the view.
    EXPECT_EQ(focused, (QList<PVirtualNode>{leaf, tree->GetFirst()}));
    EXPECT_FALSE(tree->Selected(leaf));

    tree->SetSelected(leaf, true);
    EXPECT_TRUE(tree->Selected(leaf));
    EXPECT_EQ(tree->GetFirstSelected(), leaf);

    // The view had moved the focus to the first node; it must be inside the subtree again for the
    // deletion to have a focus to clear.
    tree->SetFocusedNode(leaf);
    tree->DeleteNode(tree->GetParent(leaf)); // a subtree with the focused node
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    // Children are freed before their parent, and their records are still readable in the handler.
    EXPECT_EQ(freed, (QStringList{"N211", "N212", "N213", "N21"}));
    EXPECT_EQ(tree->ChildCount(second), 2);
    EXPECT_EQ(tree->Text(tree->GetFirstChild(second)), QStringLiteral("N22"));
    // "N22" moves up to position 0 but keeps its name, since the record was filled once, from the
    // old position.
    EXPECT_EQ(tree->GetFirstChild(second)->Index, 0u);
    tree->OnFreeNode = nullptr; // the rest goes with the form, after this test's locals
}

TEST_F(OnDemandTree, DoubleClickOnANodeRunsOnDblClickOnceWithTheNodeFocused) {
    tree->SetRootNodeCount(3);
    form.SetBounds(0, 0, 300, 200);
    tree->SetAlign(alClient);
    form.Show();
    int doubles = 0;
    PVirtualNode focusedThen = nullptr;
    tree->OnDblClick = [&](TComponent*) {
        ++doubles;
        focusedThen = tree->FocusedNode();
    };
    PVirtualNode second = tree->GetNextSibling(tree->GetFirst());
    QCoreApplication::processEvents(); // the view lays its rows out
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport. It is
    // only valid once the form is shown and the rows are laid out.
    const QRect row = tree->TreeView()->visualRect(tree->IndexOf(second));
    ASSERT_TRUE(row.isValid());
    // A user's double click: the first click focuses the row, the second is the double click.
    QTest::mouseClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(doubles, 1);
    // The focus was noted inside the handler, so this proves it was in place before the handler
    // ran, not just afterwards.
    EXPECT_EQ(focusedThen, second);
    form.Hide();
}

// A picker loads a node's children on a double click and opens it: the node stays open; a node the
// handler leaves alone opens and closes with each double click.
TEST_F(OnDemandTree, ADoubleClickThatLoadsChildrenLeavesTheNodeOpen) {
    tree->SetRootNodeCount(2);
    form.SetBounds(0, 0, 300, 200);
    tree->SetAlign(alClient);
    form.Show();
    PVirtualNode first = tree->GetFirst();
    PVirtualNode second = tree->GetNextSibling(first);
    tree->OnDblClick = [&](TComponent*) {
        if (tree->FocusedNode() == first) tree->SetExpanded(first, true);
    };
    QCoreApplication::processEvents();
    const auto doubleClick = [&](PVirtualNode node) {
        const QRect row = tree->TreeView()->visualRect(tree->IndexOf(node));
        QTest::mouseClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(tree->TreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    };
    doubleClick(first);
    EXPECT_TRUE(tree->Expanded(first));
    EXPECT_TRUE(tree->TreeView()->isExpanded(tree->IndexOf(first)));
    tree->SetExpanded(first, false);
    QCoreApplication::processEvents();
    doubleClick(second);
    EXPECT_TRUE(tree->TreeView()->isExpanded(tree->IndexOf(second)));
    doubleClick(second);
    EXPECT_FALSE(tree->TreeView()->isExpanded(tree->IndexOf(second)));
    form.Hide();
}

// Nodes that may have children show their button before anything is read; the first expansion,
// whichever way the user asks for it, reads them; a node found to have none loses its button.
TEST_F(OnDemandTree, ButtonsShowBeforeLoadingAndEveryWayOfOpeningReadsTheChildren) {
    using namespace tree_look;
    // The second root and the children of the third are empty; children come as AddChild rows.
    tree->OnInitChildren = [this](TComponent*, PVirtualNode node, unsigned&) {
        const int codigo = tree->GetNodeData<TDatoNivel>(node)->Codigo;
        childAsks << codigo;
        if (codigo == 2 || codigo / 10 == 3) return;
        for (int i = 1; i <= 2; ++i)
            tree->AddChild(node);
    };
    tree->SetRootNodeCount(4);
    form.SetBounds(0, 0, 300, 300);
    tree->SetAlign(alClient);
    form.Show();
    PVirtualNode first = tree->GetFirst();
    PVirtualNode second = tree->GetNextSibling(first);
    PVirtualNode third = tree->GetNextSibling(second);
    PVirtualNode fourth = tree->GetNextSibling(third);
    for (PVirtualNode root : {first, second, third, fourth})
        EXPECT_TRUE(ButtonShown(tree, root)) << tree->Text(root).toStdString();
    EXPECT_TRUE(childAsks.isEmpty());

    ClickButton(tree, first); // the button
    EXPECT_EQ(childAsks, QList<int>{1});
    EXPECT_EQ(RowsShown(tree), (QStringList{"N1", "N11", "N12", "N2", "N3", "N4"}));
    EXPECT_TRUE(tree->Expanded(first));
    EXPECT_TRUE(ButtonShown(tree, tree->GetFirstChild(first))); // level 1 may have children too

    tree->TreeView()->setFocus();
    tree->TreeView()->setCurrentIndex(tree->IndexOf(second));
    QTest::keyClick(tree->TreeView(), Qt::Key_Right); // nothing there: the button goes
    EXPECT_EQ(childAsks, (QList<int>{1, 2}));
    EXPECT_FALSE(ButtonShown(tree, second));
    EXPECT_FALSE(tree->Expanded(second));
    EXPECT_FALSE(tree->TreeView()->isExpanded(tree->IndexOf(second)));
    QTest::keyClick(tree->TreeView(), Qt::Key_Right); // asked once only
    EXPECT_EQ(childAsks, (QList<int>{1, 2}));

    tree->TreeView()->setCurrentIndex(tree->IndexOf(third));
    QTest::keyClick(tree->TreeView(), Qt::Key_Plus);
    EXPECT_TRUE(tree->Expanded(third));
    EXPECT_EQ(RowsShown(tree), (QStringList{"N1", "N11", "N12", "N2", "N3", "N31", "N32", "N4"}));
    PVirtualNode leaf = tree->GetFirstChild(third);
    DoubleClickRow(tree, leaf); // a child of the third has none: no button, nothing opens
    EXPECT_FALSE(ButtonShown(tree, leaf));
    EXPECT_FALSE(tree->Expanded(leaf));

    DoubleClickRow(tree, fourth); // no handler: the double click opens and reads
    EXPECT_TRUE(tree->Expanded(fourth));
    EXPECT_EQ(RowsShown(tree).mid(8), (QStringList{"N41", "N42"}));
    DoubleClickRow(tree, fourth); // and closes again
    EXPECT_FALSE(tree->Expanded(fourth));
    EXPECT_EQ(childAsks, (QList<int>{1, 2, 3, 31, 4}));

    // Walking the nodes created so far asks for nothing more.
    QStringList created;
    for (PVirtualNode n = tree->GetFirstNoInit(); n; n = tree->GetNextNoInit(n))
        created << tree->Text(n);
    EXPECT_EQ(created, (QStringList{"N1", "N11", "N12", "N2", "N3", "N31", "N32", "N4", "N41", "N42"}));
    EXPECT_EQ(childAsks.size(), 5);

    // A button set later by the program, and taken away.
    tree->SetHasChildren(second, true);
    EXPECT_TRUE(ButtonShown(tree, second));
    tree->SetHasChildren(tree->GetFirstChild(first), false);
    EXPECT_FALSE(ButtonShown(tree, tree->GetFirstChild(first)));
    form.Hide();
}

TEST(VirtualTree, LargeTreeBuiltWithAddChildInsideAnUpdate) {
    TForm form;
    auto* tree = new TVirtualStringTree(&form);
    tree->SetParent(&form);
    tree->Header()->AddColumn()->SetWidth(450);
    tree->OnGetText = [](TComponent*, PVirtualNode node, int column, TVSTTextType, QString& text) {
        text = QStringLiteral("%1:%2").arg(column).arg(node->Data.toInt());
    };
    tree->BeginUpdate();
    QList<PVirtualNode> parents;
    for (int i = 0; i < 200; ++i)
        parents << tree->AddChild(nullptr, i);
    // Deals the children out in turn, so parent 7 gets i = 7, 207, up to 19807. That makes 100
    // children, the last with the value 1000 + 19807 = 20807.
    for (int i = 0; i < 20000; ++i)
        tree->AddChild(parents[i % 200], 1000 + i);
    tree->EndUpdate();
    EXPECT_EQ(tree->TotalCount(), 20200);
    EXPECT_EQ(tree->ChildCount(parents[7]), 100);
    EXPECT_EQ(tree->TreeView()->model()->rowCount(tree->IndexOf(parents[7])), 100);
    EXPECT_EQ(tree->Text(tree->GetLastChild(parents[7]), 0), QStringLiteral("0:20807"));

    tree->SetExpanded(parents[3], true);
    tree->SetFocusedNode(tree->GetFirstChild(parents[3]));
    tree->BeginUpdate(); // a rebuild keeps what the nodes remember
    // The new node goes in as the last child, so the focused first child stays first.
    tree->AddChild(parents[3], -1);
    tree->EndUpdate();
    // Asks the view and not the tree, because it is the view that could lose its open rows and
    // current row in a rebuild.
    EXPECT_TRUE(tree->TreeView()->isExpanded(tree->IndexOf(parents[3])));
    EXPECT_EQ(tree->TreeView()->currentIndex(), tree->IndexOf(tree->GetFirstChild(parents[3])));

    tree->Clear();
    EXPECT_EQ(tree->TotalCount(), 0);
    EXPECT_EQ(tree->TreeView()->model()->rowCount(), 0);
    EXPECT_EQ(tree->GetFirst(), nullptr);
}
