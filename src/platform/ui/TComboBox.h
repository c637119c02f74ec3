#pragma once
// A combo box: Items with ItemIndex; csDropDown lets the user type, csDropDownList only choose.
// A user's choice runs OnClick, then OnSelect (or OnChange when there is no OnSelect); typing
// runs OnChange. Setting ItemIndex or Text from code runs no event.

#include "platform/ui/TItemStrings.h"
#include "platform/ui/TWinControl.h"

class QComboBox;

class TComboBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItemList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)

public:
    explicit TComboBox(TComponent* AOwner = nullptr);

    TItemStrings* Items() { return &FItems; }
    QStringList ItemList() const { return FItems.ToStringList(); }
    void SetItemList(const QStringList& items) { FItems.Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    int Style() const { return FStyle; }
    void SetStyle(int value);
    int DropDownCount() const;
    void SetDropDownCount(int value);
    bool Sorted() const { return FItems.Sorted(); }
    void SetSorted(bool value) { FItems.SetSorted(value); }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    int CharCase() const { return FCharCase; }
    void SetCharCase(int value) { FCharCase = value; }
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    void Clear();

    /// A user's choice of the item at `index`, as the list does it.
    void Select(int index);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    QComboBox* ComboBox() const;

protected:
    QString GetText() const override;
    void TextChanged() override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    bool ClickOnMouseUp() const override { return false; }

private:
    void ItemsChanged();
    void UserSelected(int index);

    TItemStrings FItems;
    int FStyle = csDropDown;
    int FMaxLength = 0;
    int FCharCase = ecNormal;
    bool FSyncing = false;
};
