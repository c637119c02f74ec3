#pragma once
// A tree of virtual nodes: the program says how many children a node has (RootNodeCount,
// ChildCount, OnInitChildren on demand) and gives each cell's text through OnGetText; the nodes
// carry their own data. Shown by a QTreeView over a model of the nodes, so large trees stay fast.
// A node marked as having children shows its expand button before they are asked for; they are
// asked for when it is first expanded (button, Right, +, double click), and a node found to have
// none loses its button.

#include "platform/ui/TCanvas.h"
#include "platform/ui/TWinControl.h"

#include <QVariant>
#include <memory>
#include <typeindex>
#include <vector>

class QTreeView;
class TImageList;
class TVirtualStringTree;
class VirtualTreeModel;

enum TVirtualNodeState : unsigned {
    vsInitialized = 0x1,
    vsChildrenInitialized = 0x2,
    vsHasChildren = 0x4,
    vsExpanded = 0x8,
    vsSelected = 0x10,
    vsDisabled = 0x20
};

enum TVirtualNodeInitState : unsigned {
    ivsDisabled = 0x1,
    ivsExpanded = 0x2,
    ivsHasChildren = 0x4,
    ivsSelected = 0x10
};
using TVirtualNodeInitStates = unsigned;
enum TVSTTextType { ttNormal, ttStatic };
enum TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
constexpr int NoColumn = -1;

struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    std::vector<TVirtualNode*> Children;
    unsigned Index = 0;
    unsigned States = 0;
    /// Free data of the node (besides the typed record of GetNodeData).
    QVariant Data;

    int ChildCount() const { return int(Children.size()); }

private:
    friend class TVirtualStringTree;
    std::shared_ptr<void> FRecord;
    std::type_index FRecordType = typeid(void);
};
using PVirtualNode = TVirtualNode*;

class TVirtualTreeColumn {
public:
    QString Text() const { return FText; }
    void SetText(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Index() const { return FIndex; }

private:
    friend class TVirtualStringTree;
    friend class TVTHeader;
    TVirtualStringTree* FTree = nullptr;
    int FIndex = 0;
    QString FText;
    int FWidth = 100;
};

class TVTHeader {
public:
    explicit TVTHeader(TVirtualStringTree* tree) : FTree(tree) {}
    int ColumnCount() const { return int(FColumns.size()); }
    TVirtualTreeColumn* Columns(int index) const { return FColumns.at(size_t(index)).get(); }
    TVirtualTreeColumn* AddColumn();
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    int MainColumn() const { return FMainColumn; }
    void SetMainColumn(int value) { FMainColumn = value; }

private:
    friend class TVirtualStringTree;
    TVirtualStringTree* FTree;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> FColumns;
    bool FVisible = false;
    int FMainColumn = 0;
};

using TVTInitNodeEvent = std::function<void(TComponent* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                                            TVirtualNodeInitStates& InitialStates)>;
using TVTInitChildrenEvent = std::function<void(TComponent* Sender, PVirtualNode Node, unsigned& ChildCount)>;
using TVSTGetTextEvent = std::function<void(TComponent* Sender, PVirtualNode Node, int Column,
                                            TVSTTextType TextType, QString& CellText)>;
using TVTGetImageEvent = std::function<void(TComponent* Sender, PVirtualNode Node, TVTImageKind Kind,
                                            int Column, bool& Ghosted, int& ImageIndex)>;
using TVTPaintText = std::function<void(TComponent* Sender, TCanvas& TargetCanvas, PVirtualNode Node,
                                        int Column, TVSTTextType TextType)>;
using TVTFocusChangeEvent = std::function<void(TComponent* Sender, PVirtualNode Node, int Column)>;
using TVTChangeEvent = std::function<void(TComponent* Sender, PVirtualNode Node)>;

class TVirtualStringTree : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int RootNodeCount READ RootNodeCount WRITE SetRootNodeCount)
    Q_PROPERTY(int NodeDataSize READ NodeDataSize WRITE SetNodeDataSize)

