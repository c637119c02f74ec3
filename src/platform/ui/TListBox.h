/*
 * Splits a list box's state between FItems, which owns the texts, and the QListWidget, which owns
 * the current row and the selection. Items are therefore edited through Items() or SetItemList(),
 * and the widget follows. Rows added straight to ListWidget() would be lost at the next change of
 * FItems.
 */
#pragma once
// A list box: Items, ItemIndex, multiple selection. A user's selection runs OnClick.

#include "platform/ui/TItemStrings.h"
#include "platform/ui/TWinControl.h"

class QListWidget;

class TListBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItemList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)

public:
    explicit TListBox(TComponent* AOwner = nullptr);

    TItemStrings* Items() { return &FItems; }
    QStringList ItemList() const { return FItems.ToStringList(); }
    void SetItemList(const QStringList& items) { FItems.Assign(items); }
    int Count() const { return FItems.Count(); }
    // The current row, or -1. With multiple selection that row need not be selected.
    int ItemIndex() const;
    void SetItemIndex(int value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    bool Sorted() const { return FItems.Sorted(); }
    void SetSorted(bool value) { FItems.SetSorted(value); }
    void Clear() { FItems.Clear(); }

    QListWidget* ListWidget() const;

protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    // Click() is called from the widget's itemClicked signal instead.
    bool ClickOnMouseUp() const override { return false; }

private:
    void ItemsChanged();

    // Its OnChange is taken by the constructor to refill the widget.
    TItemStrings FItems;
    bool FMultiSelect = false;
    bool FSyncing = false;
};
