// Controls in the component model: owner vs parent, names, properties by name, alignment, colours.

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScrollBox.h"

#include <QGuiApplication>
#include <QScrollArea>

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

// Drives the control classes through forms built in memory and compares what a control reports
// with the state of the Qt widget under it. The controls are created with the form as owner, so
// the raw pointers are never deleted by hand except where a test is about freeing; SetParent then
// decides where a control shows, what it inherits and how it is laid out. The alignment cases run
// one test body over a table of child sizes and expected rectangles. Screen and Application are
// shared by the whole process, so a test that changes their cursor or handlers puts them back
// before it ends.
TEST(ControlModel, OwnerFreesAndParentIsTheVisualContainer) {
    auto form = std::make_unique<TForm>();
    auto* panel = new TPanel(form.get());
    panel->SetName(QStringLiteral("PnlDatos"));
    panel->SetParent(form.get());
    auto* edit = new TEdit(form.get()); // owned by the form, shown inside the panel
    edit->SetName(QStringLiteral("EdtNombre"));
    edit->SetParent(panel);

    EXPECT_EQ(edit->Owner(), form.get());
    EXPECT_EQ(edit->Parent(), panel);
    EXPECT_EQ(edit->Widget()->parentWidget(), panel->Widget());
    // Only direct children count: the form owns both controls, but the edit sits in the panel, so
    // the form has one.
    EXPECT_EQ(form->ControlCount(), 1);
    ASSERT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(panel->Controls(0), edit);
    // The search goes by owner and ignores case, so "edtnombre" finds EdtNombre although the edit
    // is inside the panel.
    EXPECT_EQ(form->FindComponent(QStringLiteral("edtnombre")), edit);
    EXPECT_EQ(edit->GetParentForm(), form.get());

    // Reparenting moves the widget; the owner stays.
    edit->SetParent(form.get());
    EXPECT_EQ(panel->ControlCount(), 0);
    // A form holds its children on ClientWidget(), so that is the widget to compare with here,
    // while the panel above was compared by its Widget().
    EXPECT_EQ(edit->Widget()->parentWidget(), form->ClientWidget());
    EXPECT_EQ(edit->Owner(), form.get());

    // Freeing a container frees the controls inside it, and they leave their owner's list.
    auto* inner = new TLabel(form.get());
    inner->SetParent(panel);
    // QPointer turns null when its QObject is destroyed, so the label can be checked after the
    // delete without touching a dangling pointer.
    QPointer<QObject> watch(inner);
    delete panel;
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(form->FindComponent(QStringLiteral("PnlDatos")), nullptr);
    // Of the three components the form owned, the panel and the label inside it are gone. The edit
    // survives because it was moved out of the panel beforehand.
    EXPECT_EQ(form->ComponentCount(), 1);

    QPointer<QObject> editWatch(edit);
    form.reset();
    EXPECT_TRUE(editWatch.isNull());
}

TEST(ControlModel, ParentCannotBeItselfOrAChild) {
    TForm form;
    auto* outer = new TPanel(&form);
    auto* inner = new TPanel(&form);
    // This link has to exist first: it is what makes the second refusal below a loop, with outer
    // inside inner and inner inside outer.
    inner->SetParent(outer);
    EXPECT_THROW(outer->SetParent(outer), EInvalidOperation);
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
}

