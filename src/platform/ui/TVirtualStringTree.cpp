/*
 * Shows a tree of nodes in a QTreeView, creating children and asking for texts only when something
 * needs them. The nodes remember structure, expansion and selection; VirtualTreeModel reads them
 * for the view, and the view's signals write the user's actions back into them. FSyncing marks
 * selection and focus changes made by the code, so that their signals are not taken for the
 * user's. Between BeginUpdate and EndUpdate changes touch the nodes alone, and one model reset
 * followed by ApplyViewState brings the view up to date.
 */
#include "platform/ui/TVirtualStringTree.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TImageList.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

// Adapter between the nodes and Qt's model interface. Each index carries its node as internal
// pointer, so a node may be deleted only after the view has been told that its row is gone.
class VirtualTreeModel : public QAbstractItemModel {
public:
    explicit VirtualTreeModel(TVirtualStringTree* tree) : FTree(tree) {}

    // An invalid index stands for the hidden root, so the result can be used without a null check.
    // NodeAt differs: it gives null there.
    PVirtualNode NodeOf(const QModelIndex& index) const {
        return index.isValid() ? static_cast<PVirtualNode>(index.internalPointer()) : FTree->FRoot;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
        PVirtualNode p = NodeOf(parent);
        if (row < 0 || row >= int(p->Children.size()) || column < 0 || column >= columnCount())
            return QModelIndex();
        return createIndex(row, column, p->Children[size_t(row)]);
    }

    // Top-level nodes answer with an invalid index, because the root is never shown as a row. The
    // row comes from the parent's Index, which must therefore match its place among its siblings
    // at all times.
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return QModelIndex();
        PVirtualNode p = NodeOf(child)->Parent;
        if (!p || p == FTree->FRoot) return QModelIndex();
        return createIndex(int(p->Index), 0, p);
    }

    // A node whose children were not asked for yet reports no rows, so creating them later is an
    // ordinary row insertion. Only the first column carries children, as Qt expects of a tree
    // model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.column() > 0) return 0;
        PVirtualNode p = NodeOf(parent);
        return (p == FTree->FRoot || (p->States & vsChildrenInitialized)) ? int(p->Children.size()) : 0;
    }

    // A tree without header columns still needs one column to show its rows; data() passes
    // NoColumn to the handlers in that case.
    int columnCount(const QModelIndex& = QModelIndex()) const override {
        return qMax(1, FTree->FHeader.ColumnCount());
    }

    // Decides whether the expand button is drawn. It may run OnInitNode, but does not create
    // children: until they are initialized the vsHasChildren flag is taken as a promise.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override {
        PVirtualNode p = NodeOf(parent);
        if (p == FTree->FRoot) return !p->Children.empty();
        if (parent.column() > 0) return false;
        FTree->InitNode(p);
        if (p->States & vsChildrenInitialized) return !p->Children.empty();
        return p->States & vsHasChildren;
    }

    // False for the root, since top-level nodes are added by the program and not read on demand.
    bool canFetchMore(const QModelIndex& parent) const override {
        if (!parent.isValid()) return false;
        PVirtualNode p = NodeOf(parent);
        return (p->States & vsHasChildren) && !(p->States & vsChildrenInitialized);
    }

    void fetchMore(const QModelIndex& parent) override {
        // The view expands a node: a failure to read its children is shown, not thrown into Qt.
        if (parent.isValid()) FTree->SafeCall([&] { FTree->InitChildren(NodeOf(parent)); });
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return QVariant();
        PVirtualNode node = NodeOf(index);
        const int column = FTree->FHeader.ColumnCount() == 0 ? NoColumn : index.column();
        switch (role) {
        case Qt::DisplayRole:
            return FTree->Text(node, column);
        case Qt::DecorationRole: {
            if (!FTree->FImages || !FTree->OnGetImageIndex) return QVariant();
            if (column != NoColumn && column != FTree->FHeader.MainColumn()) return QVariant();
            bool ghosted = false;
            int image = -1;
            // A selected node is first asked for its selected picture; if the handler leaves the
            // index negative, the normal one is used.
            if (node->States & vsSelected)
                FTree->OnGetImageIndex(FTree, node, ikSelected, column, ghosted, image);
            if (image < 0) FTree->OnGetImageIndex(FTree, node, ikNormal, column, ghosted, image);
            return image >= 0 ? QVariant(FTree->FImages->Icon(image)) : QVariant();
        }
        case Qt::FontRole:
        case Qt::ForegroundRole: {
            // The handler gets a canvas over an empty image just to set its font, starting from
            // the tree's own. Font and colour are then read back from that canvas, so the handler
            // runs separately for each of the two roles and its drawing is not shown.
            if (!FTree->OnPaintText) return QVariant();
            static QImage none;
            TCanvas canvas(&none);
            canvas.Font.Assign(*FTree->Font());
            FTree->OnPaintText(FTree, canvas, node, column, ttNormal);
            if (role == Qt::FontRole) return canvas.Font.ToQFont();
            return ColorToQColor(canvas.Font.Color());
        }
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        if (NodeOf(index)->States & vsDisabled) return Qt::ItemIsSelectable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
            section >= FTree->FHeader.ColumnCount())
            return QVariant();
        return FTree->FHeader.Columns(section)->Text();
    }

    void RowChanged(const QModelIndex& first, const QModelIndex& last) { emit dataChanged(first, last); }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;

    void ColumnsReset() {
        beginResetModel();
        endResetModel();
    }

