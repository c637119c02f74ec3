// The suite's grid: alternating row colours that follow the records, the focus colour, the four
// reserved column colours, the colour commands, and title links (hover look, right click that
// starts the linked program or web page).

#include "module/controls/UTesmarDBgrid.h"
#include "module/dialogs/ScreenShots.h"
#include "test_infoayuda_recorder.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/UITestFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

using namespace links_test;

namespace {

constexpr TColor kGris = 8421504;

class TesmarDBgridTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        EnsureGuiApplication();
        form = new TForm();
        form->SetCaption(QStringLiteral("Centros de Costos"));
        form->SetBounds(0, 0, 520, 200);
        cds = new TClientDataSet(form);
        cds->SetName(QStringLiteral("QryGnCcost"));
        // The company has no grid column, yet the web link takes it from the dataset: it is 2 in
        // each record so that it differs from the 1 written in the link.
        cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftSmallint);
        cds->FieldDefs().Add(QStringLiteral("COD_CCOS"), TFieldType::ftString, 10);
        cds->FieldDefs().Add(QStringLiteral("NOM_CCOS"), TFieldType::ftString, 40);
        cds->FieldDefs().Add(QStringLiteral("NRO_EMPL"), TFieldType::ftInteger);
        cds->CreateDataSet();
        const char* names[] = {"Gerencia", "Producción", "Ventas", "O'Higgins", "Bodega", "Sistemas"};
        // The link tests count on these values: record 2 has NRO_EMPL 6, record 3 has the code C3,
        // and record 4 has a name with an apostrophe.
        for (int i = 0; i < 6; ++i)
            cds->AppendRecord(
                {2, QStringLiteral("C%1").arg(i + 1), QString::fromUtf8(names[i]), (i + 1) * 3});
        cds->First();
        source = new TDataSource(form);
        source->SetDataSet(cds);
        grid = new TTesmarDBgrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        for (const char* field : {"COD_CCOS", "NOM_CCOS", "NRO_EMPL"}) {
            TColumn* column = grid->Columns()->Add();
            column->SetFieldName(QString::fromLatin1(field));
            // The N and O test picks out NOM_CCOS, as NRO_EMPL has R second. The widths come to 90
            // + 200 + 90 = 380, inside the 520 of the form, so cells of all three columns can be
            // sampled.
            column->SetWidth(field[0] == 'N' && field[1] == 'O' ? 200 : 90);
            // Numbers are put on the left too, because CellColour samples near the right edge,
            // where right-aligned digits would be.
            column->SetAlignment(taLeftJustify);
        }
        grid->SetDataSource(source);
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // Dataset, source and grid were made with the form as owner, so freeing the form is the
        // one release needed, and it comes before the base fixture is taken down.
        form->Free();
        UITest::TearDown();
    }

    /// The colour painted in a cell (away from its text and lines).
    TColor CellColour(const QImage& image, int column, int row) const {
        const QRect r = grid->CellRect(column, row);
        // A cell with left 0, top 20 and width 90 has its right edge at 89, so the sample is at
        // (85, 23). The cell must be visible, as the point is looked up in a picture of the
        // viewport.
        return QColorToColor(QColor(image.pixel(r.right() - 4, r.top() + 3)));
    }
    QImage Painted() const {
        QApplication::processEvents();
        // Grabbing the viewport, not the whole view, leaves out the title row and matches the
        // coordinates that CellRect gives.
        return grid->View()->viewport()->grab().toImage();
    }
    /// Every cell's colour as "row:col=colour" for failures that show the whole picture.
    void ExpectRows(const QList<TColor>& normal, const QList<TColor>& special, const char* what) {
        const QImage image = Painted();
        // The length of the first list sets the number of rows checked, so the second must be at
        // least as long. ColorToRGB turns system colours such as clInfoBk into the plain values a
        // pixel can hold.
        for (int row = 0; row < normal.size(); ++row) {
            EXPECT_EQ(CellColour(image, 0, row), ColorToRGB(normal[row])) << what << " row " << row;
            EXPECT_EQ(CellColour(image, 1, row), ColorToRGB(normal[row])) << what << " row " << row;
            EXPECT_EQ(CellColour(image, 2, row), ColorToRGB(special[row])) << what << " row " << row;
        }
    }
    QHeaderView* Titles() const { return grid->View()->horizontalHeader(); }
    void SendToTitle(int column, QEvent::Type type, Qt::MouseButton button = Qt::NoButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint at(Titles()->sectionViewportPosition(column) + 6, Titles()->height() / 2);
        QMouseEvent event(type, at, Titles()->viewport()->mapToGlobal(at), button, button, modifiers);
        // The event goes to the header's viewport, where Qt delivers mouse input, and is handled
        // before sendEvent returns, so callers can check the result at once.
        QCoreApplication::sendEvent(Titles()->viewport(), &event);
    }

    TForm* form = nullptr;
    TClientDataSet* cds = nullptr;
    TDataSource* source = nullptr;
    TTesmarDBgrid* grid = nullptr;
};

