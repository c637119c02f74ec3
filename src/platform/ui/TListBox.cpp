/*
 * Mirrors the string list FItems into a QListWidget. A change in FItems runs ItemsChanged(), which
 * fills the widget anew, while the current row and the selection are kept by the widget alone. A
 * user's click on a row comes back through itemClicked.
 */
#include "platform/ui/TListBox.h"

#include <QListWidget>

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QListWidget>()) {
    QListWidget* list = ListWidget();
    list->setFocusPolicy(Qt::StrongFocus);
    // Qt delivers an item view's mouse events to its viewport, not to the view itself.
    WatchWidget(list->viewport());
    QObject::connect(list, &QListWidget::itemClicked, this, [this] { SafeCall([this] { Click(); }); });
    FItems.OnChange = [this] { ItemsChanged(); };
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

QListWidget* TListBox::ListWidget() const {
    return static_cast<QListWidget*>(Widget());
}

void TListBox::ItemsChanged() {
    QListWidget* list = ListWidget();
    // Refilling is not a user action, so the widget's signals stay silent.
    list->blockSignals(true);
    list->clear();
    list->addItems(FItems.ToStringList());
    list->blockSignals(false);
}

int TListBox::ItemIndex() const {
    return ListWidget()->currentRow();
}

void TListBox::SetItemIndex(int value) {
    // An index out of range means no item, not an error.
    if (value < -1 || value >= Count()) value = -1;
    QListWidget* list = ListWidget();
    list->blockSignals(true);
    if (value < 0) {
        list->setCurrentRow(-1);
        list->clearSelection();
    } else {
        // With multiple selection only the current row moves and the selected rows stay; otherwise
        // the new row replaces the selection.
        list->setCurrentRow(value, FMultiSelect ? QItemSelectionModel::Current
                                                : QItemSelectionModel::ClearAndSelect);
    }
    list->blockSignals(false);
}

void TListBox::SetMultiSelect(bool value) {
    FMultiSelect = value;
    ListWidget()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
    FItems.Strings(index); // raises for an index out of range
    return ListWidget()->item(index)->isSelected();
}

void TListBox::SetSelected(int index, bool value) {
    // Called only for its range check, since item() returns null for a bad row.
    FItems.Strings(index);
    if (!FMultiSelect && value) ListWidget()->clearSelection();
    ListWidget()->item(index)->setSelected(value);
}

int TListBox::SelCount() const {
    // -1 tells callers that the list is in single selection mode.
    return FMultiSelect ? int(ListWidget()->selectedItems().size()) : -1;
}
void TListBox::ClearSelection() {
    ListWidget()->clearSelection();
}

void TListBox::SelectAll() {
    if (FMultiSelect) ListWidget()->selectAll();
}