public:
    explicit TVirtualStringTree(TComponent* AOwner = nullptr);
    ~TVirtualStringTree() override;

    TVTHeader* Header() { return &FHeader; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    /// Kept for the programs that set it; node records are typed (GetNodeData<T>).
    int NodeDataSize() const { return FNodeDataSize; }
    void SetNodeDataSize(int value) { FNodeDataSize = value; }

    // Structure.
    int RootNodeCount() const { return int(FRoot->Children.size()); }
    void SetRootNodeCount(int value) { SetChildCount(nullptr, value); }
    /// The children of a node (null: the top level), asking OnInitChildren first when needed.
    int ChildCount(PVirtualNode Node);
    void SetChildCount(PVirtualNode Node, int value);
    bool HasChildren(PVirtualNode Node);
    /// True: the node shows an expand button and its children are asked for on first expansion.
    /// False: the node has no children (any it had are freed).
    void SetHasChildren(PVirtualNode Node, bool value);
    /// Adds a node as the last child of Parent (null: the top level).
    PVirtualNode AddChild(PVirtualNode Parent, const QVariant& data = QVariant());
    /// Frees a node and its children (OnFreeNode for each, children first).
    void DeleteNode(PVirtualNode Node);
    void DeleteChildren(PVirtualNode Node);
    void Clear();
    /// All nodes created so far.
    int TotalCount() const;
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Navigation (nodes are initialized as they are reached).
    PVirtualNode GetFirst();
    PVirtualNode GetNext(PVirtualNode Node);
    PVirtualNode GetFirstChild(PVirtualNode Node);
    PVirtualNode GetLastChild(PVirtualNode Node);
    PVirtualNode GetNextSibling(PVirtualNode Node) const;
    PVirtualNode GetPreviousSibling(PVirtualNode Node) const;
    /// Tree order over the nodes created so far: children not yet asked for are not asked for.
    PVirtualNode GetFirstNoInit() const;
    PVirtualNode GetNextNoInit(PVirtualNode Node) const;
    /// The parent, or null for a top-level node.
    PVirtualNode GetParent(PVirtualNode Node) const;
    /// 0 for a top-level node.
    int GetNodeLevel(PVirtualNode Node) const;
    /// Runs OnInitNode once for the node.
    void InitNode(PVirtualNode Node);

    // State.
    /// OnDblClick first; a node the handler neither opened nor closed then toggles, as in any tree.
    void DblClick() override;
    bool Expanded(PVirtualNode Node) const { return Node && (Node->States & vsExpanded); }
    void SetExpanded(PVirtualNode Node, bool value);
    void FullExpand(PVirtualNode Node = nullptr);
    void FullCollapse(PVirtualNode Node = nullptr);
    PVirtualNode FocusedNode() const { return FFocusedNode; }
    /// Moves the focus (OnFocusChanged runs); it does not select.
    void SetFocusedNode(PVirtualNode Node);
    int FocusedColumn() const { return FFocusedColumn; }
    bool Selected(PVirtualNode Node) const { return Node && (Node->States & vsSelected); }
    void SetSelected(PVirtualNode Node, bool value);
    PVirtualNode GetFirstSelected();
    int SelectedCount() const;
    void ClearSelection();
    /// Expands the parents and scrolls the node into view.
    void ScrollIntoView(PVirtualNode Node, bool Center);

    /// The text of a cell, as OnGetText gives it.
    QString Text(PVirtualNode Node, int Column = NoColumn);

    /// The node's typed record, created (value-initialised) on first use.
    template <class T> T* GetNodeData(PVirtualNode Node) {
        if (!Node) return nullptr;
        if (!Node->FRecord || Node->FRecordType != std::type_index(typeid(T))) {
            Node->FRecord = std::make_shared<T>();
            Node->FRecordType = std::type_index(typeid(T));
        }
        return static_cast<T*>(Node->FRecord.get());
    }

    TVTInitNodeEvent OnInitNode;
    /// Asked once per node, when its children are first needed: it sets ChildCount for that many
    /// new nodes (filled by OnInitNode), or adds them itself with AddChild and leaves it at 0.
    TVTInitChildrenEvent OnInitChildren;
    TVSTGetTextEvent OnGetText;
    TVTGetImageEvent OnGetImageIndex;
    TVTPaintText OnPaintText;
    TVTFocusChangeEvent OnFocusChanged;
    TVTChangeEvent OnChange;
    TVTChangeEvent OnFreeNode;
    TVTChangeEvent OnExpanded;
    TVTChangeEvent OnCollapsed;

    QTreeView* TreeView() const;
    /// The node a view index stands for (for tests and screenshots).
    PVirtualNode NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOf(PVirtualNode Node, int column = 0) const;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    bool ClickOnMouseUp() const override { return false; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class VirtualTreeModel;
    friend class TVTHeader;
    friend class TVirtualTreeColumn;
    PVirtualNode Holder(PVirtualNode Node) const { return Node ? Node : FRoot; }
    void InitChildren(PVirtualNode Node);
    void InsertChildren(PVirtualNode Parent, int count);
    void FreeNode(PVirtualNode Node);
    bool InSubtree(PVirtualNode node, PVirtualNode top) const;
    void Renumber(PVirtualNode Parent);
    /// The node's row is drawn again (its expand button follows HasChildren).
    void NodeChanged(PVirtualNode Node);
    void ColumnsChanged();
    void ApplyViewState();
    void ViewCurrentChanged(const QModelIndex& current);
    void ViewSelectionChanged();
    int CountNodes(PVirtualNode Node) const;

    TVirtualNode* FRoot;
    VirtualTreeModel* FModel;
    TVTHeader FHeader{this};
    TImageList* FImages = nullptr;
    int FNodeDataSize = 0;
    int FUpdateCount = 0;
    PVirtualNode FFocusedNode = nullptr;
    int FFocusedColumn = 0;
    bool FSyncing = false;
};