TEST_F(TesmarDBgridTest, StartsWithItsOwnDrawingAndDefaultColours) {
    EXPECT_FALSE(grid->DefaultDrawing());
    EXPECT_FALSE(grid->Options() & dgRowSelect);
    EXPECT_TRUE(grid->Options() & dgEditing);
    EXPECT_TRUE(grid->Options() & dgAlwaysShowEditor);
    // Read by property name so that the published names are checked too; an unknown name would
    // give an invalid variant, which converts to 0.
    EXPECT_EQ(grid->property("ColorFilaA").toInt(), clWhite);
    EXPECT_EQ(grid->property("ColorFilaB").toInt(), clInfoBk);
    EXPECT_EQ(grid->property("ColorFoco").toInt(), clHighlight);
    for (TColor c : {TColor(15329769), clInactiveCaption, clScrollBar, kGris})
        EXPECT_TRUE(TTesmarDBgrid::EsColorEspecial(c)) << c;
    for (TColor c : {clWhite, clInfoBk, clSilver, clBtnFace})
        EXPECT_FALSE(TTesmarDBgrid::EsColorEspecial(c)) << c;
}

TEST_F(TesmarDBgridTest, RowColoursFollowTheRecordsAndSpareTheSpecialColumns) {
    const TColor a = 16514043, b = clInfoBk, f = 16744448;
    grid->SetColorFilaA(a);
    grid->SetColorFilaB(b);
    grid->SetColorFoco(f);
    const struct {
        TColor own;
        const char* what;
    } specials[] = {{kGris, "grey"},
                    {15329769, "15329769"},
                    {clInactiveCaption, "inactive caption"},
                    {clScrollBar, "scroll bar"}};
    for (const auto& s : specials) {
        grid->Columns()->Items(2)->SetColor(s.own);
        // The cursor is on record 1, so row 0 has the focus colour and the rest alternate, colour
        // A for odd records and B for even ones. The reserved column keeps its own colour even in
        // the focus row.
        ExpectRows({f, b, a, b, a, b}, {s.own, s.own, s.own, s.own, s.own, s.own}, s.what);
    }
    dialogs_test::SaveScreen(grid->Widget(), QStringLiteral("controles_tesmardbgrid"));

    // Moving to record 4: the focus goes with it, the alternation stays with the records.
    grid->Columns()->Items(2)->SetColor(kGris);
    cds->SetRecNo(4);
    EXPECT_TRUE(grid->FScroll);
    // Records count from 1 and grid rows from 0, so record 4 is row 3.
    EXPECT_EQ(grid->FRectFoco, grid->CellRect(0, 3));
    ExpectRows({a, b, a, f, a, b}, {kGris, kGris, kGris, kGris, kGris, kGris}, "record 4");
    cds->SetRecNo(2);
    // After a second move the previous focus row is remembered beside the new one: row 3 was left
    // and row 1 entered.
    EXPECT_EQ(grid->FRectAnte, grid->CellRect(0, 3));
    EXPECT_EQ(grid->FRectFoco, grid->CellRect(0, 1));

    // A column of an ordinary colour is painted over like the rest.
    grid->Columns()->Items(2)->SetColor(clSilver);
    ExpectRows({a, f, a, b, a, b}, {a, f, a, b, a, b}, "ordinary column colour");
}

