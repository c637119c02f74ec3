#pragma once
// A form: a top-level window (or a window embedded into a host) holding controls, with the
// host's life cycle (OnCreate after the resource, OnShow, OnActivate, OnCloseQuery, OnClose with
// its action, OnDestroy) and modal showing through the UI driver.

#include "platform/ui/TWinControl.h"

#include <QSize>
#include <memory>

class TMainMenu;
class TButton;
class QMenuBar;

enum TFormStateFlag { fsCreating = 0x1, fsVisible = 0x2, fsShowing = 0x4, fsModal = 0x8, fsActivated = 0x20 };

class TCustomForm : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(int FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    explicit TCustomForm(TComponent* AOwner = nullptr);
    /// Runs OnDestroy first, then frees the controls and owned components.
    ~TCustomForm() override;

    /// Ends construction: finishes loading, runs OnCreate (its failures go to the application's
    /// handler), and shows the form when its resource made it visible. Runs once; CreateForm and
    /// the first Show or ShowModal call it.
    void AfterConstruction();
    bool Created() const { return FCreated; }

    QWidget* ClientWidget() const override { return FClient; }
    int ClientWidth() const override { return Width(); }
    int ClientHeight() const override;

    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int value);
    int BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(int value);
    /// The smallest size the user may give a sizeable form (0: no limit).
    QSize MinSize() const { return FMinSize; }
    void SetMinSize(const QSize& value);
    int Position() const { return FPosition; }
    void SetPosition(int value) { FPosition = value; }
    int WindowState() const { return FWindowState; }
    void SetWindowState(int value);
    int FormStyle() const { return FFormStyle; }
    void SetFormStyle(int value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    int FormState() const { return FFormState; }

    TWinControl* ActiveControl() const { return FActiveControl; }
    /// Raises EInvalidOperation "No se puede dar el foco a una ventana deshabilitada o invisible" for a control
    /// that cannot take the focus.
    void SetActiveControl(TWinControl* control);
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);

    /// Ends construction when still needed, then shows the form (OnShow, OnActivate).
    void Show();
    void SetVisible(bool value) override;
    void SetParent(TWinControl* AParent) override;
    /// Places the form inside a window of the host program (a child widget, no frame).
    void EmbedInto(QWidget* host);

    /// Shows the form modally through the UI driver and returns its modal result.
    /// Raises EInvalidOperation "No se puede mostrar como modal una ventana visible" when it is already visible.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    /// On a modal form a result other than mrNone ends the modal show.
    void SetModalResult(int value);
    bool IsModal() const { return FFormState & fsModal; }
    /// Asks OnCloseQuery, then OnClose: caHide hides, caFree releases, caNone keeps the form;
    /// on a modal form it sets ModalResult to mrCancel.
    void Close();
    bool CloseQuery();
    /// Frees the form once the current event has been handled (OnDestroy first).
    void Release();
    /// Runs OnDestroy, then frees the form. Prefer it to a plain delete: OnDestroy then still
    /// sees the members of the derived form (a plain delete runs it from this base's destructor).
    void Free();
    /// Runs OnDestroy once.
    void BeforeDestruction();
    void BringToFront();
    bool Active() const { return FActive; }

    // The steps of a modal show, for the UI drivers.
    /// Shows the form as a modal window (OnShow, OnActivate).
    void BeginModalShow();
    /// The close step of a modal show: OnCloseQuery and OnClose; false (and ModalResult reset)
    /// when the form stays open.
    bool CloseModal();
    /// Hides the form after a modal show.
    void EndModalShow();
    /// Called when ModalResult is set on a modal form (the driver's loop wakes up).
    std::function<void()> OnModalResultSet;

    /// The button that answers an Enter (the default one) or an Escape (the cancel one) no control
    /// wanted: visible and enabled; null when there is none.
    TButton* DialogButton(Word key) const;
    /// A control of the form received the focus.
    void FocusChanged(TWinControl* control);
    /// Marks the form active and runs OnActivate (once per activation).
    void Activate();
    void Deactivate();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

protected:
    bool event(QEvent* event) override;
    void TextChanged() override;
    void Resized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);

private:
    void LayoutClient();
    void ApplyWindowFlags();
    void ApplyPosition();
    void ShowWindow();
    void HideWindow();

    QWidget* FClient = nullptr;
    int FBorderStyle = bsSizeable;
    int FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    int FPosition = poDesigned;
    QSize FMinSize;
    int FWindowState = wsNormal;
    int FFormStyle = fsNormal;
    bool FKeyPreview = false;
    int FFormState = fsCreating;
    int FModalResult = mrNone;
    bool FCreated = false;
    bool FActive = false;
    bool FPositioned = false;
    bool FReleasing = false;
    bool FDestroyRun = false;
    TWinControl* FActiveControl = nullptr;
    TMainMenu* FMenu = nullptr;
};

/// Frees a form through Free, so that its OnDestroy still sees the derived form.
struct TFreeForm {
    void operator()(TCustomForm* form) const { form->Free(); }
};
/// A form for one use, freed at the end of the scope however the scope ends.
template <class T>
using TScopedForm = std::unique_ptr<T, TFreeForm>;

/// Creates a form of class T and runs its AfterConstruction (OnCreate after the form's resource,
/// which the constructor applies).
template <class T, class... Args> T* CreateForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}
