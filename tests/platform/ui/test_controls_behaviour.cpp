// Behaviour of the standard controls: list controls and their events, glyph strips, menus,
// the timer, page control, grid and list view.

#include "UITestFixture.h"

#include "platform/rtl/TStringList.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TListView.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/TTimer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// Both handlers write to one list, so the checks cover the order of the events as well as their
// number. The list is cleared between steps to keep each check to its own events.
TEST(ListControls, ComboEventsFollowTheHostRules) {
    TForm form;
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    QStringList events;
    combo->OnChange = [&](TComponent*) { events << QStringLiteral("change"); };
    combo->OnClick = [&](TComponent*) { events << QStringLiteral("click"); };
    combo->Items()->Assign(QStringList{"Bogotá", "Cali", "Medellín"});

    combo->SetItemIndex(1); // from code: no event
    EXPECT_EQ(combo->Text(), QStringLiteral("Cali"));
    EXPECT_TRUE(events.isEmpty());

    combo->Select(2); // a user's choice without OnSelect: click, then change
    EXPECT_EQ(events, (QStringList{"click", "change"}));
    events.clear();
    combo->OnSelect = [&](TComponent*) { events << QStringLiteral("select"); };
    // With OnSelect assigned, it runs in the place of OnChange; the click still comes first.
    combo->Select(0);
    EXPECT_EQ(events, (QStringList{"click", "select"}));
    events.clear();

    // Typing goes through the inner line edit and is a change only: one character, one event, no
    // click or select.
    QTest::keyClicks(combo->ComboBox()->lineEdit(), QStringLiteral("x")); // typing
    EXPECT_EQ(events, QStringList{"change"});

    combo->SetStyle(csDropDownList);
    // The match ignores case: "medellín" finds "Medellín" at index 2.
    combo->SetText(QStringLiteral("medellín")); // a list-only box selects the matching entry
    EXPECT_EQ(combo->ItemIndex(), 2);
    // Emptying the items must also drop the selection and the text, or the box would go on showing
    // an entry it no longer has.
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(combo->Text().isEmpty());

    combo->SetSorted(true);
    // The order ignores case, giving a, b, C; by character code "C" would come first. Index 1
    // below counts in the sorted list, hence "b" and not the "C" that was passed second.
    combo->SetPropValue(QStringLiteral("Items"), QStringList{"b", "C", "a"});
    EXPECT_EQ(combo->GetPropValue(QStringLiteral("Items")).toStringList(), (QStringList{"a", "b", "C"}));
    EXPECT_TRUE(combo->SetPropValue(QStringLiteral("ItemIndex"), 1));
    EXPECT_EQ(combo->Text(), QStringLiteral("b"));
}

// The combo's items serve as a full string list, with names, values and objects, while the Qt
// widget has to mirror each change made through them.
TEST(ListControls, ItemsAreStringListsThatShowOnceAnUpdateEnds) {
    TForm form;
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    TStringList source;
    source.Add(QStringLiteral("COD=01"));
    source.AddObject(QStringLiteral("NOM=Norte"), 7);
    combo->Items()->Assign(source);
    EXPECT_EQ(combo->ComboBox()->count(), 2);
    EXPECT_EQ(combo->Items()->Objects(1).toInt(), 7);
    // The name is looked up without regard to case: "nom" finds the line "NOM=Norte".
    EXPECT_EQ(combo->Items()->Values(QStringLiteral("nom")), QStringLiteral("Norte"));

    // Inside the bracket the list grows but the widget keeps its 2 entries; EndUpdate brings it to
    // 4 in one go. Each BeginUpdate needs its EndUpdate, or the widget stays behind.
    combo->Items()->BeginUpdate();
    combo->Items()->Add(QStringLiteral("x"));
    combo->Items()->Add(QStringLiteral("y"));
    EXPECT_EQ(combo->ComboBox()->count(), 2); // shown when the bracket closes
    combo->Items()->EndUpdate();
    EXPECT_EQ(combo->ComboBox()->count(), 4);
    EXPECT_EQ(combo->ComboBox()->itemText(3), QStringLiteral("y"));
    // A change made through the base class must reach the widget too. Deleting "COD=01" moves
    // "NOM=Norte" up to index 0.
    TStrings* generic = combo->Items();
    generic->Delete(0);
    EXPECT_EQ(combo->ComboBox()->itemText(0), QStringLiteral("NOM=Norte"));
}