private:
    TVirtualStringTree* FTree;
};

// --- header -------------------------------------------------------------------------------------

void TVirtualTreeColumn::SetText(const QString& value) {
    FText = value;
    if (FTree) FTree->ColumnsChanged();
}

void TVirtualTreeColumn::SetWidth(int value) {
    FWidth = value;
    if (FTree) FTree->ColumnsChanged();
}

// The header owns the column; the returned pointer is for setting it up.
TVirtualTreeColumn* TVTHeader::AddColumn() {
    auto column = std::make_unique<TVirtualTreeColumn>();
    column->FTree = FTree;
    column->FIndex = int(FColumns.size());
    FColumns.push_back(std::move(column));
    // The reset comes before ColumnsChanged because the view must know the new section before it
    // can be given a width.
    FTree->FModel->ColumnsReset();
    FTree->ColumnsChanged();
    return FColumns.back().get();
}

void TVTHeader::SetVisible(bool value) {
    FVisible = value;
    FTree->ColumnsChanged();
}

// --- tree ------------------------------------------------------------------------------------------

TVirtualStringTree::TVirtualStringTree(TComponent* AOwner)
    : TWinControl(AOwner, NewWidget<QTreeView>()), FRoot(new TVirtualNode()),
      FModel(new VirtualTreeModel(this)) {
    // The root counts as initialized and open from the start, as it never passes through
    // OnInitNode or OnInitChildren.
    FRoot->States = vsInitialized | vsChildrenInitialized | vsExpanded;
    QTreeView* view = TreeView();
    view->setFocusPolicy(Qt::StrongFocus);
    view->setUniformRowHeights(true);
    view->setModel(FModel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own toggle would run after OnDblClick and undo a node the handler just opened.
    view->setExpandsOnDoubleClick(false);
    // A scroll area receives its mouse events on the viewport, not on the view itself.
    WatchWidget(view->viewport());
    // These connections must follow setModel, which gives the view the selection model they listen
    // to.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& current) { SafeCall([&] { ViewCurrentChanged(current); }); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { SafeCall([this] { ViewSelectionChanged(); }); });
    QObject::connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        PVirtualNode node = NodeAt(index);
        if (!node || FSyncing) return;
        if (node->Children.empty()) {
            // It was found to have no children (or they could not be read): nothing to open.
            FSyncing = true;
            // FSyncing keeps the collapsed signal sent here from reaching OnCollapsed, as the
            // program was never told that this node opened.
            TreeView()->collapse(index);
            FSyncing = false;
            return;
        }
        node->States |= vsExpanded;
        if (OnExpanded) SafeCall([&] { OnExpanded(this, node); });
    });
    QObject::connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        PVirtualNode node = NodeAt(index);
        if (!node || FSyncing) return;
        node->States &= ~vsExpanded;
        if (OnCollapsed) SafeCall([&] { OnCollapsed(this, node); });
    });
    QObject::connect(view, &QTreeView::clicked, this, [this] { SafeCall([this] { Click(); }); });
    SetColor(clWindow);
    ColumnsChanged();
    SetBounds(0, 0, 200, 100);
}

