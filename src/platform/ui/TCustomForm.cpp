/*
 * Takes a form from construction through showing, modal use and closing to its deletion, on top of
 * a Qt window with an inner client widget below the menu bar. A new form stays hidden until
 * AfterConstruction has ended loading and run OnCreate. ShowWindow and HideWindow then change the
 * visible state and run the handlers in a fixed order. Closing asks OnCloseQuery and OnClose
 * first, in Close for an ordinary form and in CloseModal for a modal one. The border, icon, style
 * and minimum size setters all meet in ApplyWindowFlags, which rebuilds the window's flags from
 * the stored fields.
 */
#include "platform/ui/TCustomForm.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TUIDriver.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace {

// The form's window: closing it from the title bar goes through the form's close logic.
class FormWidget : public QWidget {
public:
    FormWidget() : QWidget(nullptr, Qt::Window) {}
};

} // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, NewWidget<FormWidget>()) {
    FClient = new QWidget(Widget());
    FClient->show();
    InstallClientWatcher();
    SetVisibleFlag(false);
    SetColor(clBtnFace);
    // Changes the size and so runs Resized, which lays out FClient; the client widget must exist
    // by now.
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Covers a plain delete. The derived parts of the form are already gone at this point, which
    // is why Free and the deferred delete run OnDestroy earlier.
    BeforeDestruction();
    Screen->RemoveForm(this);
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
    if (FMenu) RemoveFreeNotification(FMenu);
}

// Reached from Free, the deferred delete and the destructor. The flag goes up before the handler
// runs, so OnDestroy is called once even if it leads back here.
void TCustomForm::BeforeDestruction() {
    if (FDestroyRun) return;
    FDestroyRun = true;
    if (OnDestroy) Application->Protect(this, [this] { OnDestroy(this); });
}

// The form is gone when this returns. Code still running in one of its handlers needs Release,
// which deletes later.
void TCustomForm::Free() {
    BeforeDestruction();
    delete this;
}

bool TCustomForm::event(QEvent* event) {
    // Release: the deferred delete runs OnDestroy while the derived form is still whole.
    if (event->type() == QEvent::DeferredDelete) BeforeDestruction();
    return TWinControl::event(event);
}

void TCustomForm::AfterConstruction() {
    if (FCreated) return;
    // Set before OnCreate, so a call to Show from that handler does not start this again.
    FCreated = true;
    if (IsLoading()) EndLoading();
    FFormState &= ~fsCreating;
    if (OnCreate) Application->Protect(this, [this] { OnCreate(this); });
    // Until now SetVisible has only stored the flag; here it takes effect.
    if (Visible()) ShowWindow();
}

// With a form 240 high and a menu bar 22 high, 218 is left for the controls. LayoutClient uses the
// same size hint, so this value and the client widget agree.
int TCustomForm::ClientHeight() const {
    return FMenu && FMenu->MenuBar() ? qMax(0, Height() - FMenu->MenuBar()->sizeHint().height()) : Height();
}

void TCustomForm::LayoutClient() {
    int top = 0;
    if (FMenu && FMenu->MenuBar()) {
        QMenuBar* bar = FMenu->MenuBar();
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, Width(), top);
    }
    FClient->setGeometry(0, top, Width(), qMax(0, Height() - top));
}