TEST(ListControls, ListBoxRadioGroupAndMemoKeepTheirItems) {
    TForm form;
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    list->Items()->Assign(QStringList{"uno", "dos", "tres"});
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(1));
    // Three items have the indexes 0 to 2; asking for 3 throws and does not answer false.
    EXPECT_THROW(list->Selected(3), EStringListError);

    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    int clicks = 0;
    group->OnClick = [&](TComponent*) { ++clicks; };
    group->Items()->Assign(QStringList{"Activo", "Inactivo"});
    group->SetColumns(2);
    EXPECT_EQ(group->ItemIndex(), -1);
    // Clicks the real radio button, so the new index and the event have to travel from the widget
    // back to the group.
    group->ButtonAt(1)->click(); // a user's click
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    // The choice from code must reach both the button and the published property. The click
    // counter is not read again, so this test does not settle whether OnClick runs here.
    group->SetItemIndex(0);
    EXPECT_TRUE(group->ButtonAt(0)->isChecked());
    EXPECT_EQ(group->GetPropValue(QStringLiteral("ItemIndex")).toInt(), 0);
    EXPECT_GT(group->ButtonAt(1)->x(), group->ButtonAt(0)->x()); // two columns side by side

    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->Lines()->Add(QStringLiteral("línea 1"));
    memo->Lines()->Add(QStringLiteral("línea 2"));
    // The two texts differ on purpose: the editor joins lines with \n and has none at the end,
    // while Text closes every added line with \r\n, the last one included.
    EXPECT_EQ(memo->Editor()->toPlainText(), QStringLiteral("línea 1\nlínea 2"));
    EXPECT_EQ(memo->Text(), QStringLiteral("línea 1\r\nlínea 2\r\n"));
    // Text put into the editor itself must show up in Lines, which therefore cannot rely only on
    // what was added through it.
    memo->Editor()->setPlainText(QStringLiteral("a\nb\nc")); // typed by the user
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), QStringLiteral("c"));
    // A text without a closing line break still gives two lines, with no empty third one.
    memo->SetText(QStringLiteral("x\r\ny"));
    EXPECT_EQ(memo->Lines()->ToStringList(), (QStringList{"x", "y"}));
}

TEST(Edits, CharCaseMaxLengthPasswordAndCheckBoxClicks) {
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    int changes = 0;
    edit->OnChange = [&](TComponent*) { ++changes; };
    // Both limits act while typing: the six letters of "bogota" are raised to capitals and the
    // sixth is dropped, leaving "BOGOT".
    edit->SetCharCase(ecUpperCase);
    edit->SetMaxLength(5);
    QTest::keyClicks(edit->LineEdit(), QStringLiteral("bogota"));
    EXPECT_EQ(edit->Text(), QStringLiteral("BOGOT"));
    // Text set from code is raised to capitals as well.
    edit->SetText(QStringLiteral("cali"));
    EXPECT_EQ(edit->Text(), QStringLiteral("CALI"));
    // Only a lower bound: the test asks that OnChange ran more than once, not exactly how often.
    EXPECT_GT(changes, 1);
    // The start counts from 0, so start 1 and length 2 in "CALI" select "AL".
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelText(), QStringLiteral("AL"));
    edit->SetPasswordChar(QLatin1Char('*'));
    EXPECT_EQ(edit->LineEdit()->echoMode(), QLineEdit::Password);

    auto* check = new TCheckBox(&form);
    check->SetParent(&form);
    int clicks = 0;
    check->OnClick = [&](TComponent*) { ++clicks; };
    check->SetChecked(true); // the host runs OnClick for a change from code too
    // Setting the state it already has is no change and runs no second OnClick.
    check->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    check->SetState(cbGrayed); // not allowed: unchecked
    EXPECT_EQ(check->State(), cbUnchecked);
    check->SetAllowGrayed(true);
    check->SetState(cbGrayed);
    EXPECT_EQ(check->State(), cbGrayed);
}

