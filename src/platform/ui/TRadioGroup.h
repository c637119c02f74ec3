#pragma once
// A group of radio buttons made from Items, in Columns; ItemIndex is the checked one (-1 none).

#include "platform/ui/TGroupBox.h"
#include "platform/ui/TItemStrings.h"

class QRadioButton;

class TRadioGroup : public TGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItemList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

public:
    explicit TRadioGroup(TComponent* AOwner = nullptr);

    TItemStrings* Items() { return &FItems; }
    QStringList ItemList() const { return FItems.ToStringList(); }
    void SetItemList(const QStringList& items) { FItems.Assign(items); }
    int ItemIndex() const { return FItemIndex; }
    /// Checks the button (OnClick runs when the index changes); -1 unchecks all.
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    /// The radio button widget of an item (for tests and screenshots).
    QRadioButton* ButtonAt(int index) const { return FButtons.value(index); }

protected:
    void Resized() override;
    bool ClickOnMouseUp() const override { return false; }

private:
    void RebuildButtons();
    void ArrangeButtons();

    TItemStrings FItems;
    QList<QRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};
