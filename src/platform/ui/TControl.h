#pragma once
// The base of every visual control. A control is a component (owned, named, freed by its owner)
// that holds its own Qt widget; its visual parent (Parent) is distinct from its owner.

#include "platform/rtl/TComponent.h"
#include "platform/ui/TFont.h"
#include "platform/ui/UITypes.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class TWinControl;
class TCustomForm;
class TPopupMenu;

/// Creates the Qt application object when the program has none yet (tests, tools).
void EnsureGuiApplication();
/// A new widget of type W, after making sure the Qt application exists.
template <class W, class... Args> W* NewWidget(Args&&... args) {
    EnsureGuiApplication();
    return new W(std::forward<Args>(args)...);
}
/// The part of a hint before '|' (the tooltip) and after it (the status-line text).
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(int Align READ Align WRITE SetAlign)
    Q_PROPERTY(int Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)

public:
    explicit TControl(TComponent* AOwner = nullptr);
    ~TControl() override;

    /// The Qt widget showing this control (null once Qt destroyed it).
    QWidget* Widget() const { return FWidget; }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    /// Moves and sizes the control in its parent's client coordinates.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    QRect ClientRect() const { return QRect(0, 0, ClientWidth(), ClientHeight()); }

    int Align() const { return FAlign; }
    void SetAlign(int value);
    int Anchors() const { return FAnchors; }
    /// akRight/akBottom keep the distance to the parent's right/bottom edge as the parent is
    /// resized (with akLeft/akTop as well the control stretches).
    void SetAnchors(int value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    /// Visible and every parent up to a shown window visible.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    QString Caption() const { return GetText(); }
    void SetCaption(const QString& value) { SetText(value); }
    QString Text() const { return GetText(); }
    void SetText(const QString& value);

    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value);

    TWinControl* Parent() const { return FParent; }
    /// Sets the visual container; the widget moves into the parent's client area.
    virtual void SetParent(TWinControl* AParent);
    /// The form this control is on (itself for a form), or null.
    TCustomForm* GetParentForm() const;
    /// True when `control` is this control or one of its (nested) children.
    bool ContainsChildOrSelf(const TControl* control) const;

    /// The window id of the widget (created on demand).
    quintptr Handle() const;
    bool HandleAllocated() const;
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();

    /// Fires OnClick as a click would.
    virtual void Click();
    virtual void DblClick();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    /// The key handlers as the widget's key events run them (KeyPreview of the form first);
    /// false when the key was swallowed (set to 0).
    bool KeyDown(Word& Key, TShiftState Shift);
    virtual bool KeyPress(QChar& Key);
    bool KeyUp(Word& Key, TShiftState Shift);

    /// Qt key code and modifiers to the host's virtual key code and shift state.
    static Word VirtualKeyOf(int qtKey);
    static TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

protected:
    /// For descendants: the control shows `widget` (taken over).
    TControl(TComponent* AOwner, QWidget* widget);

    virtual QString GetText() const { return FText; }
    /// Shows the new text on the widget.
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    /// The palette role the Color property paints.
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    /// Whether a mouse press-and-release over the widget is a click (buttons use their signal).
    virtual bool ClickOnMouseUp() const { return true; }
    /// Widget events of the control; descendants chain up.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Also watch a sub-widget (a combo's line edit, a list's viewport) for mouse and key events.
    void WatchWidget(QWidget* widget);
    virtual void Resized();
    /// Runs a handler from a Qt signal: failures go to the application's exception handler.
    void SafeCall(const std::function<void()>& fn);
    void ApplyBounds();
    void RecordAnchorBase();
    /// Moves or stretches the control after its parent's client grew by (dx, dy).
    void ApplyAnchors();
    void UpdateHint();
    void ParentFontChanged(const TFont& font);
    void ParentColorChanged(TColor color);
    virtual void ApplyVisible();
    /// Sets the Visible flag without showing or hiding (forms before they are created).
    void SetVisibleFlag(bool value) { FVisible = value; }

    QString FText;

private:
    void Construct();
    bool HandleKey(QObject* watched, QEvent* event);
    bool HandleMouse(QObject* watched, QEvent* event);

    friend class TWinControl;
    QPointer<QWidget> FWidget;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    int FAlign = alNone;
    int FAnchors = akLeft | akTop;
    // The parent's client size the bounds were last set for, and those bounds: the anchored bounds
    // follow from them, so a parent that shrinks to nothing for a moment gives them back whole.
    QSize FAnchorBase;
    QRect FAnchorBounds;
    bool FAnchoring = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TFont FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    QString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    bool FSettingBounds = false;
    bool FPressed = false;
    bool FResendingKey = false;
    bool FSwallowKeyPress = false;

protected:
    void Notification(TComponent* component, TOperation operation) override;
};