// A caption wider than its panel loses its end, not its start, and says so with "…".
TEST(Panel, ACaptionWiderThanThePanelIsCutAtTheEnd) {
    // The panel keeps the full caption and works out the shown one from its width, so widening it
    // later brings the whole text back.
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    const QString hint = QStringLiteral("Para buscar registros pulse «Query By Example»; F1 abre la ayuda.");
    panel->SetCaption(hint);
    panel->SetBounds(0, 0, 200, 20);
    const QString cut = panel->ShownCaption();
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Para buscar"))) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    // The cut text, ellipsis included, has to leave 8 pixels of the width free: at most 192 of
    // 200.
    EXPECT_LE(panel->Widget()->fontMetrics().horizontalAdvance(cut), 200 - 8);
    panel->SetBounds(0, 0, 1000, 20);
    EXPECT_EQ(panel->ShownCaption().toStdString(), hint.toStdString());
}

TEST(SpeedButton, GlyphStripIsSplitIntoStates) {
    // A 2-glyph picture: red up image, blue disabled image; the bottom-left pixel is the
    // transparent colour (olive here).
    TBitmap strip(32, 16);
    // The strip is 32 wide and holds two 16 × 16 images side by side: the up image starts at x =
    // 0, the disabled one at x = 16.
    strip.Canvas()->Brush.Color = clRed;
    strip.Canvas()->FillRect(QRect(0, 0, 16, 16));
    strip.Canvas()->Brush.Color = clBlue;
    strip.Canvas()->FillRect(QRect(16, 0, 16, 16));
    // This corner pixel makes olive the transparent colour. The second olive pixel lies inside the
    // up image, where the test can see that the colour is cleared everywhere and not just in the
    // corner.
    strip.Canvas()->SetPixel(0, 15, clOlive);
    strip.Canvas()->SetPixel(5, 5, clOlive);

    TForm form;
    auto* button = new TSpeedButton(&form);
    button->SetParent(&form);
    // The width of one image is the strip's width divided by this count: 32 / 2 = 16.
    button->SetNumGlyphs(2);
    button->SetGlyph(strip);
    const QImage up = button->GlyphImage(bsUp), disabled = button->GlyphImage(bsDisabled);
    EXPECT_EQ(up.size(), QSize(16, 16));
    EXPECT_EQ(up.pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_EQ(disabled.pixelColor(8, 8), QColor(0, 0, 255));
    EXPECT_EQ(up.pixelColor(5, 5).alpha(), 0); // the transparent colour
    EXPECT_EQ(button->GlyphImage(bsDown), up); // no down image: the up one
    EXPECT_EQ(button->Button()->iconSize(), QSize(16, 16));

    button->SetNumGlyphs(1); // one glyph: the disabled image is greyed from it
    // The glyph is not set again, so the new count has to split the kept strip anew: one image, 32
    // wide. At (8, 8) it is red, 255 against 0 for green; equal parts show that the colour was
    // taken out.
    const QColor grey = button->GlyphImage(bsDisabled).pixelColor(8, 8);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(button->GlyphImage(bsUp).width(), 32);
}

TEST(SpeedButton, GroupKeepsOneDownUnlessAllUpIsAllowed) {
    TForm form;
    auto* a = new TSpeedButton(&form);
    auto* b = new TSpeedButton(&form);
    for (TSpeedButton* s : {a, b}) {
        s->SetParent(&form);
        // The shared group index ties the two buttons together, so pressing one releases the
        // other.
        s->SetGroupIndex(1);
    }
    int clicks = 0;
    a->OnClick = [&](TComponent*) { ++clicks; };
    a->Button()->click();
    EXPECT_TRUE(a->Down());
    b->Button()->click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    b->Button()->click(); // clicking the down one keeps it down
    EXPECT_TRUE(b->Down());
    b->SetAllowAllUp(true);
    // The same click that kept the button down above now releases it, since the group may have no
    // button down.
    b->Button()->click();
    EXPECT_FALSE(b->Down());
    // Only the user's click on the first button counts; being released by its neighbour runs no
    // OnClick.
    EXPECT_EQ(clicks, 1);
}

// Uses the fixture because Popup asks the test driver which item the user picks. The first half
// checks that the item tree and the Qt actions stay in step, the second how pop-up choices run.
TEST_F(UITest, MenusBuildClickAndPopUpThroughTheDriver) {
    TForm form;
    auto* menu = new TMainMenu(&form);
    auto* archivo = new TMenuItem(&form);
    archivo->SetCaption(QStringLiteral("&Archivo"));
    menu->Items()->Add(archivo);
    auto* imprimir = new TMenuItem(&form);
    imprimir->SetName(QStringLiteral("Imprimir1"));
    imprimir->SetCaption(QStringLiteral("Imprimir ..."));
    imprimir->SetShortCut(ShortCut('P', ssCtrl));
    int printed = 0;
    imprimir->OnClick = [&](TComponent*) { ++printed; };
    auto* linea = new TMenuItem(&form);
    // A caption of a single dash makes the item a separator.
    linea->SetCaption(QStringLiteral("-"));
    auto* salir = new TMenuItem(&form);
    salir->SetCaption(QStringLiteral("&Salir"));
    archivo->Add(imprimir);
    archivo->Add(salir);
    // Inserting at 1 pushes the item added second to index 2, so the order is print, separator,
    // exit.
    archivo->Insert(1, linea);
    form.SetMenu(menu);

    // An ASSERT, because the lines below index into the items and would read past the end if one
    // were missing.
    ASSERT_EQ(archivo->Count(), 3);
    EXPECT_EQ(archivo->Items(1), linea);
    EXPECT_TRUE(linea->Action()->isSeparator());
    const QList<QAction*> actions = archivo->SubMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0], imprimir->Action());
    EXPECT_EQ(actions[2], salir->Action());
    EXPECT_EQ(imprimir->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The search goes down into submenus and ignores case and the hotkey mark: "salir" finds
    // "&Salir". The next lookup matches the component's name, as the caption "Imprimir ..."
    // differs from it.
    EXPECT_EQ(menu->Items()->FindItem(QStringLiteral("salir")), salir);
    EXPECT_EQ(menu->Items()->FindItem(QStringLiteral("imprimir1")), imprimir);

    imprimir->Action()->trigger(); // chosen in the menu bar
    EXPECT_EQ(printed, 1);
    imprimir->SetEnabled(false);
    EXPECT_FALSE(imprimir->Action()->isEnabled());

    archivo->Delete(1); // removed, not freed
    EXPECT_EQ(archivo->SubMenu()->actions().size(), 2);
    // Delete only took the item out of the menu, so it is still alive and the test frees it.
    delete linea;
    QPointer<QObject> watch(salir);
    // Unlike Delete, Clear frees the items: the QPointer turns null and the form no longer finds
    // the other one by name. Both raw pointers dangle from here on and must not be used.
    archivo->Clear();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(archivo->Count(), 0);
    EXPECT_EQ(form.FindComponent(QStringLiteral("Imprimir1")), nullptr);

    // Radio items of one group exclude each other.
    auto* popup = new TPopupMenu(&form);
    QStringList chosen;
    for (const char* caption : {"Color &Fila A", "Color Fila B"}) {
        auto* item = new TMenuItem(&form);
        item->SetCaption(QString::fromUtf8(caption));
        item->SetRadioItem(true);
        item->SetAutoCheck(true);
        // The item is captured by value because the loop variable is gone when the handler runs.
        // StripHotkey takes the "&" out, so "Color &Fila A" is logged as "Color Fila A".
        item->OnClick = [&chosen, item](TComponent*) { chosen << StripHotkey(item->Caption()); };
        popup->Items()->Add(item);
    }
    int popups = 0;
    popup->OnPopup = [&](TComponent*) { ++popups; };
    // The answers are used up in this order, one for each Popup call, and name the captions
    // without the hotkey mark. The empty one closes the menu with nothing chosen.
    driver.AnswerPopup(QStringLiteral("Color Fila B"))
        .AnswerPopup(QStringLiteral("Color Fila A"))
        .AnswerPopup(QString());
    popup->Popup(10, 10);
    popup->Popup(10, 10);
    popup->Popup(10, 10); // closed without a choice
    EXPECT_EQ(chosen, (QStringList{"Color Fila B", "Color Fila A"}));
    // OnPopup runs each time the menu opens, also when nothing is chosen.
    EXPECT_EQ(popups, 3);
    // The first choice checked item B; choosing A then unchecked it, and the dismissed third menu
    // left that as it was.
    EXPECT_TRUE(popup->Items()->Items(0)->Checked());
    EXPECT_FALSE(popup->Items()->Items(1)->Checked());
}

