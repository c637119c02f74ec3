/*
 * Keeps a container's children in two lists, one of all child controls and one of the windowed
 * ones in tab order, and lays out, focuses and destroys them from there. Insertions and tab order
 * changes are pushed into Qt's focus chain, while resizes, whether of the control or of a watched
 * client widget, lead to AlignControls. Focus events caught by the event filter are reported to
 * the parent form, which tracks the active control. InstallClientWatcher matters only where the
 * children live in a widget other than the control's own.
 */
#include "platform/ui/TWinControl.h"

#include "platform/ui/TCustomForm.h"

#include <QEvent>
#include <algorithm>

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QWidget>()) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

// Each child leaves FControls before it is deleted, so the loop ends whatever the child's
// destructor does to the list. The last inserted goes first.
TWinControl::~TWinControl() {
    while (!FControls.isEmpty())
        delete FControls.takeLast();
}

void TWinControl::InstallClientWatcher() {
    QWidget* client = ClientWidget();
    if (client && client != Widget() && client != FWatchedClient) {
        client->installEventFilter(this);
        FWatchedClient = client;
    }
}

bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* control) {
    FControls.append(control);
    if (auto* win = qobject_cast<TWinControl*>(control)) {
        FTabList.append(win);
        ApplyTabOrder();
    }
    ControlsChanged();
}

// Clears the form's active control when it is the removed control or lies inside it, so the form
// doesn't keep pointing at something no longer here. ControlsChanged is skipped during
// destruction.
void TWinControl::RemoveControl(TControl* control) {
    FControls.removeOne(control);
    if (auto* win = qobject_cast<TWinControl*>(control)) FTabList.removeOne(win);
    if (TCustomForm* form = GetParentForm())
        if (form->ActiveControl() && control->ContainsChildOrSelf(form->ActiveControl()))
            form->SetActiveControl(nullptr);
    if (!IsDestroying()) ControlsChanged();
}

int TWinControl::ClientWidth() const {
    QWidget* client = ClientWidget();
    return client && client != Widget() ? client->width() : Width();
}

int TWinControl::ClientHeight() const {
    QWidget* client = ClientWidget();
    return client && client != Widget() ? client->height() : Height();
}

// Only the call that brings the counter back to zero lays out; a surplus call is ignored, so the
// counter can't go negative.
void TWinControl::EnableAlign() {
    if (FAlignDisabled > 0 && --FAlignDisabled == 0) AlignControls();
}

void TWinControl::AlignControls() {
    // Moving children can lead back here through resize notifications; FAligning drops such nested
    // calls.
    if (FAligning || FAlignDisabled > 0 || IsDestroying()) return;
    FAligning = true;
    for (TControl* c : FControls)
        if (c->Anchors() != (akLeft | akTop)) c->ApplyAnchors();
    const QRect area = AlignRect();
    int left = area.left(), top = area.top();
    // Exclusive edges, computed from the width and height because QRect::right() and bottom() are
    // one less.
    int right = area.left() + area.width(), bottom = area.top() + area.height();

    auto take = [this](int align, auto key) {
        QList<TControl*> list;
        for (TControl* c : FControls)
            if (c->Align() == align && c->Visible()) list.append(c);
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
        return list;
    };

    // Each pass shrinks the free rectangle for the next. In a 300x200 area, an alTop of height 30
    // and an alBottom of height 20 leave an alLeft of width 50 at (0, 30) with height 150, and
    // alClient gets (50, 30, 250, 150).
    for (TControl* c : take(alTop, [](TControl* c) { return c->Top(); })) {
        c->SetBounds(left, top, qMax(0, right - left), c->Height());
        top += c->Height();
    }
    // The negated bottom edge sorts the lowest control first, so it keeps the place nearest the
    // border; alRight does the same with right edges.
    for (TControl* c : take(alBottom, [](TControl* c) { return -(c->Top() + c->Height()); })) {
        c->SetBounds(left, bottom - c->Height(), qMax(0, right - left), c->Height());
        bottom -= c->Height();
    }
    for (TControl* c : take(alLeft, [](TControl* c) { return c->Left(); })) {
        c->SetBounds(left, top, c->Width(), qMax(0, bottom - top));
        left += c->Width();
    }
    for (TControl* c : take(alRight, [](TControl* c) { return -(c->Left() + c->Width()); })) {
        c->SetBounds(right - c->Width(), top, c->Width(), qMax(0, bottom - top));
        right -= c->Width();
    }
    for (TControl* c : take(alClient, [](TControl*) { return 0; }))
        c->SetBounds(left, top, qMax(0, right - left), qMax(0, bottom - top));
    FAligning = false;
}

