#pragma once
// The record navigator: a row of buttons (TNavButton) that move through, edit, post, cancel,
// refresh and apply the dataset of a data source. The buttons are enabled as the dataset's state
// allows; the delete button asks "¿Borrar registro?" first while ConfirmDelete is on.

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TSpeedButton.h"

#include <array>
#include <memory>

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbApplyUpdates,
    nbCancelUpdates
};
constexpr int NavButtonCount = nbCancelUpdates + 1;
/// A set of navigator buttons: bit (1 << button).
using TButtonSet = int;
constexpr TButtonSet NavButtons(std::initializer_list<TNavigateBtn> buttons) {
    TButtonSet set = 0;
    for (TNavigateBtn b : buttons)
        set |= 1 << b;
    return set;
}
/// The buttons shown unless a form chooses others: the first ten.
constexpr TButtonSet DefaultNavButtons = (1 << nbApplyUpdates) - 1;

using TNavClickEvent = std::function<void(TComponent* Sender, TNavigateBtn Button)>;

class TDBNavigator;

/// One button of a navigator.
class TNavButton : public TSpeedButton {
    Q_OBJECT

public:
    TNavButton(TDBNavigator* navigator, TNavigateBtn index);
    TNavigateBtn Index() const { return FIndex; }
    /// The navigator's action for this button (BeforeAction, the action, then OnClick).
    void Click() override;

private:
    TDBNavigator* FNavigator;
    TNavigateBtn FIndex;
};

class TDBNavigator : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(int VisibleButtons READ VisibleButtons WRITE SetVisibleButtons)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(QStringList Hints READ HintList WRITE SetHintList)

public:
    explicit TDBNavigator(TComponent* AOwner = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    /// The hints of the buttons in button order; an empty or missing line leaves the button's
    /// own hint.
    TStringList* Hints() { return &FHints; }
    QStringList HintList() const;
    void SetHintList(const QStringList& value);

    TNavButton* Buttons(TNavigateBtn button) const { return FButtons[button]; }
    /// What a click on the button does: BeforeAction, the dataset's action (when the data source
    /// is active), then OnClick.
    void BtnClick(TNavigateBtn button);

    void SetEnabled(bool value) override;

    TNavClickEvent BeforeAction;
    /// Runs after every button's action (the navigator's own OnClick, with the button).
    TNavClickEvent OnClick;

protected:
    void Resized() override;
    /// After the form resource: the buttons show the state of the data source.
    void Loaded() override;
    /// Places the visible buttons side by side over the navigator's width.
    void LayoutButtons();
    /// Enables each button as the dataset's state allows.
    void UpdateButtons();

private:
    class TNavDataLink;
    void HintsChanged();

    std::unique_ptr<TNavDataLink> FDataLink;
    std::array<TNavButton*, NavButtonCount> FButtons{};
    TStringList FHints;
    TButtonSet FVisibleButtons = DefaultNavButtons;
    bool FFlat = false;
    bool FConfirmDelete = true;
};