TEST(Timer, TicksWhenFiredAndRunsOnlyWhileEnabled) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TComponent*) { ++ticks; };
    timer.SetInterval(5);
    EXPECT_TRUE(timer.Running());
    // Fires the timer by hand, with no event loop. No events are processed up to the next line, so
    // the count is exactly 1 in spite of the 5 ms interval.
    timer.Tick();
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    timer.SetEnabled(true);
    // An interval of 0 stops the timer even though it is enabled; a positive one starts it again
    // with no further SetEnabled.
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(1);
    // qWaitFor runs the event loop, so these are real ticks: two more after the one fired by hand,
    // with up to 5 seconds for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
}

TEST(PageControl, UserChangeAsksOnChangingAndCodeChangeRunsNoEvent) {
    TForm form;
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    pages->SetBounds(0, 0, 300, 200);
    TTabSheet* sheets[3];
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(&form);
        sheets[i]->SetCaption(QStringLiteral("Hoja %1").arg(i + 1));
        sheets[i]->SetPageControl(pages);
    }
    bool allow = false;
    int changes = 0;
    // The handler can refuse the change through its reference argument; the flag lets the test
    // switch between refusing and allowing.
    pages->OnChanging = [&](TComponent*, bool& ok) { ok = allow; };
    pages->OnChange = [&](TComponent*) { ++changes; };
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);

    // ChangePage acts as a user's change: it asks OnChanging first, returns false when refused and
    // leaves the page as it was.
    EXPECT_FALSE(pages->ChangePage(1));
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    allow = true;
    pages->Tabs()->setCurrentIndex(2); // the user clicks the third tab
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_EQ(changes, 1);
    // A change from code runs no OnChange, so the count stays at the 1 left by the user's click.
    pages->SetActivePage(sheets[1]);
    EXPECT_EQ(changes, 1);

    // Hiding a tab does not remove its page: after the deletion below, PageCount is 3 - 1 = 2 with
    // the hidden page still counted.
    sheets[0]->SetTabVisible(false);
    EXPECT_FALSE(pages->Tabs()->isTabVisible(0));
    delete sheets[1]; // the active page goes: the next takes its place
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);

    auto* inside = new TEdit(&form);
    inside->SetParent(sheets[2]);
    inside->SetAlign(alClient);
    // The page control is 300 wide; the bound of 250 leaves room for its frame, whose width
    // depends on the style.
    EXPECT_GT(inside->Width(), 250); // laid out before the form is shown
}