void TWinControl::Resized() {
    AlignControls();
    TControl::Resized();
}

bool TWinControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWatchedClient && watched != Widget()) {
        if (event->type() == QEvent::Resize) AlignControls();
        // The client widget still handles its own event; it is only observed here.
        return false;
    }
    if (event->type() == QEvent::FocusIn && (watched == FocusWidget() || watched == Widget()))
        if (TCustomForm* form = GetParentForm(); form && form != this) form->FocusChanged(this);
    return TControl::eventFilter(watched, event);
}

int TWinControl::TabOrder() const {
    return Parent() ? int(Parent()->FTabList.indexOf(const_cast<TWinControl*>(this))) : -1;
}

void TWinControl::SetTabOrder(int value) {
    if (!Parent()) return;
    QList<TWinControl*>& list = Parent()->FTabList;
    const int from = int(list.indexOf(this));
    // Out-of-range positions are clamped: with three siblings, 9 becomes 2.
    const int to = qBound(0, value, int(list.size()) - 1);
    if (from < 0 || from == to) return;
    list.move(from, to);
    Parent()->ApplyTabOrder();
}

QList<TWinControl*> TWinControl::TabOrderList() const {
    return FTabList;
}

// Links neighbours pairwise: A, B, C gives A to B, then B to C. A control without a focus widget
// is stepped over, and its neighbours are joined directly.
void TWinControl::ApplyTabOrder() {
    QWidget* previous = nullptr;
    for (TWinControl* c : FTabList) {
        QWidget* w = c->FocusWidget();
        if (!w) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TWinControl::SetTabStop(bool value) {
    FTabStop = value;
    QWidget* w = FocusWidget();
    // A widget that refuses focus stays that way; only FTabStop records the value.
    if (!w || w->focusPolicy() == Qt::NoFocus) return;
    w->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::CanFocus() const {
    const TCustomForm* form = GetParentForm();
    if (!form) return false;
    // One hidden or disabled ancestor is enough to refuse. The walk stops before the form, whose
    // own state is not examined.
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const {
    QWidget* w = FocusWidget();
    return w && w->hasFocus();
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation(QStringLiteral("No se puede dar el foco a una ventana deshabilitada o invisible"));
    TCustomForm* form = GetParentForm();
    if (form && form != this) form->SetActiveControl(this);
    if (QWidget* w = FocusWidget()) w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetEnabled(bool value) {
    TControl::SetEnabled(value);
}

QWidget* NextTabStop(QWidget* from, bool forward) {
    if (!from) return nullptr;
    QWidget* window = from->window();
    const auto step = [forward](QWidget* w) { return forward ? w->nextInFocusChain() : w->previousInFocusChain(); };
    // The focus chain is circular, so coming back to the start means no other widget qualifies.
    for (QWidget* w = step(from); w && w != from; w = step(w)) {
        // A widget with a focus proxy hands its focus on, so it isn't a stop itself.
        if (w->window() != window || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        // Visibility is asked relative to the window, so the search also works before the window
        // is shown.
        if (!w->isVisibleTo(window) || !w->isEnabled()) continue;
        return w;
    }
    return nullptr;
}
