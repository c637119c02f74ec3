// Renders a gallery form with every control, a sample dialog and the built-in pictures to PNG
// files under <build>/screens/, for people to look at, and checks that what was drawn is there.

#include "platform/ui/Resources.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TGridPanel.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TListView.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TMonthCalendar.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolButton.h"
#include "platform/ui/TVirtualStringTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Takes the build folder from TESMAR_BINARY_DIR, or the current directory when the variable is
// unset or empty, since qgetenv gives an empty array for both. mkpath also creates missing parents
// and succeeds when the folder exists, so calling this again for the next picture is fine.
QString ScreensDir() {
    const QByteArray build = qgetenv("TESMAR_BINARY_DIR");
    const QString dir =
        (build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build)) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

// Creates a control with the parent's form as its constructor argument, then sizes it and hangs it
// into the parent. A negative w or h keeps the size the control was built with: Place<TEdit>(body,
// 12, 28, 200) sets the width to 200 and leaves the height alone. The form is looked up through
// the parent, so attach the parent to its form first.
template <class T> T* Place(TWinControl* parent, int x, int y, int w = -1, int h = -1) {
    auto* c = new T(parent->GetParentForm());
    c->SetBounds(x, y, w < 0 ? c->Width() : w, h < 0 ? c->Height() : h);
    c->SetParent(parent);
    return c;
}

TLabel* Caption(TWinControl* parent, int x, int y, const QString& text) {
    auto* l = Place<TLabel>(parent, x, y);
    l->SetCaption(text);
    return l;
}

// A picture is "drawn" when it has at least two colours.
bool HasContent(const QImage& image) {
    // Compares with the top left pixel and stops at the first difference. Only every second row
    // and column is sampled, so a lone dot at an odd position does not count. The image must have
    // at least one pixel, so callers check the saving or loading first.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// Writes the widget to a file and runs its checks on the file read back, so the PNG encoding is
// covered as well as the drawing. A failed ASSERT leaves only this function; the calling test goes
// on and still hides its form.
void Save(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents(); // scroll bars and item views settle first
    const QString file = ScreensDir() + QLatin1Char('/') + name;
    const QImage image = widget->grab().toImage();
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    QImage back;
    ASSERT_TRUE(back.load(file));
    // Image pixels are compared with the widget's logical size, which match at a device pixel
    // ratio of 1.
    EXPECT_EQ(back.size(), widget->size());
    EXPECT_TRUE(HasContent(back)) << name.toStdString();
}

} // namespace

