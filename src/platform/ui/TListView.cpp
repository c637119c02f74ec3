/*
 * Drives a flat QTreeWidget as a list with columns, check boxes, icons and selection events. A row
 * has two halves: a TListItem owned by FItems, holding caption, sub-items and image index, and a
 * QTreeWidgetItem in the tree, holding check and selection state. Changes to the first half reach
 * the second through Show, and ColumnsChanged rebuilds the header and then shows the rows again.
 * In-place caption edits come back through itemChanged. FSelectedBefore keeps the last known
 * selection: SelectionChanged reports differences against it, and Delete restores the remaining
 * rows from it.
 */
#include "platform/ui/TListView.h"

#include "platform/ui/TImageList.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

// --- columns ----------------------------------------------------------------------------------

void TListColumn::SetCaption(const QString& value) {
    FCaption = value;
    // Without a view the value is only stored; with one, the header is rebuilt and the rows are
    // shown again.
    if (FView) FView->ColumnsChanged();
}

void TListColumn::SetWidth(int value) {
    FWidth = value;
    if (FView) FView->ColumnsChanged();
}

void TListColumn::SetAlignment(int value) {
    FAlignment = value;
    if (FView) FView->ColumnsChanged();
}

// --- items --------------------------------------------------------------------------------------

void TListItem::SetCaption(const QString& value) {
    FCaption = value;
    Show();
}