TEST_F(TesmarDBgridTest, ColourCommands) {
    // Each step starts from the colours the step before it left, so the order matters. The flag
    // tells the two uses of item G apart: true gives both rows clInfoBk and keeps the focus
    // colour, false brings back all three defaults.
    const struct {
        bool byDefault;
        char item;
        QVariant colour;
        TColor a, b, f;
    } steps[] = {
        {false, 'A', int(clYellow), clYellow, clInfoBk, clHighlight},
        {false, 'B', int(clAqua), clYellow, clAqua, clHighlight},
        {false, 'F', int(clRed), clYellow, clAqua, clRed},
        // Colours off: both rows alike, the focus stays.
        {true, 'G', Null(), clInfoBk, clInfoBk, clRed},
        {false, 'F', int(clGreen), clInfoBk, clInfoBk, clGreen},
        // Defaults.
        {false, 'G', Null(), clWhite, clInfoBk, clHighlight},
        // An unknown item changes nothing.
        {false, 'Z', int(clLime), clWhite, clInfoBk, clHighlight},
    };
    for (const auto& s : steps) {
        grid->EstablecerColores(s.byDefault, s.item, s.colour);
        EXPECT_EQ(grid->ColorFilaA(), s.a) << s.item;
        EXPECT_EQ(grid->ColorFilaB(), s.b) << s.item;
        EXPECT_EQ(grid->ColorFoco(), s.f) << s.item;
    }
    grid->EstablecerColores(true, 'G', Null());
    ExpectRows({clHighlight, clInfoBk, clInfoBk, clInfoBk, clInfoBk, clInfoBk},
               {clHighlight, clInfoBk, clInfoBk, clInfoBk, clInfoBk, clInfoBk}, "colours off");
}

TEST_F(TesmarDBgridTest, LinkedTitlesLookLikeLinksUnderTheMouse) {
    TFont* ccos = grid->Columns()->Items(0)->Title()->Font();
    TFont* nom = grid->Columns()->Items(1)->Title()->Font();
    // Names and paths that do not pair up define no link.
    grid->CrearVinculos({QStringLiteral("COD_CCOS"), QStringLiteral("NOM_CCOS")},
                        QVariantList{QStringLiteral("x")});
    SendToTitle(0, QEvent::MouseMove);
    // With no link defined the move leaves the font alone. Once there is a link, a move also
    // restyles the titles without one, to black and bold, as checked below.
    EXPECT_EQ(ccos->Style(), 0);

    grid->CrearVinculos({QStringLiteral("COD_CCOS")}, QVariantList{QStringLiteral("ZGnCcost.exe")});
    EXPECT_EQ(grid->VinculoDe(QStringLiteral("COD_CCOS")), QStringLiteral("ZGnCcost.exe"));
    SendToTitle(0, QEvent::MouseMove);
    EXPECT_EQ(ccos->Color(), clBlue);
    EXPECT_EQ(ccos->Style(), fsBold | fsUnderline);
    EXPECT_EQ(nom->Color(), clBlack);
    EXPECT_EQ(nom->Style(), fsBold);
    dialogs_test::SaveScreen(grid->Widget(), QStringLiteral("controles_tesmardbgrid_vinculo"));

    // Moving to a title without a link takes the link look off the first one, which goes back to
    // black and bold, not to its initial style.
    SendToTitle(1, QEvent::MouseMove);
    EXPECT_EQ(ccos->Color(), clBlack);
    EXPECT_EQ(ccos->Style(), fsBold);
}

