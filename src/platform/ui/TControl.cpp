/*
 * Keeps a control's bounds, colour, font, text, hint and parent in step with the Qt widget that
 * shows it, and turns that widget's events into handler calls. Setters store the value and then
 * push it to the widget, which may already be gone, hence the null checks before it is used.
 * Colour, font and hint visibility flow down the control tree to those children that still follow
 * their parent. Events come in through eventFilter, which sends keys to HandleKey and mouse events
 * to HandleMouse, and handlers called from there run under SafeCall. Flags such as FSettingBounds,
 * FAnchoring and FResendingKey mark changes the control makes itself, so that they are not taken
 * for outside ones.
 */
#include "platform/ui/TControl.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCustomForm.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TWinControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// "Save|Saves the file" gives "Save" here and "Saves the file" from GetLongHint. Only the first
// bar splits, and a hint without one serves whole as both texts.
QString GetShortHint(const QString& hint) {
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.left(bar);
}

// A bar at the very end leaves the long text empty; there is no falling back to the short part.
QString GetLongHint(const QString& hint) {
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TControl::TControl(TComponent* AOwner) : TControl(AOwner, NewWidget<QWidget>()) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner), FWidget(widget) {
    Construct();
}

void TControl::Construct() {
    FWidget->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    FWidget->setMouseTracking(true);
    FWidget->hide();
    // A font change that does not come from ParentFontChanged makes the font the control's own and
    // cuts it off from later changes of the parent's font.
    FFont.OnChange = [this] {
        if (!FApplyingParentFont) FParentFont = false;
        FontChanged();
    };
    // Runs inside the base constructor, so this class's version is called and not a descendant's
    // override.
    FontChanged();
}

TControl::~TControl() {
    if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
    if (FParent) {
        TWinControl* parent = FParent;
        parent->RemoveControl(this);
        FParent = nullptr;
        // The siblings are laid out again without this control, unless the parent is itself being
        // destroyed.
        if (FAlign != alNone && !parent->IsDestroying()) parent->AlignControls();
    }
    // The pointer is null if Qt destroyed the widget first, and deleting null does nothing, so the
    // widget is not freed twice.
    delete FWidget.data();
}

void TControl::WatchWidget(QWidget* widget) {
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
}

// --- bounds and alignment ---------------------------------------------------------------------

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Clamped before the comparison below, so asking for a width of -5 on a control already 0 wide
    // counts as no change.
    AWidth = qMax(0, AWidth);
    AHeight = qMax(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // Bounds worked out by ApplyAnchors must not become the new base, or each resize of the parent
    // would start from rounded or clamped values and the control would drift.
    if (!FAnchoring) RecordAnchorBase();
    ApplyBounds();
    if (FParent && FAlign != alNone) FParent->AlignControls();
    if (resized) Resized();
}

void TControl::ApplyBounds() {
    if (!FWidget) return;
    // Resize and move events raised while this is set are the control's own doing; eventFilter
    // ignores them instead of reading them back into the fields.
    FSettingBounds = true;
    if (FWidget->isWindow()) {
        FWidget->move(FLeft, FTop);
        // A window whose border fixes its size takes the new size as its fixed size, so a form
        // sized after its border style was set is not clamped to the old one.
        if (FWidget->minimumSize() == FWidget->maximumSize())
            FWidget->setFixedSize(FWidth, FHeight);
        else
            FWidget->resize(FWidth, FHeight);
    } else {
        FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    }
    FSettingBounds = false;
}

void TControl::SetAnchors(int value) {
    FAnchors = value;
    // New anchors measure from the present layout, not from the one in force when the old anchors
    // were set.
    RecordAnchorBase();
}

// Without a parent the base is a default QSize, which is not valid, and ApplyAnchors takes that as
// a sign to do nothing.
void TControl::RecordAnchorBase() {
    FAnchorBase = FParent ? QSize(FParent->ClientWidth(), FParent->ClientHeight()) : QSize();
    FAnchorBounds = BoundsRect();
}