TVirtualStringTree::~TVirtualStringTree() {
    // The view lets go of the model first, so that it cannot ask about nodes while they are being
    // freed. OnFreeNode still runs for the nodes, but not for the root, which is deleted directly.
    TreeView()->setModel(nullptr);
    for (PVirtualNode child : FRoot->Children)
        FreeNode(child);
    FRoot->Children.clear();
    delete FModel;
    delete FRoot;
}

// Toggles the node only if the OnDblClick handler left both the focus and the expansion alone. For
// a closed node that the handler opened, `before` is false and the state is now true, so it stays
// open. The focus is compared before the node is used again, because a handler that deletes the
// node also clears the focus.
void TVirtualStringTree::DblClick() {
    PVirtualNode node = FFocusedNode;
    const bool before = Expanded(node);
    TWinControl::DblClick();
    if (node && FFocusedNode == node && Expanded(node) == before && HasChildren(node))
        SetExpanded(node, !before);
}

QTreeView* TVirtualStringTree::TreeView() const {
    return static_cast<QTreeView*>(Widget());
}

PVirtualNode TVirtualStringTree::NodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<PVirtualNode>(index.internalPointer()) : nullptr;
}

// Builds the index from the top down by way of the ancestors' indexes, so the cost grows with the
// depth. The root and null both give the invalid index, which Qt reads as the top level.
QModelIndex TVirtualStringTree::IndexOf(PVirtualNode Node, int column) const {
    if (!Node || Node == FRoot) return QModelIndex();
    return FModel->index(int(Node->Index), column, IndexOf(Node->Parent == FRoot ? nullptr : Node->Parent));
}

void TVirtualStringTree::SetImages(TImageList* images) {
    if (FImages) RemoveFreeNotification(FImages);
    FImages = images;
    if (images) FreeNotification(images);
    TreeView()->viewport()->update();
}

void TVirtualStringTree::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages) FImages = nullptr;
}

void TVirtualStringTree::ColumnsChanged() {
    QTreeView* view = TreeView();
    view->setHeaderHidden(!FHeader.Visible());
    for (int i = 0; i < FHeader.ColumnCount(); ++i)
        view->setColumnWidth(i, FHeader.Columns(i)->Width());
}

// --- structure ---------------------------------------------------------------------------------

void TVirtualStringTree::InitNode(PVirtualNode Node) {
    if (!Node || Node == FRoot || (Node->States & vsInitialized)) return;
    Node->States |= vsInitialized;
    TVirtualNodeInitStates states = 0;
    if (OnInitNode) OnInitNode(this, Node->Parent == FRoot ? nullptr : Node->Parent, Node, states);
    if (states & ivsHasChildren) Node->States |= vsHasChildren;
    if (states & ivsDisabled) Node->States |= vsDisabled;
    if (states & ivsSelected) Node->States |= vsSelected;
}

// Creates the children on first need. The handler may return a count or add the nodes itself with
// AddChild; with a count of 0 and nodes added, InsertChildren has nothing left to do. As in
// InitNode, the flag goes first to stop a nested call.
void TVirtualStringTree::InitChildren(PVirtualNode Node) {
    if (!Node || Node == FRoot || (Node->States & vsChildrenInitialized)) return;
    InitNode(Node);
    Node->States |= vsChildrenInitialized;
    unsigned count = 0;
    if ((Node->States & vsHasChildren) && OnInitChildren) {
        try {
            OnInitChildren(this, Node, count);
        } catch (...) {
            // Asked again at the next expansion.
            if (Node->Children.empty()) Node->States &= ~vsChildrenInitialized;
            throw;
        }
    }
    // The promised children do not exist, so the expand button is taken away and the row redrawn
    // if it had one.
    if (count == 0 && Node->Children.empty()) {
        const bool hadButton = Node->States & vsHasChildren;
        Node->States &= ~vsHasChildren;
        if (hadButton) NodeChanged(Node);
        return;
    }
    InsertChildren(Node, int(count));
}