// Builds the form from the outside in: menu, toolbar and status bar first, then a body panel with
// three columns of controls. The only automatic check is the one in Save; whether each control
// looks right is for the person who opens the picture.
TEST(Gallery, EveryControlRendersToAPicture) {
    TForm form;
    form.SetName(QStringLiteral("FrmGaleria"));
    form.SetCaption(QStringLiteral("Galería de controles"));
    form.SetBounds(0, 0, 980, 640);

    auto* menu = new TMainMenu(&form);
    for (const char* caption : {"&Archivo", "&Edición", "E&xportar", "Herramientas", "&Parámetros", "?"}) {
        auto* item = new TMenuItem(&form);
        // The captions are UTF-8 bytes; read as Latin-1, the accented letter in "Edición" would
        // turn into two characters.
        item->SetCaption(QString::fromUtf8(caption));
        menu->Items()->Add(item);
    }
    form.SetMenu(menu);

    // The order of the names matters, because the toolbar buttons below refer to these pictures by
    // position: "correo" is 0 and "EJECFILTRO" is 7. Olive is the colour masked out, the same one
    // the last test expects as the transparent colour of the pictures.
    auto* images = new TImageList(&form);
    for (const char* name :
         {"correo", "copiar", "pegar", "printer", "presentacion", "excel", "word", "EJECFILTRO"})
        images->AddMasked(LoadBitmapResource(QString::fromLatin1(name)), clOlive);

    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetImages(images);
    // The limit must match the number of names loaded above. With the separator put in after the
    // fourth button, the bar ends up with nine children, eight of them with an image.
    for (int i = 0; i < 8; ++i) {
        auto* b = new TToolButton(&form);
        b->SetParent(bar);
        b->SetImageIndex(i);
        if (i == 3) {
            auto* separator = new TToolButton(&form);
            separator->SetParent(bar);
            separator->SetStyle(tbsSeparator);
        }
    }

    auto* status = new TStatusBar(&form);
    status->SetParent(&form);
    // The first entry spells out std::pair because the element type is deduced from it; the plain
    // braces after it could not be deduced on their own. The texts decay to const char*, so their
    // lengths may differ.
    for (auto [text, width] :
         {std::pair{"Empresa: 1", 120}, {"Usuario: ADMIN", 140}, {"Programa: ZPelmar", 160}, {"Listo", 0}}) {
        TStatusPanel* p = status->AddPanel();
        p->SetText(QString::fromUtf8(text));
        p->SetWidth(width);
    }

    // Takes the area that the aligned bars leave free. The column coordinates below count from
    // this panel's corner, not from the form's.
    auto* body = new TPanel(&form);
    body->SetParent(&form);
    body->SetAlign(alClient);
    body->SetBevelOuter(bvNone);

    // Column 1: text controls and buttons.
    Caption(body, 12, 10, QStringLiteral("&Nombre de la ubicación:"));
    auto* edit = Place<TEdit>(body, 12, 28, 200);
    edit->SetText(QStringLiteral("Sede principal"));
    auto* upper = Place<TEdit>(body, 12, 56, 200);
    upper->SetCharCase(ecUpperCase);
    upper->SetText(QStringLiteral("Piso 3"));
    auto* password = Place<TEdit>(body, 12, 84, 200);
    password->SetPasswordChar(QLatin1Char('*'));
    password->SetText(QStringLiteral("secreto"));
    auto* memo = Place<TMemo>(body, 12, 112, 200, 60);
    memo->Lines()->Assign(QStringList{"Calle 10 # 20-30", "Edificio Central", "Extensión 1234"});
    auto* ok = Place<TBitBtn>(body, 12, 182, 95);
    ok->SetKind(bkOK);
    auto* cancel = Place<TBitBtn>(body, 117, 182, 95);
    cancel->SetKind(bkCancel);
    auto* button = Place<TButton>(body, 12, 214, 95);
    button->SetCaption(QStringLiteral("&Buscar"));
    auto* disabled = Place<TButton>(body, 117, 214, 95);
    disabled->SetCaption(QStringLiteral("Deshabilitado"));
    disabled->SetEnabled(false);
    int x = 12;
    // Buttons are 28 wide and start 30 apart, which leaves gaps of 2 pixels; the seventh starts at
    // 12 + 6 * 30 = 192.
    for (const char* name : {"QBE", "ZPFIELD", "ZNivel", "ZsDivPol", "Fecha", "NOTAS", "NOTASB"}) {
        auto* s = Place<TSpeedButton>(body, x, 246, 28, 28);
        s->SetFlat(true);
        // The NOTAS pictures are 24 by 24 and hold one glyph. The others are twice as wide as
        // high, such as 32 by 16 for "QBE", and hold two glyphs side by side, so the count decides
        // whether a button shows one half or the whole picture.
        const bool single = QByteArray(name).startsWith("NOTAS");
        s->SetNumGlyphs(single ? 1 : 2);
        s->SetGlyph(LoadBitmapResource(QString::fromLatin1(name)));
        s->SetHint(QString::fromLatin1(name));
        x += 30;
    }
    auto* navigator = Place<TPanel>(body, 12, 280, 242, 28);
    navigator->SetBevelOuter(bvNone);
    // Positions now count from the navigator panel. Ten buttons of 24 take 240 of its 242 pixels.
    x = 0;
    for (const char* name : {"PRIMERO", "ANTERIOR", "PROXIMO", "ULTIMO", "INSERTAR", "BORRAR", "EDITAR",
                             "APLICAR", "CANCELAR", "REFRESCAR"}) {
        auto* s = Place<TSpeedButton>(navigator, x, 0, 24, 24);
        s->SetNumGlyphs(2);
        s->SetGlyph(LoadBitmapResource(QStringLiteral("dbn_%1").arg(QString::fromLatin1(name))));
        // Only the first button has x equal to 0, so the strip shows one disabled button next to
        // nine enabled ones.
        if (x == 0) s->SetEnabled(false);
        x += 24;
    }
    auto* check = Place<TCheckBox>(body, 12, 316, 200);
    check->SetCaption(QStringLiteral("Ubicación activa"));
    check->SetChecked(true);
    auto* radio = Place<TRadioButton>(body, 12, 338, 200);
    radio->SetCaption(QStringLiteral("Sede propia"));
    radio->SetChecked(true);
    auto* group = Place<TRadioGroup>(body, 12, 362, 240, 70);
    group->SetCaption(QStringLiteral(" Tipo de sede "));
    group->Items()->Assign(QStringList{"Principal", "Sucursal", "Bodega", "Otra"});
    group->SetColumns(2);
    // Set after the items, as the index needs an entry to point at. It counts from 0, so this
    // picks "Sucursal".
    group->SetItemIndex(1);
    auto* progress = Place<TProgressBar>(body, 12, 442, 240, 16);
    progress->SetPosition(65);
    auto* image = Place<TImage>(body, 12, 466, 64, 64);
    image->Picture()->SetBitmap(LoadBitmapResource(QStringLiteral("NOTASB")));
    // Stretching and keeping proportions work together here: the 24 by 24 picture is square like
    // its 64 by 64 box, so it can fill the box undistorted.
    image->SetStretch(true);
    image->SetProportional(true);
    image->SetTransparent(true);
    auto* info = Place<TPanel>(body, 86, 466, 168, 64);
    info->SetCaption(QStringLiteral("Panel con bisel"));
    info->SetBevelInner(bvLowered);
    info->SetColor(clInfoBk);

    // Column 2: lists.
    Caption(body, 270, 10, QStringLiteral("Departamento:"));
    auto* combo = Place<TComboBox>(body, 270, 28, 220);
    combo->Items()->Assign(QStringList{"Antioquia", "Cundinamarca", "Valle del Cauca"});
    combo->SetItemIndex(1);
    auto* list = Place<TListBox>(body, 270, 56, 220, 80);
    list->Items()->Assign(QStringList{"Bogotá", "Medellín", "Cali", "Barranquilla", "Cartagena"});
    list->SetItemIndex(2);
    auto* view = Place<TListView>(body, 270, 144, 220, 110);
    view->SetViewStyle(vsReport);
    view->SetRowSelect(true);
    view->AddColumn()->SetCaption(QStringLiteral("Código"));
    view->AddColumn()->SetCaption(QStringLiteral("Nombre"));
    view->Column(1)->SetWidth(150);
    for (auto [code, name] : {std::pair{"001", "Sede norte"}, {"002", "Sede sur"}, {"003", "Bodega"}}) {
        TListItem* item = view->Items()->Add();
        // The caption fills the first column and the sub-items fill the ones after it, so "001"
        // stands under "Código" and "Sede norte" under "Nombre".
        item->SetCaption(QString::fromUtf8(code));
        item->SubItems()->Add(QString::fromUtf8(name));
    }
    view->SetItemIndex(0);
    auto* grid = Place<TStringGrid>(body, 270, 262, 220, 110);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetColWidths(0, 40);
    // A column is filled from row 0 down, so the first text is the heading and the other three use
    // up the four rows. The row 0 written last repeats the same headings and leaves the corner
    // cell empty.
    grid->SetCols(1, QStringList{"Piso", "1", "2", "3"});
    grid->SetCols(2, QStringList{"Oficinas", "12", "8", "15"});
    grid->SetRows(0, QStringList{"", "Piso", "Oficinas"});
    auto* tree = Place<TVirtualStringTree>(body, 270, 380, 220, 150);
    tree->SetImages(new TImageList(&form));
    tree->Images()->ResourceLoad(QStringLiteral("Hojas"), 32896);
    // The text is what AddChild stored in the node's Data below, so this handler suits only nodes
    // added with a text.
    tree->OnGetText = [](TComponent*, PVirtualNode node, int, TVSTTextType, QString& text) {
        text = node->Data.toString();
    };
    // Picks 2 for a node without children, 1 for an open parent and 0 for a closed one. After
    // FullExpand, "Empresa demo" and "Sucursal Bogotá" get 1, while "Sucursal Cali" and the two
    // zones get 2.
    tree->OnGetImageIndex = [tree](TComponent*, PVirtualNode node, TVTImageKind, int, bool&, int& index) {
        index = tree->HasChildren(node) ? (tree->Expanded(node) ? 1 : 0) : 2;
    };
    PVirtualNode company = tree->AddChild(nullptr, QStringLiteral("Empresa demo"));
    PVirtualNode branch = tree->AddChild(company, QStringLiteral("Sucursal Bogotá"));
    tree->AddChild(branch, QStringLiteral("Zona centro"));
    tree->AddChild(branch, QStringLiteral("Zona norte"));
    tree->AddChild(company, QStringLiteral("Sucursal Cali"));
    tree->FullExpand();

    // Column 3: containers.
    auto* pages = Place<TPageControl>(body, 506, 10, 450, 250);
    // SetPageControl is what adds a sheet to the control, so Pages(0), the "Forma" sheet used
    // below, exists only after this loop.
    for (const char* caption : {"Forma", "Empleados", "Auditoría"}) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetCaption(QString::fromUtf8(caption));
        sheet->SetPageControl(pages);
    }
    auto* calendar = Place<TMonthCalendar>(pages->Pages(0), 8, 8, 240, 180);
    // A fixed date keeps the picture the same from day to day.
    calendar->SetDate(QDate(2026, 12, 22));
    auto* box = Place<TGroupBox>(pages->Pages(0), 256, 8, 180, 180);
    box->SetCaption(QStringLiteral(" Dirección "));
    Caption(box, 10, 24, QStringLiteral("País:"));
    Place<TEdit>(box, 10, 40, 160)->SetText(QStringLiteral("Colombia"));
    Caption(box, 10, 70, QStringLiteral("Municipio:"));
    Place<TEdit>(box, 10, 86, 160)->SetText(QStringLiteral("Bogotá D.C."));
    // Two columns by two rows give one cell to each of the four buttons. They are all placed at 0,
    // 0, so their final positions are up to the panel.
    auto* gridPanel = Place<TGridPanel>(body, 506, 270, 220, 90);
    gridPanel->SetColumnCount(2);
    gridPanel->SetRowCount(2);
    for (const char* caption : {"Uno", "Dos", "Tres", "Cuatro"})
        Place<TButton>(gridPanel, 0, 0, 90, 30)->SetCaption(QString::fromUtf8(caption));
    auto* scroll = Place<TScrollBox>(body, 736, 270, 220, 90);
    // The last row starts at 8 + 5 * 22 = 118, below the 90 pixel high box, so there is something
    // to scroll to.
    for (int i = 0; i < 6; ++i)
        Caption(scroll, 8, 8 + i * 22, QStringLiteral("Fila desplazable %1").arg(i + 1));
    auto* label = Place<TLabel>(body, 506, 370, 450, 40);
    // Without automatic sizing the label keeps its 450 by 40 bounds, and the long text has a fixed
    // width to wrap at.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->Font()->SetStyle(fsBold);
    label->Font()->SetColor(clNavy);
    label->SetCaption(QStringLiteral(
        "Etiqueta en negrilla que ajusta el texto a su ancho cuando éste es más largo que la línea."));

    form.Show();
    Save(form.Widget(), QStringLiteral("gallery.png"));
    form.Hide();
}