void TControl::ApplyAnchors() {
    if (!FParent || !FAnchorBase.isValid() || FAlign != alNone) return;
    // A parent with no area yet (its window being laid out) shows nothing: nothing moves.
    if (FParent->ClientWidth() <= 0 || FParent->ClientHeight() <= 0) return;
    // Growth is measured from the recorded base, not from the last resize. With a base width of
    // 400 and a parent now 500 wide, dx is 100: a control at left 300, 80 wide, moves to 400 with
    // akRight alone, widens to 180 with akLeft and akRight, and moves to 350 with neither.
    const int dx = FParent->ClientWidth() - FAnchorBase.width();
    const int dy = FParent->ClientHeight() - FAnchorBase.height();
    int left = FAnchorBounds.left(), top = FAnchorBounds.top();
    int width = FAnchorBounds.width(), height = FAnchorBounds.height();
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            width += dx;
        else
            left += dx;
    } else if (!(FAnchors & akLeft)) {
        // Tied to neither side, the control takes half the growth. The division drops the odd
        // pixel (5 gives 2), which does not add up over time because the base stays the same.
        left += dx / 2;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            height += dy;
        else
            top += dy;
    } else if (!(FAnchors & akTop)) {
        top += dy / 2;
    }
    FAnchoring = true;
    // A size that shrinking pulls below 0 is clamped by SetBounds, but the base still holds the
    // full size and gives it back when the parent grows.
    SetBounds(left, top, width, height);
    FAnchoring = false;
}

int TControl::ClientWidth() const {
    return FWidth;
}
int TControl::ClientHeight() const {
    return FHeight;
}
void TControl::SetClientWidth(int value) {
    SetWidth(value + (FWidth - ClientWidth()));
}
// Adds whatever the client area lacks of the full height, so a descendant with a smaller client
// area needs no setter of its own. A form 240 high with a client height of 220 gets 320 when 300
// is asked for.
void TControl::SetClientHeight(int value) {
    SetHeight(value + (FHeight - ClientHeight()));
}

void TControl::SetAlign(int value) {
    if (value == FAlign) return;
    FAlign = value;
    // Also needed when the value becomes alNone, since the control then leaves the parent's
    // alignment.
    if (FParent) FParent->AlignControls();
}

void TControl::Resized() {
    if (OnResize) SafeCall([this] { OnResize(this); });
}

// --- visibility, enabling ------------------------------------------------------------------------

void TControl::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    ApplyVisible();
    if (FParent && FAlign != alNone) FParent->AlignControls();
}

void TControl::ApplyVisible() {
    // A widget without a parent would become a window of its own; it waits for its parent.
    if (FWidget && FParent) FWidget->setVisible(FVisible);
}

// Differs from Visible(), which gives only the control's own flag: a visible control on a hidden
// form is not showing.
bool TControl::Showing() const {
    return FWidget && FWidget->isVisible();
}

// Qt disables the child widgets along with this one, while the child controls keep their own
// Enabled flags.
void TControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (FWidget) FWidget->setEnabled(value);
}

// --- colour and font -----------------------------------------------------------------------------

void TControl::SetColor(TColor value) {
    // Cleared even when the colour stays the same: setting the very colour the parent has still
    // stops the control from following it.
    FParentColor = false;
    if (value == FColor) return;
    FColor = value;
    ColorChanged();
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* child : win->ControlList())
            if (child->FParentColor) child->ParentColorChanged(FColor);
}

// Walks down the tree through the children that follow their parent. A child with a colour of its
// own stops the walk for everything below it.
void TControl::ParentColorChanged(TColor color) {
    FColor = color;
    ColorChanged();
    FParentColor = true;
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* child : win->ControlList())
            if (child->FParentColor) child->ParentColorChanged(FColor);
}

// Without a parent only the flag is kept; SetParent fetches the colour once there is one.
void TControl::SetParentColor(bool value) {
    FParentColor = value;
    if (value && FParent) ParentColorChanged(FParent->Color());
}

void TControl::ColorChanged() {
    if (!FWidget) return;
    QPalette palette = FWidget->palette();
    palette.setColor(ColorRole(), ColorToQColor(FColor));
    FWidget->setPalette(palette);
    // The background fill paints the Window role, so it matters only for controls whose colour
    // uses that role. With clNone it is off and whatever lies behind shows through.
    if (ColorRole() == QPalette::Window) FWidget->setAutoFillBackground(FColor != clNone);
}

void TControl::SetParentFont(bool value) {
    FParentFont = value;
    if (value && FParent) ParentFontChanged(*FParent->Font());
}

void TControl::ParentFontChanged(const TFont& font) {
    // Up while Assign runs, so that an OnChange coming from it is not read as a font set on this
    // control, which would clear FParentFont.
    FApplyingParentFont = true;
    FFont.Assign(font);
    FApplyingParentFont = false;
    FParentFont = true;
}

