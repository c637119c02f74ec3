#pragma once
// A menu item: caption (with '&'), shortcut, check marks, picture, sub-items and OnClick.
// Items are components (owned by the form) and hold their sub-items by Parent, like controls.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/UITypes.h"

#include <QList>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TMenu;

TESMAR_DECLARE_EXCEPTION(EMenuError, Exception)

using TShortCut = Word;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
/// The shortcut number of a key and shift state.
TShortCut ShortCut(Word Key, TShiftState Shift);
QString ShortCutToText(TShortCut shortCut);
/// A caption without its '&' accelerator marks ("&&" stays one '&').
QString StripHotkey(const QString& caption);

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
    Q_PROPERTY(bool AutoCheck READ AutoCheck WRITE SetAutoCheck)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)

public:
    explicit TMenuItem(TComponent* AOwner = nullptr);
    /// Frees the sub-items and leaves the parent item.
    ~TMenuItem() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    /// A caption of "-" makes a separator.
    bool IsLine() const { return FCaption == QLatin1String("-"); }
    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(int value);
    TBitmap* Bitmap() { return &FBitmap; }
    /// Call after drawing on or loading Bitmap() so that the new picture shows.
    void BitmapChanged();

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    /// Removes the sub-item at `index` without freeing it.
    void Delete(int index);
    void Remove(TMenuItem* item);
    /// Frees every sub-item.
    void Clear();
    int IndexOf(const TMenuItem* item) const { return int(FItems.indexOf(const_cast<TMenuItem*>(item))); }
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    /// The sub-item (at any depth) of that component name or caption without '&'.
    TMenuItem* FindItem(const QString& nameOrCaption) const;
    TMenu* GetParentMenu() const;

    /// Runs OnClick (after AutoCheck toggles the check mark).
    virtual void Click();
    TNotifyEvent OnClick;

    QAction* Action() const { return FAction; }
    /// The sub-menu widget of this item (created on demand).
    QMenu* SubMenu();

private:
    friend class TMenu;

    TESMAR_DECLARE_EXCEPTION(EMenuError, Exception)
    void AttachChild(TMenuItem* item, int index);
    QWidget* ChildContainer();
    void UpdateIcon();
    void UncheckGroup();

    QString FCaption;
    QString FHint;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    bool FVisible = true;
    bool FEnabled = true;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    TBitmap FBitmap;
    QList<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item of a menu
    QAction* FAction = nullptr;
    QPointer<QMenu> FSubMenu;
};