TEST(Gallery, SampleDialogRendersToAPicture) {
    TForm dialog;
    dialog.SetCaption(QStringLiteral("Seleccione la fecha"));
    dialog.SetBorderStyle(bsDialog);
    dialog.SetBounds(0, 0, 320, 150);
    auto* panel = new TPanel(&dialog);
    panel->SetParent(&dialog);
    panel->SetAlign(alBottom);
    panel->SetHeight(40);
    auto* ok = new TBitBtn(&dialog);
    ok->SetParent(panel);
    ok->SetKind(bkOK);
    ok->SetBounds(140, 8, 80, 25);
    auto* cancel = new TBitBtn(&dialog);
    cancel->SetParent(panel);
    cancel->SetKind(bkCancel);
    cancel->SetBounds(228, 8, 80, 25);
    auto* label = new TLabel(&dialog);
    label->SetParent(&dialog);
    label->SetBounds(16, 20, 0, 0);
    label->SetCaption(QStringLiteral("Fecha inicial:"));
    auto* edit = new TEdit(&dialog);
    edit->SetParent(&dialog);
    edit->SetBounds(16, 40, 200, 21);
    edit->SetText(QStringLiteral("22/12/2026"));
    auto* date = new TSpeedButton(&dialog);
    date->SetParent(&dialog);
    // The button is 28 high from 36 and the edit 21 high from 40, so both are centred near 50. The
    // edit ends at 216, which leaves a gap of 4.
    date->SetBounds(220, 36, 28, 28);
    date->SetFlat(true);
    date->SetNumGlyphs(2);
    date->SetGlyph(LoadBitmapResource(QStringLiteral("Fecha")));
    dialog.Show();
    Save(dialog.Widget(), QStringLiteral("dialog.png"));
    dialog.Hide();
}

