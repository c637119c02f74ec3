/*
 * Runs a tab widget whose page changes can be refused. FPages holds the sheets in tab order and
 * FShownIndex the active one; a user's change is first undone in the widget and then repeated
 * through ChangePage, which asks OnChanging. Sheets join and leave through SetPageControl and
 * their destructor, which call InsertPage and RemovePage. FChanging is set around the control's
 * own tab changes, so that the currentChanged handler ignores them.
 */
#include "platform/ui/TPageControl.h"

#include "platform/ui/TTabSheet.h"

#include <QTabBar>
#include <QTabWidget>

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QTabWidget>()) {
    QTabWidget* tabs = Tabs();
    tabs->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int tabIndex) {
        if (FChanging) return;
        const int previous = FShownIndex;
        // The tab bar changed first; go back unless the change is allowed.
        FChanging = true;
        Tabs()->setCurrentIndex(previous);
        FChanging = false;
        QWidget* target = Tabs()->widget(tabIndex);
        for (int i = 0; i < FPages.size(); ++i)
            if (FPages[i]->Widget() == target) {
                SafeCall([this, i] { ChangePage(i); });
                break;
            }
    });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // A dying tab widget must not reach the handler, and sheets that outlive the control must not
    // call RemovePage on it.
    QObject::disconnect(Tabs(), nullptr, this, nullptr);
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
}

QTabWidget* TPageControl::Tabs() const {
    return static_cast<QTabWidget*>(Widget());
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.append(page);
    // addTab makes the first tab current by itself; the flag keeps that from looking like a user's
    // change. Later pages do not take over from the shown one.
    FChanging = true;
    Tabs()->addTab(page->Widget(), page->Caption());
    if (FShownIndex < 0) FShownIndex = int(FPages.size()) - 1;
    Tabs()->setCurrentIndex(Tabs()->indexOf(FPages[FShownIndex]->Widget()));
    FChanging = false;
    UpdateTab(page);
    LayoutPages();
}

void TPageControl::RemovePage(TTabSheet* page) {
    const int index = int(FPages.indexOf(page));
    if (index < 0) return;
    TTabSheet* active = ActivePage();
    FChanging = true;
    Tabs()->removeTab(Tabs()->indexOf(page->Widget()));
    FPages.removeAt(index);
    // When the active page goes, the next one takes its place, or the previous one at the end: of
    // three pages, removing active page 1 keeps index 1, removing active page 2 gives min(2, 1) =
    // 1. Otherwise the active page is looked up again, as its index may have shifted.
    FShownIndex = active == page ? (FPages.isEmpty() ? -1 : qMin(index, int(FPages.size()) - 1))
                                 : int(FPages.indexOf(active));
    if (FShownIndex >= 0) Tabs()->setCurrentIndex(Tabs()->indexOf(FPages[FShownIndex]->Widget()));
    FChanging = false;
}

void TPageControl::UpdateTab(TTabSheet* page) {
    const int tab = Tabs()->indexOf(page->Widget());
    if (tab < 0) return;
    Tabs()->setTabText(tab, page->Caption());
    Tabs()->setTabVisible(tab, page->TabVisible());
}

TTabSheet* TPageControl::ActivePage() const {
    return FShownIndex >= 0 ? FPages.value(FShownIndex) : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    const int index = int(FPages.indexOf(page));
    if (index < 0) return;
    FShownIndex = index;
    FChanging = true;
    Tabs()->setCurrentIndex(Tabs()->indexOf(page->Widget()));
    FChanging = false;
}

int TPageControl::ActivePageIndex() const {
    return FShownIndex;
}

void TPageControl::SetActivePageIndex(int value) {
    if (value >= 0 && value < PageCount()) SetActivePage(FPages[value]);
}

bool TPageControl::ChangePage(int index) {
    if (index < 0 || index >= PageCount() || index == FShownIndex) return false;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return false;
    SetActivePage(FPages[index]);
    if (OnChange) OnChange(this);
    return true;
}

void TPageControl::Resized() {
    LayoutPages();
    TWinControl::Resized();
}

void TPageControl::LayoutPages() {
    // The pages' size is known before the control is first shown, so that their aligned
    // children can be laid out at once.
    const int tabHeight = Tabs()->tabBar()->sizeHint().height();
    // At the default size of 289 by 193, with a tab bar 25 high, a page gets 285 by 164; in a very
    // small control the sizes stop at 0.
    for (TTabSheet* page : FPages)
        page->SetBounds(0, 0, qMax(0, Width() - 4), qMax(0, Height() - tabHeight - 4));
}

// --- sheet ----------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}

TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
    if (control == FPageControl) return;
    // The old control drops the sheet while FPageControl still points to it. A null control only
    // detaches the sheet.
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = control;
    SetParent(control);
    if (control) control->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool value) {
    FTabVisible = value;
    if (FPageControl) FPageControl->UpdateTab(this);
}

int TTabSheet::PageIndex() const {
    return FPageControl ? int(FPageControl->FPages.indexOf(const_cast<TTabSheet*>(this))) : -1;
}

void TTabSheet::SetPageIndex(int value) {
    if (!FPageControl) return;
    QList<TTabSheet*>& pages = FPageControl->FPages;
    const int from = PageIndex();
    // Values out of range go to the nearest end: 9 among three pages means 2.
    const int to = qBound(0, value, int(pages.size()) - 1);
    if (from == to) return;
    TTabSheet* active = FPageControl->ActivePage();
    pages.move(from, to);
    FPageControl->Tabs()->tabBar()->moveTab(from, to);
    // The same sheet stays active, so its index is looked up again after the move.
    FPageControl->FShownIndex = int(pages.indexOf(active));
}

void TTabSheet::TextChanged() {
    if (FPageControl) FPageControl->UpdateTab(this);
}
