/*
 * Implements a bar of buttons that move through, edit and save the records of a data source. A
 * click travels from TNavButton::Click to BtnClick, which calls the matching dataset method. In
 * the other direction the data link reports changes in the dataset, and each report ends in
 * UpdateButtons, which works out afresh which buttons are enabled. One index ties the parts
 * together: a button's TNavigateBtn value is its place in FButtons and in the hint lists, and its
 * bit in FVisibleButtons, so these orders must agree.
 */
#include "platform/dbctrls/TDBNavigator.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSet.h"
#include "platform/dbctrls/DBCtrlsConsts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Indexed by TNavigateBtn value, so a new button needs its text at the same position. The texts
// hold non-ASCII letters and are decoded as UTF-8 in HintsChanged.
const char* const DefaultHints[NavButtonCount] = {
    "Primer registro", "Registro anterior", "Registro siguiente", "Último registro",
    "Insertar registro", "Borrar registro", "Editar registro", "Grabar cambios",
    "Cancelar cambios", "Refrescar datos", "Aplicar cambios", "Descartar cambios"};

/// The navigator's own picture of a button: a small symbol, normal and disabled side by side.
QImage DefaultGlyph(TNavigateBtn button) {
    const int size = 16;
    // The format has no alpha channel, which is why the background has to be marked by a colour.
    QImage image(size, size, QImage::Format_RGB32);
    // The bottom-left pixel's colour is transparent; close to the button face, so that the
    // smoothed edges of the symbols blend into it.
    image.fill(QColor(0xF0, 0xF0, 0xF1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x30, 0x60);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Fills an arrowhead 6 pixels wide and 10 high whose left edge is at x; the tip is at
    // mid-height, y = 8.
    auto triangle = [&](int x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 6, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 6, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 6, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (button) {
    case nbFirst:
        p.drawRect(3, 3, 2, 10);
        triangle(6, true);
        break;
    case nbPrior:
        triangle(5, true);
        break;
    case nbNext:
        triangle(5, false);
        break;
    case nbLast:
        triangle(4, false);
        p.drawRect(11, 3, 2, 10);
        break;
    case nbInsert:
        p.drawRect(7, 3, 2, 10);
        p.drawRect(3, 7, 10, 2);
        break;
    case nbDelete:
        p.drawRect(3, 7, 10, 2);
        break;
    case nbEdit:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        p.drawLine(4, 12, 12, 4);
        p.drawLine(3, 13, 5, 13);
        break;
    case nbPost:
        p.setPen(QPen(QColor(0x10, 0x80, 0x20), 2.2));
        p.drawLine(3, 8, 7, 12);
        p.drawLine(7, 12, 13, 4);
        break;
    case nbCancel:
    case nbCancelUpdates:
        p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 2.2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case nbRefresh:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
        // starts at 60° and spans 280° to end at 340°, leaving an 80° gap at the right. The
        // arrowhead is then filled near the upper end of that gap.
        p.drawArc(QRect(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygon({QPoint(9, 1), QPoint(14, 4), QPoint(9, 7)}));
        break;
    case nbApplyUpdates:
        p.setPen(QPen(QColor(0x10, 0x80, 0x20), 2));
        p.drawLine(2, 8, 5, 11);
        p.drawLine(5, 11, 9, 5);
        p.drawLine(7, 8, 10, 11);
        p.drawLine(10, 11, 14, 5);
        break;
    }
    // Painting must be finished before the image is read to build the strip.
    p.end();
    return TwoStateStrip(image);
}

} // namespace

// ---- buttons ------------------------------------------------------------------------------------

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : TSpeedButton(navigator), FNavigator(navigator), FIndex(index) {
    SetParent(navigator);
}

void TNavButton::Click() {
    // The inherited click handling runs first, so it is complete before the navigator acts on the
    // dataset.
    TSpeedButton::Click();
    FNavigator->BtnClick(FIndex);
}

// ---- data link ----------------------------------------------------------------------------------

class TDBNavigator::TNavDataLink : public TDataLink {
public:
    explicit TNavDataLink(TDBNavigator* navigator) : FNavigator(navigator) {}

protected:
    // All four notifications lead to the same full recalculation, so no button state has to be
    // tracked per kind of change.
    void ActiveChanged() override { FNavigator->UpdateButtons(); }
    void EditingChanged() override { FNavigator->UpdateButtons(); }
    void DataSetChanged() override { FNavigator->UpdateButtons(); }
    void RecordChanged(TField*) override { FNavigator->UpdateButtons(); }

private:
    TDBNavigator* FNavigator;
};

// ---- navigator ----------------------------------------------------------------------------------

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TWinControl(AOwner), FDataLink(std::make_unique<TNavDataLink>(this)) {
    SetTabStop(false);
    for (int i = 0; i < NavButtonCount; ++i) {
        auto* button = new TNavButton(this, TNavigateBtn(i));
        button->SetName(QStringLiteral("NavButton%1").arg(i));
        // Matches the two pictures, normal and disabled, that DefaultGlyph puts side by side.
        button->SetNumGlyphs(2);
        button->SetGlyph(TBitmap(DefaultGlyph(TNavigateBtn(i))));
        // Button i is shown when bit i is set; a mask of 5 (bits 0 and 2) shows the first and
        // third buttons.
        button->SetVisible(FVisibleButtons & (1 << i));
        FButtons[size_t(i)] = button;
    }
    // Later edits of the list refresh the hints by themselves; the direct call below is needed
    // because the list has not changed yet and the default texts must still be set.
    FHints.OnChange = [this](TStringList*) { HintsChanged(); };
    HintsChanged();
    SetBounds(0, 0, 241, 25);
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
    // Detaches while the navigator's members still exist, because the link calls back into
    // UpdateButtons through a raw pointer.
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBNavigator::DataSource() const {
    return FDataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* value) {
    FDataLink->SetDataSource(value);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TButtonSet value) {
    FVisibleButtons = value;
    for (int i = 0; i < NavButtonCount; ++i)
        FButtons[size_t(i)]->SetVisible(value & (1 << i));
    // Widths depend on how many buttons are shown, so hiding or showing one moves and resizes the
    // others.
    LayoutButtons();
}

void TDBNavigator::SetFlat(bool value) {
    FFlat = value;
    for (TNavButton* b : FButtons)
        b->SetFlat(value);
}

QStringList TDBNavigator::HintList() const {
    QStringList list;
    for (int i = 0; i < FHints.Count(); ++i)
        list << FHints.Strings(i);
    return list;
}

void TDBNavigator::SetHintList(const QStringList& value) {
    // Brackets the clearing and refilling as one update of the list, rather than a separate change
    // for each line.
    FHints.BeginUpdate();
    FHints.Clear();
    for (const QString& s : value)
        FHints.Add(s);
    FHints.EndUpdate();
}

void TDBNavigator::HintsChanged() {
    for (int i = 0; i < NavButtonCount; ++i) {
        // A missing or empty line falls back to the default text, so a list of "A" and an empty
        // line changes the first button only. Lines beyond the last button are ignored.
        const QString own = i < FHints.Count() ? FHints.Strings(i) : QString();
        FButtons[size_t(i)]->SetHint(own.isEmpty() ? QString::fromUtf8(DefaultHints[i]) : own);
    }
}

void TDBNavigator::Resized() {
    LayoutButtons();
    TWinControl::Resized();
}

void TDBNavigator::Loaded() {
    TWinControl::Loaded();
    UpdateButtons();
}

void TDBNavigator::LayoutButtons() {
    QList<TNavButton*> shown;
    for (TNavButton* b : FButtons)
        if (b->Visible()) shown << b;
    // Also keeps the division below from dividing by zero.
    if (shown.isEmpty()) return;
    const int count = int(shown.size());
    // Gives every shown button at least one pixel, even when the control is narrower than their
    // number.
    const int width = qMax(ClientWidth(), count);
    // With a client width of 241 and 12 buttons this is 20, and the remainder of 1 makes the first
    // button 21 wide, so the row fills the width exactly.
    const int buttonWidth = width / count;
    // The pixels that do not divide evenly go one each to the first buttons.
    int extra = width - buttonWidth * count;
    int x = 0;
    for (TNavButton* b : shown) {
        const int w = buttonWidth + (extra > 0 ? 1 : 0);
        if (extra > 0) --extra;
        b->SetBounds(x, 0, w, ClientHeight());
        x += w;
    }
}

void TDBNavigator::SetEnabled(bool value) {
    // Must come before UpdateButtons, which reads Enabled().
    TWinControl::SetEnabled(value);
    UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
    // Without an active link ds stays null; every later use of it is guarded by active or by a
    // flag derived from it, so the short-circuit order matters.
    TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    const bool active = Enabled() && ds;
    const bool editing = active && FDataLink->Editing();
    const bool canModify = active && ds->CanModify();
    const bool up = active && !ds->Bof();
    const bool down = active && !ds->Eof();
    // Pending changes are known only for a TClientDataSet; for other datasets the cast gives null
    // and the apply and cancel-updates buttons stay disabled.
    auto* cds = active ? qobject_cast<TClientDataSet*>(ds) : nullptr;
    const bool pending = cds && cds->ChangeCount() > 0;
    // Delete also needs a record: Bof and Eof both true is taken as an empty dataset. Post and
    // Cancel are enabled only while editing, Edit and Refresh only while not.
    auto set = [this](TNavigateBtn b, bool on) { FButtons[b]->SetEnabled(on); };
    set(nbFirst, up);
    set(nbPrior, up);
    set(nbNext, down);
    set(nbLast, down);
    set(nbInsert, canModify);
    set(nbDelete, canModify && !(ds->Bof() && ds->Eof()));
    set(nbEdit, canModify && !editing);
    set(nbPost, canModify && editing);
    set(nbCancel, canModify && editing);
    set(nbRefresh, active && !editing);
    set(nbApplyUpdates, canModify && pending);
    set(nbCancelUpdates, canModify && pending);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    TDataSource* source = DataSource();
    if (source && source->State() != dsInactive) {
        // Runs before the dataset is touched. It returns nothing that is checked here, so a
        // handler that returns normally does not stop the action.
        if (BeforeAction) BeforeAction(this, button);
        TDataSet* ds = source->DataSet();
        switch (button) {
        case nbFirst:
            ds->First();
            break;
        case nbPrior:
            ds->Prior();
            break;
        case nbNext:
            ds->Next();
            break;
        case nbLast:
            ds->Last();
            break;
        case nbInsert:
            ds->Insert();
            break;
        case nbEdit:
            ds->Edit();
            break;
        case nbCancel:
            ds->Cancel();
            break;
        case nbPost:
            ds->Post();
            break;
        case nbRefresh:
            ds->Refresh();
            break;
        case nbDelete:
            // The question is asked only when FConfirmDelete is set, and only the answer mrCancel
            // keeps the record.
            if (!FConfirmDelete || MessageDlg(SDeleteRecordQuestion, mtConfirmation, mbOKCancel) != mrCancel)
                ds->Delete();
            break;
        case nbApplyUpdates:
            if (auto* cds = qobject_cast<TClientDataSet*>(ds)) cds->ApplyUpdates(-1);
            break;
        case nbCancelUpdates:
            if (auto* cds = qobject_cast<TClientDataSet*>(ds)) cds->CancelUpdates();
            break;
        }
    }
    // Fires after the action, and also when there is no active source and nothing was done. An
    // exception from the dataset call skips it.
    if (OnClick) OnClick(this, button);
}