void TControl::FontChanged() {
    if (FWidget) {
        FWidget->setFont(FFont.ToQFont());
        QPalette palette = FWidget->palette();
        const QColor text = ColorToQColor(FFont.Color());
        // Qt widgets draw their text from different roles (labels from WindowText, edit fields
        // from Text, buttons from ButtonText), so the colour goes to all three.
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
        FWidget->setPalette(palette);
    }
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* child : win->ControlList())
            if (child->FParentFont) child->ParentFontChanged(FFont);
}

// --- text, hint, cursor, popup -------------------------------------------------------------------

void TControl::SetText(const QString& value) {
    // Compares with GetText() and not FText, because a descendant can override it to report a text
    // that differs from the stored one.
    if (value == GetText()) return;
    FText = value;
    TextChanged();
}

void TControl::SetHint(const QString& value) {
    FHint = value;
    UpdateHint();
}

void TControl::SetShowHint(bool value) {
    FShowHint = value;
    FParentShowHint = false;
    UpdateHint();
}

void TControl::SetParentShowHint(bool value) {
    FParentShowHint = value;
    UpdateHint();
}

// The control settles its own flag before the children run, as they read it from here through
// ShowHint(). An empty tooltip makes Qt show none.
void TControl::UpdateHint() {
    if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
    if (FWidget) FWidget->setToolTip(FShowHint ? GetShortHint(FHint) : QString());
    if (auto* win = qobject_cast<TWinControl*>(this))
        for (TControl* child : win->ControlList())
            if (child->FParentShowHint) child->UpdateHint();
}

void TControl::SetCursor(TCursor value) {
    FCursor = value;
    if (!FWidget) return;
    // Unsetting lets the widget use its parent's cursor again; setting one would override the
    // parent's.
    if (value == crDefault)
        FWidget->unsetCursor();
    else
        FWidget->setCursor(CursorToQCursor(value));
}

// The menu is not owned here. The free notification lets Notification clear the pointer if the
// menu is destroyed first.
void TControl::SetPopupMenu(TPopupMenu* value) {
    if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
    FPopupMenu = value;
    if (value) FreeNotification(value);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

// --- parent ---------------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this)
        throw EInvalidOperation(QStringLiteral("Un control no puede ser su propio contenedor"));
    // Putting a container inside one of its own descendants would close a loop, and the walks up
    // FParent would never end. Both checks come before any change, so a refused call leaves the
    // old parent in place.
    if (auto* self = qobject_cast<TWinControl*>(this); self && AParent && self->ContainsControl(AParent))
        throw EInvalidOperation(QStringLiteral("Un control no puede ser su propio contenedor"));
    TWinControl* old = FParent;
    if (old) {
        old->RemoveControl(this);
        FParent = nullptr;
    }
    if (FWidget) {
        if (AParent) {
            // Qt hides a widget when its parent changes; ApplyVisible further down shows it again
            // if the flag says so.
            FWidget->setParent(AParent->ClientWidget());
        } else {
            FWidget->hide();
            FWidget->setParent(nullptr);
        }
    }
    if (AParent) {
        FParent = AParent;
        // Comes before InsertControl, so that whatever the insertion sets off finds an anchor base
        // that belongs to the new parent and not to the old one.
        RecordAnchorBase();
        AParent->InsertControl(this);
        ApplyBounds();
        if (FParentFont) ParentFontChanged(*AParent->Font());
        if (FParentColor) ParentColorChanged(AParent->Color());
        if (FParentShowHint) UpdateHint();
        ApplyVisible();
        if (FAlign != alNone) AParent->AlignControls();
    }
    // The old parent is laid out last, once this control has left it and is settled in its new
    // place.
    if (old && FAlign != alNone && !old->IsDestroying()) old->AlignControls();
}

// The nearest form wins: a control on a form that sits inside another form gets the inner one.
TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c) {
        if (auto* form = qobject_cast<TCustomForm*>(const_cast<TControl*>(c))) return form;
        c = c->FParent;
    }
    return nullptr;
}