TEST(ControlModel, PublishedPropertiesByName) {
    TForm form;
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    auto* button = new TButton(&form);
    button->SetParent(&form);

    // Property names are matched without regard to case, and SetPropValue returns true when the
    // value was taken.
    EXPECT_TRUE(label->SetPropValue(QStringLiteral("caption"), QStringLiteral("Nombre:")));
    EXPECT_EQ(label->Caption(), QStringLiteral("Nombre:"));
    // Caption and Text are two names for one value, so what was written through the first is read
    // back through the second.
    EXPECT_EQ(label->GetPropValue(QStringLiteral("Text")).toString(), QStringLiteral("Nombre:"));
    // The property keeps both halves of the hint; the split at the bar matters only where the hint
    // is shown.
    EXPECT_TRUE(button->SetPropValue(QStringLiteral("Hint"), QStringLiteral("Aceptar|Guarda los cambios")));
    EXPECT_EQ(button->Hint(), QStringLiteral("Aceptar|Guarda los cambios"));
    EXPECT_TRUE(button->SetPropValue(QStringLiteral("Enabled"), false));
    // Reading the widget proves that a write by name goes through to Qt and does not stop at a
    // stored value.
    EXPECT_FALSE(button->Widget()->isEnabled());
    EXPECT_TRUE(button->SetPropValue(QStringLiteral("Color"), clInfoBk));
    EXPECT_EQ(button->Color(), clInfoBk);
    EXPECT_TRUE(button->SetPropValue(QStringLiteral("ModalResult"), mrOk));
    EXPECT_EQ(button->ModalResult(), mrOk);
    EXPECT_FALSE(button->HasProperty(QStringLiteral("NoSuchProperty")));
    EXPECT_EQ(button->ClassName(), QStringLiteral("TButton"));
}

TEST(ControlModel, ShowHintFollowsParentAndTooltipShowsTheShortPart) {
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* button = new TButton(&form);
    button->SetParent(panel);
    button->SetHint(QStringLiteral("Buscar|Busca el siguiente registro"));
    // Nothing has switched hints on yet, so having a hint text is not enough to give the widget a
    // tooltip.
    EXPECT_TRUE(button->Widget()->toolTip().isEmpty());
    panel->SetShowHint(true);
    // The button never set ShowHint itself; it takes true from the panel, and its tooltip is
    // filled at that moment with the part before the bar.
    EXPECT_TRUE(button->ShowHint());
    EXPECT_EQ(button->Widget()->toolTip(), QStringLiteral("Buscar"));
    // A value of its own cuts the button off from the panel, so the panel's next SetShowHint(true)
    // must not bring the tooltip back.
    button->SetShowHint(false);
    panel->SetShowHint(true);
    EXPECT_TRUE(button->Widget()->toolTip().isEmpty());
}

TEST(ControlModel, FontAndColorComeFromTheParentUntilSetOwn) {
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    // The change is made on the font object, not by assigning a new font, so the panel has to
    // notice it and pass it down to the label.
    panel->Font()->SetStyle(fsBold);
    panel->Font()->SetSize(12);
    EXPECT_TRUE(label->ParentFont());
    EXPECT_EQ(label->Font()->Size(), 12);
    EXPECT_TRUE(label->Widget()->font().bold());
    label->Font()->SetColor(clRed); // an own change ends the inheritance
    EXPECT_FALSE(label->ParentFont());
    // The label keeps the 12 it had inherited when the link was cut; it neither follows to 14 nor
    // falls back to a default size.
    panel->Font()->SetSize(14);
    EXPECT_EQ(label->Font()->Size(), 12);

    // Font and colour are inherited separately: the label's own font colour ended ParentFont but
    // left ParentColor in force.
    EXPECT_TRUE(label->ParentColor());
    panel->SetColor(clInfoBk);
    EXPECT_EQ(label->Color(), clInfoBk);
}

TEST(ControlModel, TabOrderAndActiveControl) {
    TForm form;
    auto* first = new TEdit(&form);
    auto* second = new TEdit(&form);
    auto* third = new TButton(&form);
    // Tab positions are handed out as the controls get their parent: 0, 1, 2. The list type is
    // spelled out because TEdit* and TButton* have no common type to deduce.
    for (TWinControl* c : std::initializer_list<TWinControl*>{first, second, third})
        c->SetParent(&form);
    EXPECT_EQ(first->TabOrder(), 0);
    EXPECT_EQ(third->TabOrder(), 2);
    // Moving third to the front shifts the others by one: first goes from 0 to 1 and second from 1
    // to 2.
    third->SetTabOrder(0);
    EXPECT_EQ(form.TabOrderList(), (QList<TWinControl*>{third, first, second}));
    EXPECT_EQ(first->TabOrder(), 1);
    QList<QWidget*> chain; // our three widgets in the order Tab visits them
    QWidget* w = third->Widget();
    // Qt's focus chain is a ring that also holds other widgets, such as the form's own, so the
    // walk keeps only these three and stops when it is back at its start. The test comes last
    // because the start and the end are the same widget.
    do {
        if (w == first->Widget() || w == second->Widget() || w == third->Widget()) chain << w;
        w = w->nextInFocusChain();
    } while (w != third->Widget());
    EXPECT_EQ(chain, (QList<QWidget*>{third->Widget(), first->Widget(), second->Widget()}));

    // A disabled control cannot take the focus, so choosing it is refused with an exception and
    // does not wait until the form shows.
    first->SetEnabled(false);
    EXPECT_THROW(form.SetActiveControl(first), EInvalidOperation);
    form.SetActiveControl(second); // chosen before the form shows
    form.Show();
    EXPECT_EQ(form.ActiveControl(), second);
    // focusWidget() is the form's record of its focused child, so the check does not depend on the
    // window being the active one.
    EXPECT_EQ(form.Widget()->focusWidget(), second->Widget());
    form.Hide();
}

