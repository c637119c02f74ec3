#pragma once
// A control that contains other controls (by Parent), lays out the aligned ones, and takes focus.

#include "platform/ui/TControl.h"

#include <QList>

class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
    explicit TWinControl(TComponent* AOwner = nullptr);
    /// Frees the child controls (those whose Parent is this control), as the host does.
    ~TWinControl() override;

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(index); }
    const QList<TControl*>& ControlList() const { return FControls; }
    /// True when `control` is this control or lies inside it.
    bool ContainsControl(const TControl* control) const;

    /// The widget the children's widgets live in (the client area).
    virtual QWidget* ClientWidget() const { return Widget(); }
    int ClientWidth() const override;
    int ClientHeight() const override;

    /// Lays out the aligned children: alTop from the top, alBottom from the bottom, then alLeft,
    /// alRight, and alClient fills what is left; within a kind, in order of position and then of
    /// insertion.
    virtual void AlignControls();
    void DisableAlign() { ++FAlignDisabled; }
    void EnableAlign();
    /// Layout lock: AlignControls waits until the outermost EnableAlign.
    bool AlignDisabled() const { return FAlignDisabled > 0; }

    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    /// The child controls in tab order.
    QList<TWinControl*> TabOrderList() const;

    bool CanFocus() const;
    bool Focused() const;
    /// Gives the keyboard focus to the control (and makes it the form's active control).
    virtual void SetFocus();

    void SetEnabled(bool value) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);
    void Resized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The widget that takes the focus (a sub-widget for composite controls).
    virtual QWidget* FocusWidget() const { return Widget(); }
    /// Where the remaining client area starts, for controls that reserve a border (group box caption).
    virtual QRect AlignRect() const { return QRect(0, 0, ClientWidth(), ClientHeight()); }
    void InstallClientWatcher();
    /// A child was inserted or removed; containers that place every child (tool bars, grid
    /// panels) lay them out again.
    virtual void ControlsChanged() {}

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ApplyTabOrder();

    QList<TControl*> FControls;
    QList<TWinControl*> FTabList;
    bool FTabStop = true;
    int FAlignDisabled = 0;
    bool FAligning = false;
    QPointer<QWidget> FWatchedClient;
};

/// The widget Tab (forward) or Shift+Tab reaches from `from` in its window: the next one in the
/// focus chain that takes the focus by Tab, is shown and enabled; null when there is none.
QWidget* NextTabStop(QWidget* from, bool forward);
