/*
 * Splits a list view into columns, items and the view that holds them. The view owns its columns
 * and, through TListItems, its items; both point back to it and ask it to redraw when they change.
 * The tree rows belong to the QTreeWidget, so an item and its row must be removed together, which
 * TListItems sees to. Callers get plain pointers, valid until the item or column is deleted or the
 * list cleared.
 */
#pragma once
// A list view: items with a caption, sub-items (the further columns in vsReport), data, check
// box and picture; report columns; OnSelectItem when an item's selection changes.

#include "platform/ui/TItemStrings.h"
#include "platform/ui/TWinControl.h"

#include <QVariant>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TListView;
class TImageList;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// One report column. The view creates it in AddColumn(); its setters make the view rebuild header
// and rows.
class TListColumn {
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value);
    int Index() const { return FIndex; }

private:
    friend class TListView;
    // Null until AddColumn() sets it; the setters then only store their value.
    TListView* FView = nullptr;
    int FIndex = 0;
    QString FCaption;
    int FWidth = 50;
    int FAlignment = taLeftJustify;
};

// One entry of the list. Made by TListItems::Insert(), which links it to the view and to a tree
// row; without a row, checks and selection read as false and their setters do nothing.
class TListItem {
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    /// The texts of the further columns; changes show at once.
    TItemStrings* SubItems() { return &FSubItems; }
    QVariant Data() const { return FData; }
    // Kept for the caller only; it is not shown, so no redraw follows.
    void SetData(const QVariant& value) { FData = value; }
    bool Checked() const;
    void SetChecked(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Selected() const;
    void SetSelected(bool value);
    bool Focused() const;
    void SetFocused(bool value);
    int Index() const;
    TListView* ListView() const { return FView; }
    void MakeVisible();
    void Delete();

    QTreeWidgetItem* WidgetItem() const { return FItem; }

private:
    friend class TListView;
    friend class TListItems;
    void Show();

    TListView* FView = nullptr;
    // Owned by the tree once inserted, so the item has no destructor that deletes it.
    QTreeWidgetItem* FItem = nullptr;
    QString FCaption;
    // Insert() sets its OnChange to call Show(); replacing that handler would stop the columns
    // from updating.
    TItemStrings FSubItems;
    QVariant FData;
    // A negative index shows no picture.
    int FImageIndex = -1;
};

// The item collection of one view. It keeps the vector and the tree rows in the same order, so
// rows must not be added, moved or removed through TreeWidget() directly.
class TListItems {
public:
    explicit TListItems(TListView* view) : FView(view) {}
    int Count() const { return int(FItems.size()); }
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListView;
    TListView* FView;
    std::vector<std::unique_ptr<TListItem>> FItems;
};

using TLVSelectItemEvent = std::function<void(TComponent* Sender, TListItem* Item, bool Selected)>;

class TListView : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ViewStyle READ ViewStyle WRITE SetViewStyle)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool Checkboxes READ Checkboxes WRITE SetCheckboxes)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit TListView(TComponent* AOwner = nullptr);
    ~TListView() override;

    TListItems* Items() { return &FItems; }
    int ColumnCount() const { return int(FColumns.size()); }
    // The checked at() throws std::out_of_range for a bad index, negative ones included.
    TListColumn* Column(int index) const { return FColumns.at(index).get(); }
    TListColumn* AddColumn();
    void ClearColumns();

    int ViewStyle() const { return FViewStyle; }
    void SetViewStyle(int value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TImageList* images);

    /// The first selected item, or null.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    TListItem* ItemFocused() const;
    int ItemIndex() const;
    void SetItemIndex(int value);
    int SelCount() const;
    void ClearSelection();

    // Called once for each item whose selection changed, with the view as Sender. It may be left
    // empty.
    TLVSelectItemEvent OnSelectItem;

    QTreeWidget* TreeWidget() const;
    TListItem* ItemOf(const QTreeWidgetItem* item) const;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    bool ClickOnMouseUp() const override { return false; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    void ColumnsChanged();
    void SelectionChanged();

    TListItems FItems{this};
    std::vector<std::unique_ptr<TListColumn>> FColumns;
    // The items selected at the last report; pointers only, not owned.
    QList<TListItem*> FSelectedBefore;
    int FViewStyle = vsIcon;
    bool FRowSelect = false;
    bool FCheckboxes = false;
    bool FMultiSelect = false;
    bool FShowColumnHeaders = true;
    bool FReadOnly = false;
    // Depth of open BeginUpdate() calls; painting is off while it is above 0.
    int FUpdateCount = 0;
    // Not owned; set to null when the list is destroyed.
    TImageList* FSmallImages = nullptr;
};