bool TControl::ContainsChildOrSelf(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// --- window ----------------------------------------------------------------------------------------

quintptr TControl::Handle() const {
    return FWidget ? quintptr(FWidget->winId()) : 0;
}
// Only looks. Calling Handle() to find out would create the window.
bool TControl::HandleAllocated() const {
    return FWidget && FWidget->testAttribute(Qt::WA_WState_Created);
}
void TControl::Invalidate() {
    if (FWidget) FWidget->update();
}
// Paints at once, while Invalidate and Update queue a paint event that Qt may merge with others.
void TControl::Repaint() {
    if (FWidget) FWidget->repaint();
}
void TControl::Update() {
    if (FWidget) FWidget->update();
}

void TControl::BringToFront() {
    if (FWidget) FWidget->raise();
    if (FParent) {
        // Going to the end of the list matches raise(), so the list runs from the back of the
        // stack to the front; SendToBack does the reverse.
        FParent->FControls.removeOne(this);
        FParent->FControls.append(this);
    }
}

void TControl::SendToBack() {
    if (FWidget) FWidget->lower();
    if (FParent) {
        FParent->FControls.removeOne(this);
        FParent->FControls.prepend(this);
    }
}

// Runs the handler unguarded, so an exception reaches the caller. The event code here wraps the
// call in SafeCall.
void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::SafeCall(const std::function<void()>& fn) {
    Application->Protect(this, fn);
}

// --- keyboard -----------------------------------------------------------------------------------

Word TControl::VirtualKeyOf(int qtKey) {
    // Qt uses the ASCII codes for letters and digits, and so do the virtual key codes, so these
    // pass unchanged.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return Word(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return Word(qtKey);
    // Function keys are consecutive in both sets: F5 is four past Key_F1 and becomes VK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return Word(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is plain Tab, with Shift left to the shift
    // state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return Word(qtKey & 0xFFFF);
    }
}

TShiftState TControl::ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

bool TControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomForm* form = GetParentForm();
    // Testing for this keeps a form that has the focus itself from running its handler twice. The
    // key goes by reference, so the form can change it for the control's handler or set it to 0 to
    // stop it.
    if (form && form != this && form->KeyPreview() && form->OnKeyDown) form->OnKeyDown(form, Key, Shift);
    if (Key == 0) return false;
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    return Key != 0;
}

bool TControl::KeyPress(QChar& Key) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->OnKeyPress) form->OnKeyPress(form, Key);
    if (Key.isNull()) return false;
    if (OnKeyPress) OnKeyPress(this, Key);
    return !Key.isNull();
}

bool TControl::KeyUp(Word& Key, TShiftState Shift) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->OnKeyUp) form->OnKeyUp(form, Key, Shift);
    if (Key == 0) return false;
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
    return Key != 0;
}

// A press goes through KeyDown, then KeyPress if it carries text, then the widget itself, and last
// the form's dialog buttons. Returning true tells Qt that the widget must not get the event again.
bool TControl::HandleKey(QObject* watched, QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // The replacement key sent below comes back through this filter; without this test the
    // handlers would run on it again.
    if (FResendingKey) return false;
    Word key = VirtualKeyOf(ke->key());
    const TShiftState shift = ShiftStateOf(ke->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        // Starts true so that a handler that fails under SafeCall leaves the key to the widget.
        bool pass = true;
        SafeCall([&] { pass = KeyUp(key, shift); });
        return !pass;
    }
    bool pass = true;
    SafeCall([&] { pass = KeyDown(key, shift); });
    if (!pass) return true;
    const QString text = ke->text();
    // Shift, Control or Alt pressed alone carry no text, so they cause KeyDown but no KeyPress.
    if (!text.isEmpty()) {
        QChar c = text.at(0);
        const QChar original = c;
        SafeCall([&] { pass = KeyPress(c); });
        if (!pass) return true;
        if (c != original) {
            // The handler replaced the character: the widget receives the new one instead.
            QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(c));
            FResendingKey = true;
            QCoreApplication::sendEvent(watched, &replaced);
            FResendingKey = false;
            return true;
        }
    }
    // The widget takes the key now, so that an unwanted Enter or Escape can go to the form's
    // default or cancel button instead of travelling up the widget tree.
    ke->setAccepted(true);
    // Calling event() directly goes past the event filters, so this one is not entered again, and
    // shows whether the widget accepted the key. The cast is needed because QWidget makes event()
    // protected.
    static_cast<QObject*>(watched)->event(ke);
    // A widget that uses Enter itself, such as a multi-line edit, accepts it and no button is
    // clicked. The test uses the key as KeyDown left it, so a handler's replacement counts.
    if (!ke->isAccepted() && (key == VK_RETURN || key == VK_ESCAPE))
        if (TCustomForm* form = GetParentForm()) {
            // Answered here, the key goes no further up: the parents would answer it again.
            if (TButton* button = form->DialogButton(key)) {
                ke->setAccepted(true);
                SafeCall([button] { button->Click(); });
            } else if (key == VK_ESCAPE && form->IsModal()) {
                // A dialog without a cancel button still leaves on Escape, as through its title bar.
                ke->setAccepted(true);
                // On a modal form Close only sets the modal result to mrCancel.
                SafeCall([form] { form->Close(); });
            }
        }
    return true;
}