TEST_F(TesmarDBgridTest, RightClickOnALinkedTitleStartsTheProgram) {
    LinkRecorder links;
    grid->CrearVinculos({QStringLiteral("NOM_CCOS"), QStringLiteral("NRO_EMPL")},
                        QVariantList{links.Program + QStringLiteral(" 1 ZGnCcost"), links.Program});
    // The condition is added as one last argument, after those written in the link. Text is
    // compared through UPPER with its quotes doubled, so O'Higgins becomes 'O''Higgins'; a number
    // is written bare, as in NRO_EMPL=6.
    const struct {
        int record;
        int column;
        QStringList arguments;
    } cases[] = {
        {4,
         1,
         {QStringLiteral("1"), QStringLiteral("ZGnCcost"),
          QStringLiteral("AND UPPER(NOM_CCOS) = UPPER ('O''Higgins')")}},
        {2, 2, {QStringLiteral("AND NRO_EMPL=6")}},
    };
    for (const auto& c : cases) {
        // The recorder waits until its file exists, so a file left by the previous start would be
        // taken for the new one.
        links.Clear();
        cds->SetRecNo(c.record);
        SendToTitle(c.column, QEvent::MouseButtonPress, Qt::RightButton);
        EXPECT_EQ(links.ProgramArguments(), c.arguments) << c.record;
    }
    // An empty value: the program gets an empty condition.
    links.Clear();
    // The cursor is still on record 2 from the last case, so that is the record whose name is
    // emptied.
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_CCOS"))->Clear();
    cds->Post();
    SendToTitle(1, QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(links.ProgramArguments(),
              QStringList({QStringLiteral("1"), QStringLiteral("ZGnCcost"), QString()}));
}

TEST_F(TesmarDBgridTest, WebLinkOfATitleUsesTheDatasetsCompany) {
    LinkRecorder links;
    grid->CrearVinculos({QStringLiteral("COD_CCOS")},
                        QVariantList{QStringLiteral("http://servidor/consulta.aspx?K=") +
                                     CodificarK(QStringLiteral("u&p&1&a&b&c&d"))});
    cds->SetRecNo(3);
    grid->AbrirVinculo(grid->Columns()->Items(0));
    const QStringList opened = links.OpenedAddresses();
    ASSERT_EQ(opened.size(), 1);
    // The third parameter has changed from 1 to the dataset's 2, and the condition for record 3
    // follows the last parameter in double quotes.
    EXPECT_EQ(DecodedParameters(opened[0]),
              QStringLiteral("u&p&2&a&b&c&d \"AND UPPER(COD_CCOS) = UPPER ('C3')\""));
    EXPECT_EQ(links.LaunchParameters(), SProductoTesmar);
}

TEST_F(TesmarDBgridTest, LinkFailuresReachTheApplicationAndModifiedClicksDoNothing) {
    LinkRecorder links;
    // A text file under the library's name, in the folder searched first, is found but cannot be
    // loaded. It is closed before the click so that its content is on disk by then.
    QFile broken(links.LibraryFolder() + QStringLiteral("/libZelParams.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no es una biblioteca");
    broken.close();
    grid->CrearVinculos({QStringLiteral("COD_CCOS")}, QVariantList{QStringLiteral("http://s/c.aspx?K=")});

    // With a modifier key, or with the left button, the title is no link: nothing is shown.
    SendToTitle(0, QEvent::MouseButtonPress, Qt::RightButton, Qt::ControlModifier);
    SendToTitle(0, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(driver.Met().isEmpty());

    // The answer is queued before the click because the message comes up while the event is still
    // being handled.
    driver.AnswerMessage(mrOk);
    SendToTitle(0, QEvent::MouseButtonPress, Qt::RightButton);
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_TRUE(driver.Messages()[0].startsWith(QStringLiteral(
        "No ha sido posible encontrar la librería de parámetros Tesmar Corvel: ZelParams.dll")));
}

} // namespace
