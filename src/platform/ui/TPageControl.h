#pragma once
// A control with tabbed pages (TTabSheet). OnChanging may refuse a user's change of page;
// OnChange runs after it. Setting ActivePage from code runs neither.

#include "platform/ui/TWinControl.h"

class QTabWidget;
class TTabSheet;

using TTabChangingEvent = std::function<void(TComponent* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)

public:
    explicit TPageControl(TComponent* AOwner = nullptr);
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    TTabSheet* Pages(int index) const { return FPages.at(index); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);
    /// The user's change to the page at `index` (OnChanging, then OnChange); false when refused.
    bool ChangePage(int index);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    QTabWidget* Tabs() const;

protected:
    void Resized() override;
    bool ClickOnMouseUp() const override { return false; }

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UpdateTab(TTabSheet* page);
    void LayoutPages();

    QList<TTabSheet*> FPages;
    bool FChanging = false;
    int FShownIndex = -1;
};