void TCustomForm::Resized() {
    // Comes before the inherited handling, so that it finds the client widget at its new size.
    LayoutClient();
    TWinControl::Resized();
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == FMenu) return;
    if (FMenu) {
        RemoveFreeNotification(FMenu);
        // The bar is only taken off the window, not deleted, as the old menu still holds it.
        if (FMenu->MenuBar()) FMenu->MenuBar()->setParent(nullptr);
    }
    FMenu = menu;
    if (FMenu) {
        FreeNotification(FMenu);
        QMenuBar* bar = FMenu->MenuBar();
        bar->setParent(Widget());
        bar->setFont(Font()->ToQFont());
        bar->show();
    }
    LayoutClient();
    // The bar changes the client height, so aligned controls need a new layout even though the
    // form kept its size.
    AlignControls();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == FMenu) {
        // Cleared before the layout, which would otherwise ask a menu being destroyed for its bar.
        FMenu = nullptr;
        LayoutClient();
    }
    if (component == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::TextChanged() {
    Widget()->setWindowTitle(FText);
}

void TCustomForm::SetBorderStyle(int value) {
    FBorderStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetMinSize(const QSize& value) {
    FMinSize = value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(int value) {
    FBorderIcons = value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(int value) {
    FFormStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(int value) {
    FWindowState = value;
    // A form placed inside another widget has no window state. The value is kept, and ShowWindow
    // reads it when the form is a window.
    if (!Widget()->isWindow()) return;
    Widget()->setWindowState(value == wsMaximized   ? Qt::WindowMaximized
                             : value == wsMinimized ? Qt::WindowMinimized
                                                    : Qt::WindowNoState);
}

void TCustomForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    if (!w->isWindow()) return;
    // Changing the window flags makes Qt hide the window, so one that was visible is shown again
    // at the end.
    const bool wasVisible = w->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        break;
    default:
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        break;
    }
    // CustomizeWindowHint turned off Qt's default title bar buttons, so only those added here
    // appear.
    if (FBorderStyle != bsNone) {
        if (FBorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Dialogs and tool windows get no minimise or maximise button, whatever FBorderIcons says.
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
            if (FBorderIcons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
        }
        if (FBorderIcons & biHelp) flags |= Qt::WindowContextHelpButtonHint;
    }
    if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    w->setWindowFlags(flags);
    // A fixed window has equal minimum and maximum sizes, which is how ApplyBounds recognises it
    // later. The other branch lifts such a limit again, and expandedTo turns an unset minimum of
    // -1 into 0.
    const bool fixed = FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
    if (fixed)
        w->setFixedSize(Width(), Height());
    else
        w->setMinimumSize(FMinSize.expandedTo(QSize(0, 0))), w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (wasVisible) w->show();
}

void TCustomForm::ApplyPosition() {
    if (FPositioned || !Widget()->isWindow()) return;
    // Centring happens once, so a form the user has moved does not jump back when it is hidden and
    // shown again.
    FPositioned = true;
    QRect area;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        break;
    case poMainFormCenter:
        if (TCustomForm* main = Application->MainForm(); main && main != this)
            area = main->Widget()->frameGeometry();
        break;
    case poOwnerFormCenter:
        if (auto* owner = qobject_cast<TCustomForm*>(Owner()))
            area = owner->Widget()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        break;
    default:
        break;
    }
    // With no screen, or no other form to centre on, the rectangle is invalid and the designed
    // position stays. In an area of 1920 by 1040 at (0, 0), a form of 320 by 240 goes to (800,
    // 400).
    if (area.isValid())
        SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(),
                  Height());
}

void TCustomForm::SetParent(TWinControl* AParent) {
    TWinControl::SetParent(AParent);
    if (!AParent) {
        // ApplyWindowFlags does nothing for a widget that is not a window, so it is made one
        // first.
        Widget()->setWindowFlags(Qt::Window);
        ApplyWindowFlags();
    }
    if (AParent && Visible()) Widget()->show();
}

// Puts the form into a plain Qt widget, with no parent control involved, so Parent() does not
// change. As Qt::Widget it is no longer a window, and the steps for position, state and flags are
// skipped from then on.
void TCustomForm::EmbedInto(QWidget* host) {
    Widget()->setParent(host);
    Widget()->setWindowFlags(Qt::Widget);
    ApplyBounds();
    if (Visible()) Widget()->show();
}

// --- showing ---------------------------------------------------------------------------------------

void TCustomForm::Show() {
    AfterConstruction();
    SetVisible(true);
}

void TCustomForm::SetVisible(bool value) {
    if (!FCreated) {
        // The resource may make the form visible; it shows when construction ends.
        SetVisibleFlag(value);
        return;
    }
    if (value == Visible()) return;
    if (value)
        ShowWindow();
    else
        HideWindow();
}

void TCustomForm::ShowWindow() {
    SetVisibleFlag(true);
    FFormState |= fsVisible;
    // Comes before OnShow, so a position set by that handler is not overwritten by the centring.
    ApplyPosition();
    DoShow();
    if (!Visible()) return; // OnShow may hide it again
    // The platform's own placement while the window appears does not move the designed position.
    const QRect bounds = BoundsRect();
    if (Widget()->isWindow() && FWindowState == wsMaximized)
        Widget()->showMaximized();
    else
        Widget()->show();
    // Move events that arrive while the window opens have been taken into the fields by
    // eventFilter, so the position saved before showing is put back.
    if (Widget()->isWindow() && FWindowState == wsNormal && BoundsRect().topLeft() != bounds.topLeft()) {
        SetBounds(bounds.x(), bounds.y(), Width(), Height());
        ApplyBounds();
    }
    // The control chosen while the form was hidden takes the focus now.
    if (FActiveControl && FActiveControl->Widget()) FActiveControl->Widget()->setFocus(Qt::OtherFocusReason);
    Activate();
}

void TCustomForm::HideWindow() {
    // The flag goes down first, so a handler that hides the form again finds nothing to do.
    // OnDeactivate and OnHide run while the window is still on screen.
    SetVisibleFlag(false);
    FFormState &= ~fsVisible;
    Deactivate();
    DoHide();
    Widget()->hide();
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

// Called both by ShowWindow and by Qt's activation event; FActive keeps OnActivate to one run
// until the form is deactivated.
void TCustomForm::Activate() {
    if (FActive) return;
    FActive = true;
    Screen->SetActiveForm(this);
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (!FActive) return;
    FActive = false;
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::BringToFront() {
    Widget()->raise();
    Widget()->activateWindow();
}

// --- modal show ---------------------------------------------------------------------------------

int TCustomForm::ShowModal() {
    AfterConstruction();
    if (Visible() || IsModal()) throw EInvalidOperation(QStringLiteral("No se puede mostrar como modal una ventana visible"));
    FModalResult = mrNone;
    FFormState |= fsModal;
    Application->ModalStarted();
    // The destructor runs on every way out, exceptions included, so the modal flag is cleared, a
    // form still visible is hidden, and each ModalStarted gets its ModalFinished.
    struct Done {
        TCustomForm* form;
        ~Done() {
            form->FFormState &= ~fsModal;
            if (form->Visible()) form->EndModalShow();
            Application->ModalFinished();
        }
    } done{this};
    return UIDriver()->ShowModal(this);
}

void TCustomForm::BeginModalShow() {
    // Set before showing, because Qt ignores a change of modality on a visible window.
    if (Widget()->isWindow()) Widget()->setWindowModality(Qt::ApplicationModal);
    ShowWindow();
}

void TCustomForm::EndModalShow() {
    if (Visible()) HideWindow();
    Widget()->setWindowModality(Qt::NonModal);
}

void TCustomForm::SetModalResult(int value) {
    FModalResult = value;
    // mrNone means the form stays open, so it signals nothing.
    if (IsModal() && value != mrNone && OnModalResultSet) OnModalResultSet();
}

// Returns whether the modal form may go. If OnCloseQuery refuses or OnClose sets caNone, the
// result falls back to mrNone: a button's mrOk is dropped, false is returned and the form stays
// open.
bool TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) FModalResult = mrNone;
    // Release only schedules the deletion, so the result can still be read on the next line.
    if (action == caFree) Release();
    return FModalResult != mrNone;
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
    // A modal form does not ask its close handlers here; they run in CloseModal.
    if (IsModal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application whatever action OnClose chose, except caNone,
    // which has already returned.
    if (Application->MainForm() == this) {
        Application->Terminate();
        HideWindow();
        return;
    }
    switch (action) {
    case caHide:
        HideWindow();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

// Hides now and deletes once control is back in the event loop, so a handler of this form can
// finish first. Further calls do nothing.
void TCustomForm::Release() {
    if (FReleasing) return;
    FReleasing = true;
    if (Visible()) HideWindow();
    deleteLater();
}

// --- focus and dialog keys ------------------------------------------------------------------------

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    // While loading, only the control's form is checked, since a control may not be able to take
    // the focus yet.
    if (control && (control->GetParentForm() != this || (!IsLoading() && !control->CanFocus())))
        throw EInvalidOperation(QStringLiteral("No se puede dar el foco a una ventana deshabilitada o invisible"));
    if (FActiveControl) RemoveFreeNotification(FActiveControl);
    FActiveControl = control;
    if (control) {
        FreeNotification(control);
        if (Visible() && control->Widget()) control->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

// Records a focus change that has already happened, so unlike SetActiveControl it does not move
// the focus itself.
void TCustomForm::FocusChanged(TWinControl* control) {
    if (control == FActiveControl || control->GetParentForm() != this) return;
    if (FActiveControl) RemoveFreeNotification(FActiveControl);
    FActiveControl = control;
    FreeNotification(control);
}

TButton* TCustomForm::DialogButton(Word key) const {
    if (key != VK_RETURN && key != VK_ESCAPE) return nullptr;
    const bool isDefault = key == VK_RETURN;
    // A std::function rather than a plain lambda, so that it can call itself by name for nested
    // containers.
    const std::function<TButton*(const TWinControl*)> find = [&](const TWinControl* parent) -> TButton* {
        for (TControl* c : parent->ControlList()) {
            // A hidden or disabled container rules out everything inside it, so a default button
            // on a hidden panel is not found. Among the rest, the first match in control order
            // wins, with a container searched to its end before its next sibling.
            if (!c->Visible() || !c->Enabled()) continue;
            if (auto* b = qobject_cast<TButton*>(c); b && (isDefault ? b->Default() : b->Cancel())) return b;
            if (auto* w = qobject_cast<TWinControl*>(c))
                if (TButton* b = find(w)) return b;
        }
        return nullptr;
    };
    return find(this);
}

bool TCustomForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Widget()) {
        switch (event->type()) {
        case QEvent::Close:
            // The title bar's close button: the form decides through its own close logic.
            event->ignore();
            Application->Protect(this, [this] { Close(); });
            // Qt must not close the window on its own: Close hides, minimises or releases the
            // form, or leaves it open.
            return true;
        case QEvent::WindowActivate:
            Application->Protect(this, [this] { Activate(); });
            break;
        case QEvent::WindowDeactivate:
            Application->Protect(this, [this] { Deactivate(); });
            break;
        default:
            break;
        }
    }
    return TWinControl::eventFilter(watched, event);
}