// Appends empty nodes at the end. With 2 children and a count of 3, `first` is 2 and rows 2 to 4
// are announced. Qt wants the announcement before the list changes and the closing call after it;
// during an update neither is sent, because the pending reset covers the change.
void TVirtualStringTree::InsertChildren(PVirtualNode Parent, int count) {
    if (count <= 0) return;
    const int first = int(Parent->Children.size());
    const bool signal = FUpdateCount == 0;
    if (signal) FModel->beginInsertRows(IndexOf(Parent), first, first + count - 1);
    for (int i = 0; i < count; ++i) {
        auto* child = new TVirtualNode();
        child->Parent = Parent;
        child->Index = unsigned(first + i);
        Parent->Children.push_back(child);
    }
    Parent->States |= vsHasChildren | vsChildrenInitialized;
    if (signal) FModel->endInsertRows();
}

// Counting may run OnInitChildren, as the number is unknown until the children are created.
int TVirtualStringTree::ChildCount(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    InitChildren(p);
    return int(p->Children.size());
}

// Trims or appends at the end: going from 5 to 3 deletes the children at 4 and then 3, and the
// others keep their nodes. A negative value counts as 0. The children then count as initialized,
// so OnInitChildren is not asked for them.
void TVirtualStringTree::SetChildCount(PVirtualNode Node, int value) {
    PVirtualNode p = Holder(Node);
    value = qMax(0, value);
    if (p != FRoot) p->States |= vsChildrenInitialized;
    while (int(p->Children.size()) > value)
        DeleteNode(p->Children.back());
    InsertChildren(p, value - int(p->Children.size()));
    if (value == 0 && p != FRoot) p->States &= ~vsHasChildren;
}

// Below the root this reads a flag that can be set before any child exists, so true does not
// promise that GetFirstChild finds one.
bool TVirtualStringTree::HasChildren(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    InitNode(p);
    return p == FRoot ? !p->Children.empty() : (p->States & vsHasChildren);
}

// Setting true on a childless node makes the next expansion ask OnInitChildren again. Setting
// false deletes the children and marks them as initialized, so they are not asked for.
void TVirtualStringTree::SetHasChildren(PVirtualNode Node, bool value) {
    if (!Node || Node == FRoot) return;
    if (value) {
        if (Node->States & vsHasChildren) return;
        Node->States |= vsHasChildren;
        if (Node->Children.empty()) Node->States &= ~vsChildrenInitialized;
    } else {
        // Read before the children go, because deleting the last one clears the flag and the row
        // would then not be redrawn.
        const bool hadButton = Node->States & vsHasChildren;
        if (!Node->Children.empty()) DeleteChildren(Node);
        Node->States = (Node->States & ~vsHasChildren) | vsChildrenInitialized;
        if (!hadButton) return;
    }
    NodeChanged(Node);
}

// Redraws the whole row, from the first to the last column. During an update nothing is sent, as
// the reset redraws everything.
void TVirtualStringTree::NodeChanged(PVirtualNode Node) {
    if (FUpdateCount == 0) FModel->RowChanged(IndexOf(Node), IndexOf(Node, FModel->columnCount() - 1));
}

PVirtualNode TVirtualStringTree::AddChild(PVirtualNode Parent, const QVariant& data) {
    PVirtualNode p = Holder(Parent);
    // Children added by the program: the on-demand ones are not asked for any more. The view
    // saw no rows under an uninitialized node, so the new row is a plain insertion.
    p->States |= vsChildrenInitialized;
    InsertChildren(p, 1);
    PVirtualNode node = p->Children.back();
    node->Data = data;
    return node;
}

bool TVirtualStringTree::InSubtree(PVirtualNode node, PVirtualNode top) const {
    for (PVirtualNode n = node; n; n = n->Parent)
        if (n == top) return true;
    return false;
}

// Frees the subtree from the bottom up, so OnFreeNode sees a node whose children are already gone
// but which is itself still valid. It does not touch the parent's list or the focus; the caller
// has to take care of both.
void TVirtualStringTree::FreeNode(PVirtualNode Node) {
    for (PVirtualNode child : Node->Children)
        FreeNode(child);
    Node->Children.clear();
    if (OnFreeNode) OnFreeNode(this, Node);
    delete Node;
}

void TVirtualStringTree::Renumber(PVirtualNode Parent) {
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        Parent->Children[i]->Index = unsigned(i);
}