struct AlignCase {
    const char* name;
    std::vector<std::pair<int, int>> children; // align, size (height for top/bottom, width for left/right)
    // One rectangle per child, in the order of creation and not of layout. It needs as many
    // entries as children, because the test reads both with the same index.
    std::vector<QRect> expected;
};

class AlignLayout : public ::testing::TestWithParam<AlignCase> {};

// Top and bottom take the full width first, left and right share the height that remains, and the
// client gets the rest, whatever the order of creation. In the last case the client is created
// first, yet it ends at (50, 25) with 150 by 75, after the top took 25 of the 100 rows and the
// left 50 of the 200 columns.
TEST_P(AlignLayout, ChildrenAreLaidOutInAlignmentOrder) {
    const AlignCase& c = GetParam();
    TForm form;
    form.SetBounds(0, 0, 200, 100);
    std::vector<TPanel*> panels;
    for (auto [align, size] : c.children) {
        auto* p = new TPanel(&form);
        // The panel starts as a square, so one number serves every alignment: top and bottom keep
        // it as height, left and right as width, and the client keeps neither.
        p->SetBounds(0, 0, size, size);
        p->SetParent(&form);
        p->SetAlign(align);
        panels.push_back(p);
    }
    // Compared only once all panels exist, since each new one can move or shrink those before it.
    for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->BoundsRect(), c.expected[i]) << c.name << " child " << i;
}

// Expected values refer to the 200 by 100 form. The first bottom starts at 100 - 20 = 80 and the
// second at 80 - 10 = 70; the right panel starts at 200 - 40 = 160 and is 100 - 10 - 10 = 80 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignLayout,
    ::testing::Values(AlignCase{"tops stack in creation order",
                                {{alTop, 20}, {alTop, 30}},
                                {QRect(0, 0, 200, 20), QRect(0, 20, 200, 30)}},
                      AlignCase{"first bottom is nearest the edge",
                                {{alBottom, 20}, {alBottom, 10}},
                                {QRect(0, 80, 200, 20), QRect(0, 70, 200, 10)}},
                      AlignCase{"left and right take the height between top and bottom",
                                {{alTop, 10}, {alBottom, 10}, {alLeft, 30}, {alRight, 40}},
                                {QRect(0, 0, 200, 10), QRect(0, 90, 200, 10), QRect(0, 10, 30, 80),
                                 QRect(160, 10, 40, 80)}},
                      AlignCase{"client fills what is left",
                                {{alClient, 5}, {alTop, 25}, {alLeft, 50}},
                                {QRect(50, 25, 150, 75), QRect(0, 0, 200, 25), QRect(0, 25, 50, 75)}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // "client fills what is left" becomes "client_fills_what_is_left".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(AlignLayoutChanges, ResizeHideAndBevelRelayout) {
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    auto* top = new TPanel(&form);
    top->SetParent(&form);
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* client = new TPanel(&form);
    client->SetParent(&form);
    client->SetAlign(alClient);
    EXPECT_EQ(client->BoundsRect(), QRect(0, 40, 300, 160));

    form.SetBounds(0, 0, 400, 300); // the parent grows
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 400, 40));
    EXPECT_EQ(client->BoundsRect(), QRect(0, 40, 400, 260));

    top->SetVisible(false); // hidden controls take no space
    EXPECT_EQ(client->BoundsRect(), QRect(0, 0, 400, 300));

    auto* inside = new TPanel(&form);
    inside->SetParent(client);
    inside->SetAlign(alClient);
    // The bevel narrows the area offered to children without changing the panel's own size, so it
    // must start a layout by itself: 400 - 2 * 2 = 396 and 300 - 2 * 2 = 296.
    client->SetBevelWidth(2); // raised outer bevel, 2 pixels
    EXPECT_EQ(inside->BoundsRect(), QRect(2, 2, 396, 296));
}