// Checks chosen pictures against a table first, then draws all the names the resources report onto
// one sheet. Loading each of them there also shows that no listed name is missing its picture.
TEST(Gallery, BuiltInPicturesHaveTheirSizesAndRenderToASheet) {
    struct Expected {
        const char* name;
        QSize size;
    };
    // The names mix upper and lower case on purpose of the lookup: "notasb" here and "NOTASB" in
    // the gallery must find the same picture.
    const Expected expected[] = {
        {"dbn_PRIMERO", {50, 25}}, {"DBN_REFRESCAR", {50, 25}}, {"Fecha", {50, 25}},
        {"ZPFIELD", {32, 16}},     {"QBE", {32, 16}},           {"ZNivel", {32, 16}},
        {"ZsDivPol", {32, 16}},    {"NOTAS", {24, 24}},         {"notasb", {24, 24}},
        {"Hojas", {64, 16}},       {"excel", {16, 16}},         {"TZAccessExport", {16, 16}},
    };
    for (const Expected& e : expected) {
        const TBitmap bitmap = LoadBitmapResource(QString::fromLatin1(e.name));
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), e.size) << e.name;
        EXPECT_EQ(bitmap.TransparentColor(), clOlive) << e.name;
    }
    // A name that merely starts like a known picture, here "dbn_APLICAR", must throw and not match
    // by its beginning.
    EXPECT_THROW(LoadBitmapResource(QStringLiteral("DBN_APLICAR CAMBIOS")), EResNotFound);

    // One row per picture at four times its size, the cursor last.
    const QStringList names = BitmapResourceNames();
    // A picture 25 high takes 75 pixels at this scale, and the gap of 8 makes each row 83 high.
    const int scale = 3, rowHeight = 25 * scale + 8;
    // One row more than there are names, for the cursor, and 8 pixels for the margins at top and
    // bottom.
    QImage sheet(480, rowHeight * int(names.size() + 1) + 8, QImage::Format_ARGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    int y = 4;
    for (const QString& name : names) {
        const TBitmap bitmap = LoadBitmapResource(name);
        const QPixmap pixmap = bitmap.ToPixmap();
        p.drawPixmap(QRect(4, y, pixmap.width() * scale, pixmap.height() * scale), pixmap);
        // The same picture at its real size. An enlarged picture 50 wide ends at 154, this copy
        // starts at 166 and the name at 234.
        p.drawPixmap(QRect(4 + 50 * scale + 12, y, pixmap.width(), pixmap.height()), pixmap);
        p.setPen(Qt::black);
        p.drawText(QRect(4 + 50 * scale + 80, y, 200, 20), Qt::AlignLeft, name);
        y += rowHeight;
    }
    p.drawImage(QRect(4, y, 64, 64), CursorResourceImage(QStringLiteral("AYUDA")));
    p.drawText(QRect(4 + 50 * scale + 80, y, 200, 20), Qt::AlignLeft, QStringLiteral("cursor AYUDA"));
    // Painting must be finished before the image is saved.
    p.end();
    const QString file = ScreensDir() + QStringLiteral("/pictures.png");
    ASSERT_TRUE(sheet.save(file));
    // Drawing starts at 4, 4, so the corner pixel keeps the background grey and HasContent reacts
    // to whatever was painted over it.
    EXPECT_TRUE(HasContent(QImage(file)));
    // A cursor made from a standard shape has no pixmap, so this shows that the picture was used,
    // and that the lower case name finds it.
    EXPECT_FALSE(LoadCursorResource(QStringLiteral("ayuda")).pixmap().isNull());
}