// Rewrites the whole row instead of the changed part: the caption goes to column 0 and sub-item i
// to column i + 1. Before Insert has attached a tree item it does nothing.
void TListItem::Show() {
    if (!FItem) return;
    FItem->setText(0, FCaption);
    for (int i = 0; i < FSubItems.Count(); ++i)
        FItem->setText(i + 1, FSubItems[i]);
    // Blanks cells left over from a longer sub-item list: when it shrinks from 3 entries to 1,
    // columns 2 and 3 are emptied.
    for (int i = FSubItems.Count() + 1; i < FItem->columnCount(); ++i)
        FItem->setText(i, QString());
    if (FView && FView->FSmallImages && FImageIndex >= 0)
        FItem->setIcon(0, FView->FSmallImages->Icon(FImageIndex));
    else
        FItem->setIcon(0, QIcon());
    // The size is cast to int before the subtraction, so with no columns the bound is -1 and the
    // loop is skipped; an unsigned size would wrap around. Column 0 is left at its default
    // alignment.
    for (int i = 1; FView && i <= int(FView->FColumns.size()) - 1; ++i) {
        const int a = FView->FColumns[size_t(i)]->Alignment();
        FItem->setTextAlignment(i, (a == taRightJustify ? Qt::AlignRight
                                    : a == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
    }
}

bool TListItem::Checked() const {
    return FItem && FItem->checkState(0) == Qt::Checked;
}

void TListItem::SetChecked(bool value) {
    if (FItem) FItem->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
}

void TListItem::SetImageIndex(int value) {
    FImageIndex = value;
    Show();
}

bool TListItem::Selected() const {
    return FItem && FItem->isSelected();
}
void TListItem::SetSelected(bool value) {
    if (FItem) FItem->setSelected(value);
}
bool TListItem::Focused() const {
    return FItem && FView && FView->TreeWidget()->currentItem() == FItem;
}
void TListItem::SetFocused(bool value) {
    // Passing false changes nothing. NoUpdate moves the focus without touching the selection.
    if (FItem && FView && value) FView->TreeWidget()->setCurrentItem(FItem, 0, QItemSelectionModel::NoUpdate);
}
int TListItem::Index() const {
    return FView ? FView->FItems.IndexOf(this) : -1;
}
void TListItem::MakeVisible() {
    if (FItem && FView) FView->TreeWidget()->scrollToItem(FItem);
}
void TListItem::Delete() {
    // This destroys the object it is called on, so the caller must not use the item afterwards.
    if (FView) FView->FItems.Delete(Index());
}

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    return FItems[size_t(index)].get();
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

TListItem* TListItems::Insert(int index) {
    // Clamps instead of raising as Item does: in a list of 3, index 9 appends at 3 and -2 inserts
    // at 0.
    index = qBound(0, index, Count());
    auto item = std::make_unique<TListItem>();
    TListItem* raw = item.get();
    raw->FView = FView;
    raw->FItem = new QTreeWidgetItem();
    if (FView->FCheckboxes) raw->FItem->setCheckState(0, Qt::Unchecked);
    if (!FView->FReadOnly) raw->FItem->setFlags(raw->FItem->flags() | Qt::ItemIsEditable);
    // Capturing the raw pointer works because the vector holds unique_ptrs: inserting or erasing
    // other items moves the pointers, not the TListItem itself.
    raw->FSubItems.OnChange = [raw] { raw->Show(); };
    FItems.insert(FItems.begin() + index, std::move(item));
    FView->TreeWidget()->insertTopLevelItem(index, raw->FItem);
    return raw;
}

void TListItems::Delete(int index) {
    TListItem* item = Item(index);
    // The item must leave the remembered selection before it is freed, or SelectionChanged would
    // later pass a dangling pointer to OnSelectItem.
    FView->FSelectedBefore.removeAll(item);
    // Qt would move the selection to a neighbour; the host leaves the others as they were.
    QTreeWidget* tree = FView->TreeWidget();
    QSignalBlocker block(tree->selectionModel());
    QSignalBlocker blockTree(tree);
    // The tree row is deleted first, since the erase below destroys the item that holds the
    // pointer to it.
    delete item->FItem;
    FItems.erase(FItems.begin() + index);
    for (const auto& other : FItems)
        other->FItem->setSelected(FView->FSelectedBefore.contains(other.get()));
}

void TListItems::Clear() {
    FView->FSelectedBefore.clear();
    // With signals on, clearing the tree could run SelectionChanged, which reads the rows through
    // FItems while the tree is freeing them.
    FView->TreeWidget()->blockSignals(true);
    FView->TreeWidget()->clear();
    FView->TreeWidget()->blockSignals(false);
    FItems.clear();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return int(i);
    return -1;
}

void TListItems::BeginUpdate() {
    if (FView->FUpdateCount++ == 0) FView->TreeWidget()->setUpdatesEnabled(false);
}

void TListItems::EndUpdate() {
    // Only the outermost EndUpdate turns repainting on again; a call without a matching
    // BeginUpdate is ignored, so the count stays at 0 or above.
    if (FView->FUpdateCount > 0 && --FView->FUpdateCount == 0) FView->TreeWidget()->setUpdatesEnabled(true);
}

// --- view -----------------------------------------------------------------------------------------

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QTreeWidget>()) {
    QTreeWidget* tree = TreeWidget();
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    WatchWidget(tree->viewport());
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, this,
                     [this] { SafeCall([this] { SelectionChanged(); }); });
    QObject::connect(tree, &QTreeWidget::itemClicked, this, [this] { SafeCall([this] { Click(); }); });
    // Brings an in-place edit back into FCaption; otherwise the next Show would overwrite it with
    // the old caption. Show's own setText also arrives here and stores the same text again.
    QObject::connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* changed, int column) {
        if (column != 0) return;
        if (TListItem* item = ItemOf(changed)) item->FCaption = changed->text(0);
    });
    SetColor(clWindow);
    SetViewStyle(vsIcon);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView() {
    // Clear needs the tree widget, so it runs here, before the base class destructor.
    FItems.Clear();
}

QTreeWidget* TListView::TreeWidget() const {
    return static_cast<QTreeWidget*>(Widget());
}

TListItem* TListView::ItemOf(const QTreeWidgetItem* item) const {
    for (const auto& i : FItems.FItems)
        if (i->FItem == item) return i.get();
    return nullptr;
}

TListColumn* TListView::AddColumn() {
    auto column = std::make_unique<TListColumn>();
    column->FView = this;
    column->FIndex = int(FColumns.size());
    FColumns.push_back(std::move(column));
    ColumnsChanged();
    return FColumns.back().get();
}

void TListView::ClearColumns() {
    FColumns.clear();
    ColumnsChanged();
}