// Cells takes the column first and then the row, while Qt's table takes the row first; the checks
// that reach into the table have to swap them.
TEST(StringGrid, CellsFixedCellsAndSelectCell) {
    TForm form;
    auto* grid = new TStringGrid(&form);
    grid->SetParent(&form);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetCells(0, 0, QStringLiteral("Código"));
    grid->SetCells(2, 3, QStringLiteral("fin"));
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("fin"));
    EXPECT_EQ(grid->Rows(0).value(0), QStringLiteral("Código"));
    // Three columns have the indexes 0 to 2, so column 3 is out of range and throws.
    EXPECT_THROW(grid->Cells(3, 0), EInvalidArgument);
    // Row 0 and column 0 are fixed, so the selection starts at (1, 1).
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);

    QList<QPoint> asked;
    // Logs each cell it is asked about and refuses row 2, so the list shows which attempts got as
    // far as the handler.
    grid->OnSelectCell = [&](TComponent*, int c, int r, bool& can) {
        asked << QPoint(c, r);
        can = r != 2;
    };
    EXPECT_FALSE(grid->SelectCell(0, 1)); // fixed column
    EXPECT_FALSE(grid->SelectCell(1, 2)); // refused
    EXPECT_TRUE(grid->SelectCell(2, 3));
    // The fixed cell (0, 1) is missing: it is turned down before the handler is asked.
    EXPECT_EQ(asked, (QList<QPoint>{QPoint(1, 2), QPoint(2, 3)}));
    EXPECT_EQ(grid->Row(), 3);
    // Qt moves its current cell at once, so a refusal has to put it back: both the grid and the
    // table must end on row 3 again.
    grid->Table()->setCurrentCell(2, 1); // the user clicks a refused row
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Table()->currentRow(), 3);
    grid->SetColWidths(1, 120);
    EXPECT_EQ(grid->ColWidths(1), 120);
    EXPECT_FALSE(grid->Table()->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST(StringGrid, OnDrawCellDrawsOverTheCell) {
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    auto* grid = new TStringGrid(&form);
    grid->SetParent(&form);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetCells(2, 2, QStringLiteral("x"));
    QList<QPoint> drawn;
    grid->OnDrawCell = [&](TComponent*, int c, int r, const QRect& rect, TGridDrawState state) {
        drawn << QPoint(c, r);
        // Fixed cells reach this handler too; the state flag tells them from the cells that can be
        // selected.
        if (c == 2 && r == 2 && !(state & gdFixed)) {
            grid->Canvas()->Brush.Color = clRed;
            // The rectangle is taken in by one pixel on each side, so the fill stays clear of the
            // cell's edge.
            grid->Canvas()->FillRect(rect.adjusted(1, 1, -1, -1));
        }
    };
    form.Show();
    // Grabbing the viewport paints it, which runs OnDrawCell for the cells. The colours are then
    // read from this picture at the cells' own rectangles.
    const QImage shot = grid->Table()->viewport()->grab().toImage();
    const QRect cell = grid->Table()->visualRect(grid->Table()->model()->index(2, 2));
    EXPECT_EQ(shot.pixelColor(cell.center()), QColor(255, 0, 0));
    EXPECT_TRUE(drawn.contains(QPoint(0, 0)));
    // A neighbouring cell must not be red, which shows that the fill stayed in the cell it was
    // meant for.
    EXPECT_NE(shot.pixelColor(grid->Table()->visualRect(grid->Table()->model()->index(1, 1)).center()),
              QColor(255, 0, 0));
    form.Hide();
}

TEST(ListView, ReportItemsSubItemsAndSelectionEvents) {
    TForm form;
    auto* view = new TListView(&form);
    view->SetParent(&form);
    view->SetViewStyle(vsReport);
    view->SetRowSelect(true);
    view->AddColumn()->SetCaption(QStringLiteral("Código"));
    view->AddColumn()->SetCaption(QStringLiteral("Nombre"));
    TListItem* first = view->Items()->Add();
    first->SetCaption(QStringLiteral("01"));
    // Sub-items start in the second column: sub-item 0 is column 1 of the Qt item, as the caption
    // takes column 0.
    first->SubItems()->Add(QStringLiteral("Sede norte"));
    first->SetData(42);
    TListItem* second = view->Items()->Add();
    second->SetCaption(QStringLiteral("02"));
    second->SubItems()->Add(QStringLiteral("Sede sur"));
    EXPECT_EQ(first->WidgetItem()->text(1), QStringLiteral("Sede norte"));
    // Changing a sub-item later must update the row that already exists in the widget.
    first->SubItems()->SetStrings(0, QStringLiteral("Sede centro"));
    EXPECT_EQ(first->WidgetItem()->text(1), QStringLiteral("Sede centro"));

    QStringList events;
    view->OnSelectItem = [&](TComponent*, TListItem* item, bool selected) {
        events << item->Caption() + (selected ? QStringLiteral("+") : QStringLiteral("-"));
    };
    view->SetSelected(first);
    view->SetSelected(second);
    // Moving the selection reports the item that loses it before the one that gains it: "01-"
    // comes before "02+".
    EXPECT_EQ(events, (QStringList{"01+", "01-", "02+"}));
    EXPECT_EQ(view->Selected(), second);
    EXPECT_EQ(view->ItemIndex(), 1);
    EXPECT_EQ(view->Items()->Item(0)->Data().toInt(), 42);

    view->SetCheckboxes(true);
    second->SetChecked(true);
    EXPECT_TRUE(second->Checked());
    // Frees the selected item, so the view has to forget it: Selected gives null rather than a
    // dangling pointer, and the test's own pointer is no longer usable.
    second->Delete();
    EXPECT_EQ(view->Items()->Count(), 1);
    EXPECT_EQ(view->Selected(), nullptr);
}