// The removal is announced while the node is still in place, and the node is freed only after
// endRemoveRows, so the view can still follow its indexes in between.
void TVirtualStringTree::DeleteNode(PVirtualNode Node) {
    if (!Node || Node == FRoot) return;
    PVirtualNode parent = Node->Parent;
    const bool focusGone = FFocusedNode && InSubtree(FFocusedNode, Node);
    const bool signal = FUpdateCount == 0;
    if (signal) FModel->beginRemoveRows(IndexOf(parent), int(Node->Index), int(Node->Index));
    parent->Children.erase(parent->Children.begin() + Node->Index);
    // Later siblings move up: after deleting child 1 of 4, the old 2 and 3 become 1 and 2. This
    // must happen before endRemoveRows, where the view may build indexes from these numbers.
    Renumber(parent);
    if (focusGone) FFocusedNode = nullptr;
    if (signal) FModel->endRemoveRows();
    FreeNode(Node);
    // The button goes with the last child, but vsChildrenInitialized stays set, so OnInitChildren
    // is not asked to bring the children back.
    if (parent != FRoot && parent->Children.empty()) parent->States &= ~vsHasChildren;
}

// Deletes from the back so that no sibling has to move, and inside an update so that the view gets
// one reset instead of a signal for each row.
void TVirtualStringTree::DeleteChildren(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    BeginUpdate();
    while (!p->Children.empty())
        DeleteNode(p->Children.back());
    EndUpdate();
}

void TVirtualStringTree::Clear() {
    BeginUpdate();
    for (PVirtualNode child : FRoot->Children)
        FreeNode(child);
    FRoot->Children.clear();
    // Must be cleared before EndUpdate, where ApplyViewState would look up the index of a freed
    // node.
    FFocusedNode = nullptr;
    EndUpdate();
}

// Counts the nodes that exist now and creates none, so children still to be read on demand are
// left out.
int TVirtualStringTree::CountNodes(PVirtualNode Node) const {
    int n = 0;
    for (PVirtualNode child : Node->Children)
        n += 1 + CountNodes(child);
    return n;
}

int TVirtualStringTree::TotalCount() const {
    return CountNodes(FRoot);
}

// Updates nest: only the outermost pair opens and closes the model reset. Every call needs its
// EndUpdate, or the view stays cut off from the nodes.
void TVirtualStringTree::BeginUpdate() {
    if (FUpdateCount++ == 0) FModel->beginResetModel();
}

void TVirtualStringTree::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    FModel->endResetModel();
    ApplyViewState();
}

void TVirtualStringTree::ApplyViewState() {
    // A reset forgets the view's expansion, selection and focus; the nodes remember them.
    FSyncing = true;
    QTreeView* view = TreeView();
    QItemSelection selection;
    std::function<void(PVirtualNode)> walk = [&](PVirtualNode p) {
        for (PVirtualNode child : p->Children) {
            // With FSyncing set, reopening a node here does not call OnExpanded a second time.
            if (child->States & vsExpanded) view->setExpanded(IndexOf(child), true);
            if (child->States & vsSelected)
                selection.select(IndexOf(child), IndexOf(child, FModel->columnCount() - 1));
            if (child->States & vsChildrenInitialized) walk(child);
        }
    };
    walk(FRoot);
    // The selection is gathered during the walk and applied in one step. The focus follows with
    // NoUpdate, so setting it does not alter that selection.
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (FFocusedNode)
        view->selectionModel()->setCurrentIndex(IndexOf(FFocusedNode), QItemSelectionModel::NoUpdate);
    FSyncing = false;
}

// --- navigation -----------------------------------------------------------------------------------

PVirtualNode TVirtualStringTree::GetFirst() {
    return GetFirstChild(nullptr);
}

// Null means the top level. Creates the children if needed, but initializes only the one returned.
PVirtualNode TVirtualStringTree::GetFirstChild(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    InitChildren(p);
    if (p->Children.empty()) return nullptr;
    InitNode(p->Children.front());
    return p->Children.front();
}

PVirtualNode TVirtualStringTree::GetLastChild(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    InitChildren(p);
    if (p->Children.empty()) return nullptr;
    InitNode(p->Children.back());
    return p->Children.back();
}

// Does not initialize the sibling, so it can be used where no handler may run.
PVirtualNode TVirtualStringTree::GetNextSibling(PVirtualNode Node) const {
    if (!Node || Node == FRoot) return nullptr;
    PVirtualNode parent = Node->Parent;
    return Node->Index + 1 < parent->Children.size() ? parent->Children[Node->Index + 1] : nullptr;
}