struct ColorCase {
    TColor color;
    QColor expected;
};

TEST(Colors, NumbersAndSystemColoursMapToQtColours) {
    // A TColor holds red in its lowest byte and blue in the third, the reverse of the usual RRGGBB
    // notation: 0x00C08040 is red 0x40, green 0x80, blue 0xC0.
    const ColorCase cases[] = {
        {clRed, QColor(255, 0, 0)},         {clNavy, QColor(0, 0, 128)},
        {RGB(1, 2, 3), QColor(1, 2, 3)},    {TColor(0x00C08040), QColor(0x40, 0x80, 0xC0)},
        {clBtnFace, QColor(240, 240, 240)}, {clWindow, QColor(255, 255, 255)},
        {clInfoBk, QColor(255, 255, 225)},  {clHighlight, QColor(0, 120, 215)},
        {clWindowText, QColor(0, 0, 0)},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(ColorToQColor(c.color), c.expected) << ColorToString(c.color).toStdString();
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_LT(clBtnFace, 0); // the host's system colours are negative numbers
    // ColorToRGB replaces a system colour by its plain value and returns a plain colour unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), TColor(0x563412));
    EXPECT_EQ(ColorToString(clInfoBk), QStringLiteral("clInfoBk"));
    // A colour without a name is written as a dollar sign and eight hex digits, leading zeros
    // included.
    EXPECT_EQ(ColorToString(TColor(0x00FF8000)), QStringLiteral("$00FF8000"));
}

TEST(Colors, ControlColourPaintsItsWidget) {
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetColor(clInfoBk);
    // A panel paints its background with the Window role and an edit with Base, so the control's
    // colour has to reach a different palette entry for each.
    EXPECT_EQ(panel->Widget()->palette().color(QPalette::Window), QColor(255, 255, 225));
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetColor(clYellow);
    EXPECT_EQ(edit->Widget()->palette().color(QPalette::Base), QColor(255, 255, 0));
}

TEST(AlignLayoutChanges, AnchorsKeepDistancesToTheRightAndBottomEdges) {
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    auto* stretch = new TEdit(&form);
    stretch->SetParent(&form);
    stretch->SetBounds(10, 10, 200, 21);
    // The distances come from the bounds at this point: the edit ends at 210 in a form 300 wide,
    // so 90 pixels stay free on its right. At width 400 it becomes 400 - 10 - 90 = 300 wide.
    stretch->SetAnchors(akLeft | akTop | akRight);
    auto* corner = new TButton(&form);
    corner->SetParent(&form);
    corner->SetBounds(215, 165, 75, 25);
    // Without the left and top anchors the button moves and keeps its size. Its gaps are 10 to the
    // right and 10 below, which gives 400 - 10 - 75 = 315 and 260 - 10 - 25 = 225.
    corner->SetAnchors(akRight | akBottom);
    auto* fixed = new TLabel(&form);
    fixed->SetParent(&form);
    fixed->SetBounds(10, 50, 40, 13);

    form.SetBounds(0, 0, 400, 260);
    EXPECT_EQ(stretch->BoundsRect(), QRect(10, 10, 300, 21));
    EXPECT_EQ(corner->BoundsRect(), QRect(315, 225, 75, 25));
    EXPECT_EQ(fixed->BoundsRect(), QRect(10, 50, 40, 13));
    // Starting from the already moved controls shows that the distances do not drift: 350 - 10 -
    // 90 = 250 and 350 - 10 - 75 = 265.
    form.SetBounds(0, 0, 350, 260); // and back, step by step
    EXPECT_EQ(stretch->Width(), 250);
    EXPECT_EQ(corner->Left(), 265);
}

TEST(ScreenAndApplication, ScopedCursorGivesBackTheCursorItFoundOnEveryWayOut) {
    TForm form;
    {
        // Without an argument the guard sets the hourglass, and its destructor restores the cursor
        // it found.
        TScreenCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        try {
            // Asking for the default cursor inside the busy scope removes Qt's override
            // altogether. The throw then leaves this scope by unwinding, which must bring the
            // hourglass back.
            TScreenCursor normal(crDefault);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            throw Exception(QStringLiteral("falla"));
        } catch (const Exception&) {
        }
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ScreenAndApplication, HourglassCursorHintAndFormPlacement) {
    TForm form;
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The new cursor replaces the override and does not stack on it; otherwise the single return
    // to crDefault below would uncover the hourglass again.
    Screen->SetCursor(crHandPoint);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Registers a bitmap cursor under number 5, which a control can then use like a built-in one.
    Screen->SetCursors(5, LoadCursorResource(QStringLiteral("AYUDA")));
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCursor(5);
    EXPECT_EQ(label->Widget()->cursor().shape(), Qt::BitmapCursor);

    QStringList hints;
    Application->OnHint = [&](TComponent*) { hints << Application->Hint(); };
    label->SetHint(QStringLiteral("Ayuda|Abre la ayuda del campo"));
    // Synthetic events stand for the mouse: entering publishes the part of the hint after the bar,
    // and leaving publishes an empty hint.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(label->Widget(), &enter);
    QCoreApplication::sendEvent(label->Widget(), &leave);
    // The handler refers to the local list, so it must be removed before the test returns.
    Application->OnHint = nullptr;
    EXPECT_EQ(hints, (QStringList{"Abre la ayuda del campo", ""}));

    form.SetBounds(0, 0, 200, 100);
    form.SetPosition(poScreenCenter);
    form.Show();
    EXPECT_EQ(form.Left(), (Screen->Width() - 200) / 2);
    EXPECT_EQ(form.Top(), (Screen->Height() - 100) / 2);
    form.Hide();

    QWidget host; // the host program's window takes the form in
    host.resize(500, 400);
    TForm embedded;
    embedded.AfterConstruction();
    embedded.EmbedInto(&host);
    embedded.SetBounds(0, 0, 500, 400);
    embedded.Show();
    EXPECT_EQ(embedded.Widget()->parentWidget(), &host);
    EXPECT_FALSE(embedded.Widget()->isWindow());
    embedded.Hide();
    // A QWidget deletes the children it still has, so the form's widget is taken out of the host
    // before both locals are destroyed.
    embedded.Widget()->setParent(nullptr);
}

TEST(AlignLayoutChanges, ScrollBoxClientCoversItsChildrenWithRoomForTheBars) {
    TForm form;
    auto* scroll = new TScrollBox(&form);
    scroll->SetBounds(0, 0, 220, 90);
    scroll->SetParent(&form);
    for (int i = 0; i < 6; ++i) {
        auto* label = new TLabel(&form);
        // With automatic sizing the label could replace the 100 by 13 given next, and the sums
        // below depend on it.
        label->SetAutoSize(false);
        label->SetBounds(8, 8 + i * 22, 100, 13);
        label->SetParent(scroll);
    }
    // This is the viewport's size with no bars showing. The six labels reach down to 131 in a box
    // 90 high, so a vertical bar appears and takes some of this width; they end at 108, so no
    // horizontal one is needed.
    const QSize available = scroll->ScrollArea()->maximumViewportSize();
    EXPECT_EQ(scroll->ClientWidget()->height(), 8 + 5 * 22 + 13);
    EXPECT_LT(scroll->ClientWidget()->width(), available.width()); // only the vertical bar is needed
    auto* wide = new TPanel(&form);
    wide->SetBounds(0, 0, 500, 20);
    wide->SetParent(scroll);
    // Once a child is wider than the view, its right edge sets the client width: 0 + 500.
    EXPECT_EQ(scroll->ClientWidget()->width(), 500);
}