// --- mouse ----------------------------------------------------------------------------------------

bool TControl::HandleMouse(QObject* watched, QEvent* event) {
    auto* me = static_cast<QMouseEvent*>(event);
    QPoint pos = me->position().toPoint();
    // A watched sub-widget reports positions in its own coordinates. With a viewport placed at (1,
    // 20), a press at (3, 4) reaches the handlers as (4, 24). The sub-widget must lie inside
    // FWidget for mapTo to work.
    if (watched != FWidget && FWidget) pos = static_cast<QWidget*>(watched)->mapTo(FWidget, pos);
    const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
    const TMouseButton button = me->button() == Qt::RightButton    ? mbRight
                                : me->button() == Qt::MiddleButton ? mbMiddle
                                                                   : mbLeft;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) FPressed = true;
        if (OnMouseDown) SafeCall([&] { OnMouseDown(this, button, shift, pos.x(), pos.y()); });
        break;
    case QEvent::MouseButtonRelease: {
        // Worked out before OnMouseUp runs, so a handler that resizes the control cannot change
        // the outcome. Qt also delivers a release outside the widget after a press on it, and the
        // rectangle test rules that out as a click.
        const bool click =
            FPressed && me->button() == Qt::LeftButton && FWidget && FWidget->rect().contains(pos);
        FPressed = false;
        if (OnMouseUp) SafeCall([&] { OnMouseUp(this, button, shift, pos.x(), pos.y()); });
        if (click && ClickOnMouseUp()) SafeCall([this] { Click(); });
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Qt sends this in place of the second press, so OnMouseDown is called here too. FPressed
        // stays false, and the release that follows is not a second Click.
        if (OnMouseDown) SafeCall([&] { OnMouseDown(this, button, shift | ssDouble, pos.x(), pos.y()); });
        if (me->button() == Qt::LeftButton) SafeCall([this] { DblClick(); });
        break;
    case QEvent::MouseMove:
        if (OnMouseMove) SafeCall([&] { OnMouseMove(this, shift, pos.x(), pos.y()); });
        break;
    default:
        break;
    }
    // The handlers only watch: the widget gets the mouse event in any case.
    return false;
}

bool TControl::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return HandleMouse(watched, event);
    case QEvent::Enter:
        // Sub-widgets raise Enter and Leave of their own; moving among them is not entering or
        // leaving the control.
        if (watched == FWidget) {
            // The long hint does not depend on ShowHint, which governs the tooltip only.
            if (!FHint.isEmpty()) Application->SetHint(GetLongHint(FHint));
            if (OnMouseEnter) SafeCall([this] { OnMouseEnter(this); });
        }
        break;
    case QEvent::Leave:
        if (watched == FWidget) {
            if (!FHint.isEmpty()) Application->SetHint(QString());
            if (OnMouseLeave) SafeCall([this] { OnMouseLeave(this); });
        }
        break;
    case QEvent::ContextMenu:
        if (FPopupMenu) {
            auto* ce = static_cast<QContextMenuEvent*>(event);
            TPopupMenu* menu = FPopupMenu;
            // Set before the menu opens, so its handlers can tell which control it was opened for.
            menu->SetPopupComponent(this);
            SafeCall([&] { menu->Popup(ce->globalPos().x(), ce->globalPos().y()); });
            // Keeps the widget's own context menu, such as that of an edit field, from opening as
            // well.
            return true;
        }
        break;
    case QEvent::Resize:
        // A size that came from outside, such as a dragged window border, is taken into the fields
        // without going through SetBounds, which would push it back to the widget.
        if (watched == FWidget && !FSettingBounds) {
            const QSize size = FWidget->size();
            if (size.width() != FWidth || size.height() != FHeight) {
                FWidth = size.width();
                FHeight = size.height();
                Resized();
            }
        }
        break;
    case QEvent::Move:
        // Only a window takes its position from Qt; for a child the fields decide.
        if (watched == FWidget && !FSettingBounds && FWidget->isWindow()) {
            FLeft = FWidget->x();
            FTop = FWidget->y();
        }
        break;
    case QEvent::FocusIn:
        if (OnEnter) SafeCall([this] { OnEnter(this); });
        break;
    case QEvent::FocusOut:
        if (OnExit) SafeCall([this] { OnExit(this); });
        break;
    default:
        break;
    }
    return false;
}