PVirtualNode TVirtualStringTree::GetPreviousSibling(PVirtualNode Node) const {
    if (!Node || Node == FRoot || Node->Index == 0) return nullptr;
    return Node->Parent->Children[Node->Index - 1];
}

PVirtualNode TVirtualStringTree::GetFirstNoInit() const {
    return FRoot->Children.empty() ? nullptr : FRoot->Children.front();
}

// Goes to the first child, else the next sibling, else the next sibling of the nearest ancestor
// that has one. For A with children B and C, followed by D, the order is A, B, C, D, then null.
// Children not created yet are passed over.
PVirtualNode TVirtualStringTree::GetNextNoInit(PVirtualNode Node) const {
    if (!Node) return nullptr;
    if (!Node->Children.empty()) return Node->Children.front();
    for (PVirtualNode n = Node; n && n != FRoot; n = n->Parent)
        if (PVirtualNode sibling = GetNextSibling(n)) return sibling;
    return nullptr;
}

// Same order as GetNextNoInit, but it creates and initializes nodes on the way: a loop with it
// over the whole tree reads every branch, open or not.
PVirtualNode TVirtualStringTree::GetNext(PVirtualNode Node) {
    if (!Node) return nullptr;
    if (PVirtualNode child = (HasChildren(Node) ? GetFirstChild(Node) : nullptr)) return child;
    for (PVirtualNode n = Node; n && n != FRoot; n = n->Parent)
        if (PVirtualNode sibling = GetNextSibling(n)) {
            InitNode(sibling);
            return sibling;
        }
    return nullptr;
}

// A top-level node has no parent for the caller; the root is not handed out.
PVirtualNode TVirtualStringTree::GetParent(PVirtualNode Node) const {
    return Node && Node->Parent != FRoot ? Node->Parent : nullptr;
}

// Starts at -1 so that a top-level node gets 0 and its child 1; null also gives 0.
int TVirtualStringTree::GetNodeLevel(PVirtualNode Node) const {
    int level = -1;
    for (PVirtualNode n = Node; n && n != FRoot; n = n->Parent)
        ++level;
    return qMax(0, level);
}

// --- state ----------------------------------------------------------------------------------------

void TVirtualStringTree::SetExpanded(PVirtualNode Node, bool value) {
    if (!Node || Node == FRoot) return;
    if (value) {
        InitChildren(Node);
        if (Node->Children.empty()) return;
        Node->States |= vsExpanded;
    } else {
        Node->States &= ~vsExpanded;
    }
    if (FUpdateCount == 0) TreeView()->setExpanded(IndexOf(Node), value);
}

void TVirtualStringTree::FullExpand(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    if (p != FRoot) SetExpanded(p, true);
    // Counts by index and reads the size anew each round, because handlers run in the loop and may
    // add children to this list.
    for (size_t i = 0; i < p->Children.size(); ++i) {
        if (HasChildren(p->Children[i])) FullExpand(p->Children[i]);
    }
}

// Closes the deepest nodes first, so that reopening a branch later shows its inner nodes closed.
// It creates no children.
void TVirtualStringTree::FullCollapse(PVirtualNode Node) {
    PVirtualNode p = Holder(Node);
    for (PVirtualNode child : p->Children)
        FullCollapse(child);
    if (p != FRoot) SetExpanded(p, false);
}

// The view is moved under FSyncing, so ViewCurrentChanged stays out and OnFocusChanged is called
// once, from here. NoUpdate leaves the selection as it is; a null node clears the view's current
// row.
void TVirtualStringTree::SetFocusedNode(PVirtualNode Node) {
    if (Node == FFocusedNode) return;
    FFocusedNode = Node;
    if (FUpdateCount == 0) {
        FSyncing = true;
        TreeView()->selectionModel()->setCurrentIndex(IndexOf(Node), QItemSelectionModel::NoUpdate);
        FSyncing = false;
    }
    if (OnFocusChanged) OnFocusChanged(this, Node, FFocusedColumn);
}

// Takes over a focus change made in the view. A move to another column of the same node only
// updates FFocusedColumn and does not call OnFocusChanged.
void TVirtualStringTree::ViewCurrentChanged(const QModelIndex& current) {
    if (FSyncing) return;
    PVirtualNode node = NodeAt(current);
    FFocusedColumn = current.isValid() ? current.column() : 0;
    if (node == FFocusedNode) return;
    FFocusedNode = node;
    if (OnFocusChanged) OnFocusChanged(this, node, FFocusedColumn);
}