void TListView::ColumnsChanged() {
    QTreeWidget* tree = TreeWidget();
    const bool report = FViewStyle == vsReport;
    // Report view keeps at least one column, so captions still have a place when no columns are
    // defined.
    tree->setColumnCount(report ? qMax(1, int(FColumns.size())) : 1);
    QStringList labels;
    for (const auto& c : FColumns)
        labels << c->Caption();
    tree->setHeaderLabels(labels);
    for (size_t i = 0; i < FColumns.size() && report; ++i)
        tree->setColumnWidth(int(i), FColumns[i]->Width());
    tree->header()->setVisible(report && FShowColumnHeaders);
    for (const auto& item : FItems.FItems)
        item->Show();
}

void TListView::SetViewStyle(int value) {
    FViewStyle = value;
    ColumnsChanged();
}

void TListView::SetRowSelect(bool value) {
    FRowSelect = value;
    TreeWidget()->setSelectionBehavior(value ? QAbstractItemView::SelectRows
                                             : QAbstractItemView::SelectItems);
    TreeWidget()->setAllColumnsShowFocus(value);
}

void TListView::SetCheckboxes(bool value) {
    FCheckboxes = value;
    for (const auto& item : FItems.FItems) {
        // checkState reads as unchecked when a row has no check data, so writing it back creates
        // an empty box and leaves existing ticks alone. Switching off removes the data, so ticks
        // are lost.
        if (value)
            item->FItem->setCheckState(0, item->FItem->checkState(0));
        else
            item->FItem->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TListView::SetMultiSelect(bool value) {
    FMultiSelect = value;
    TreeWidget()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
}

void TListView::SetShowColumnHeaders(bool value) {
    FShowColumnHeaders = value;
    ColumnsChanged();
}

void TListView::SetReadOnly(bool value) {
    FReadOnly = value;
    for (const auto& item : FItems.FItems)
        item->FItem->setFlags(value ? item->FItem->flags() & ~Qt::ItemIsEditable
                                    : item->FItem->flags() | Qt::ItemIsEditable);
}

void TListView::SetSmallImages(TImageList* images) {
    if (FSmallImages) RemoveFreeNotification(FSmallImages);
    FSmallImages = images;
    if (images) FreeNotification(images);
    for (const auto& item : FItems.FItems)
        item->Show();
}

void TListView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Drops the pointer to a list being removed, which Show would otherwise read. Rows keep their
    // present icons until the next Show.
    if (operation == TOperation::opRemove && component == FSmallImages) FSmallImages = nullptr;
}

TListItem* TListView::Selected() const {
    for (const auto& item : FItems.FItems)
        if (item->FItem->isSelected()) return item.get();
    return nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // Clearing first makes this two selection changes: setting the only selected item again
    // reports it as lost, then as gained.
    TreeWidget()->clearSelection();
    if (item) {
        item->FItem->setSelected(true);
        TreeWidget()->setCurrentItem(item->FItem, 0, QItemSelectionModel::NoUpdate);
    }
}

TListItem* TListView::ItemFocused() const {
    return ItemOf(TreeWidget()->currentItem());
}

int TListView::ItemIndex() const {
    TListItem* item = Selected();
    return item ? item->Index() : -1;
}

void TListView::SetItemIndex(int value) {
    // An index out of range clears the selection instead of raising, so the -1 that ItemIndex
    // returns for no selection can be passed back.
    SetSelected(value >= 0 && value < FItems.Count() ? FItems.Item(value) : nullptr);
}

int TListView::SelCount() const {
    return int(TreeWidget()->selectedItems().size());
}
void TListView::ClearSelection() {
    TreeWidget()->clearSelection();
}

void TListView::SelectionChanged() {
    // The host tells first the items that lost the selection, then those that gained it.
    QList<TListItem*> now;
    for (const auto& item : FItems.FItems)
        if (item->FItem->isSelected()) now << item.get();
    const QList<TListItem*> before = FSelectedBefore;
    // Stored before any handler runs, so a selection change made inside OnSelectItem is compared
    // with the new state. It is also stored without a handler, because Delete relies on it.
    FSelectedBefore = now;
    if (!OnSelectItem) return;
    // Going from A, B to B, C calls the handler for A with false, then for C with true; B stays
    // selected and is not reported.
    for (TListItem* item : before)
        if (!now.contains(item)) OnSelectItem(this, item, false);
    for (TListItem* item : now)
        if (!before.contains(item)) OnSelectItem(this, item, true);
}