void TVirtualStringTree::SetSelected(PVirtualNode Node, bool value) {
    if (!Node || Node == FRoot || Selected(Node) == value) return;
    if (value)
        Node->States |= vsSelected;
    else
        Node->States &= ~vsSelected;
    if (FUpdateCount == 0) {
        FSyncing = true;
        // Spans all columns, because selectedRows, used for counting and reading back, reports
        // only rows that are selected across their full width.
        const QItemSelection row(IndexOf(Node), IndexOf(Node, FModel->columnCount() - 1));
        auto mode = value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        if (value && TreeView()->selectionMode() == QAbstractItemView::SingleSelection) {
            mode = QItemSelectionModel::ClearAndSelect;
            // ClearAndSelect clears the other rows in the view only; their flags have to be
            // cleared here, or the next ApplyViewState would select them again.
            std::function<void(PVirtualNode)> clear = [&](PVirtualNode p) {
                for (PVirtualNode c : p->Children) {
                    if (c != Node) c->States &= ~vsSelected;
                    clear(c);
                }
            };
            clear(FRoot);
        }
        TreeView()->selectionModel()->select(row, mode);
        FSyncing = false;
    }
    if (OnChange) OnChange(this, Node);
}

// Rebuilds the flags from the view's rows: all are cleared, then the selected ones set. OnChange
// gets the last of these rows, or null when nothing is selected.
void TVirtualStringTree::ViewSelectionChanged() {
    if (FSyncing) return;
    const QModelIndexList rows = TreeView()->selectionModel()->selectedRows();
    std::function<void(PVirtualNode)> clear = [&](PVirtualNode p) {
        for (PVirtualNode c : p->Children) {
            c->States &= ~vsSelected;
            if (c->States & vsChildrenInitialized) clear(c);
        }
    };
    clear(FRoot);
    PVirtualNode last = nullptr;
    for (const QModelIndex& index : rows)
        if (PVirtualNode node = NodeAt(index)) {
            node->States |= vsSelected;
            last = node;
        }
    if (OnChange) OnChange(this, last);
}

// Searches the flags in tree order, so it also finds nodes selected during an update.
PVirtualNode TVirtualStringTree::GetFirstSelected() {
    for (PVirtualNode n = GetFirstNoInit(); n; n = GetNextNoInit(n))
        if (n->States & vsSelected) return n;
    return nullptr;
}

// Asks the view and not the flags, so selections made during an update count only after EndUpdate.
int TVirtualStringTree::SelectedCount() const {
    return int(TreeView()->selectionModel()->selectedRows().size());
}

// Clears the flags of all nodes as well as the view's selection. OnChange is not called, as
// FSyncing holds back the view's signal.
void TVirtualStringTree::ClearSelection() {
    std::function<void(PVirtualNode)> clear = [&](PVirtualNode p) {
        for (PVirtualNode c : p->Children) {
            c->States &= ~vsSelected;
            clear(c);
        }
    };
    clear(FRoot);
    FSyncing = true;
    TreeView()->selectionModel()->clearSelection();
    FSyncing = false;
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode Node, bool Center) {
    if (!Node || Node == FRoot) return;
    // A row inside a closed branch has no position to scroll to, so all ancestors are opened
    // first.
    for (PVirtualNode p = Node->Parent; p && p != FRoot; p = p->Parent)
        SetExpanded(p, true);
    if (FUpdateCount == 0) {
        // Vertical only, as the tree control does by default: a deep node must not push the
        // start of the rows out of sight.
        const int x = TreeView()->horizontalScrollBar()->value();
        TreeView()->scrollTo(IndexOf(Node),
                             Center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
        TreeView()->horizontalScrollBar()->setValue(x);
    }
}

// The node is initialized first, so OnGetText can rely on what OnInitNode set up. Without a node
// or a handler the text is empty.
QString TVirtualStringTree::Text(PVirtualNode Node, int Column) {
    if (!Node) return QString();
    InitNode(Node);
    QString text;
    if (OnGetText) OnGetText(this, Node, Column, ttNormal, text);
    return text;
}
