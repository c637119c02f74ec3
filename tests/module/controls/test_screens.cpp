// Renders the controls offscreen to PNG files under <build>/screens/ for looking at them: a form
// with a grid over a small client dataset, the navigator, the code combos, the date button and
// the calendar window.

#include "module/controls/UDateInfo.h"
#include "module/controls/UZNavegador.h"
#include "module/controls/Zdbcmcod.h"
#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsFecha.h"
#include "module/controls/ZsLsCod.h"
#include "platform/db/TClientDataSet.h"
#include "platform/dbctrls/DbCtrlsTestUtil.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/dbctrls/TDBGrid.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMonthCalendar.h"

#include <QApplication>
#include <QDir>
#include <QImage>

namespace {

// Puts the controls on one form over a small in-memory dataset, grabs pictures of them and checks
// the files written. ScreensDir picks the folder, Save writes a PNG there and loads it again, and
// the test compares the loaded size with the widget's. The records are filled and the cursor
// placed before the controls are bound, because later checks depend on the current record. The
// calendar window stands apart: it has a date of its own and does not use the dataset.
QString ScreensDir() {
    // The build folder: as CTest names it, else the parent of the test program's bin/ folder.
    QString root = qEnvironmentVariable("TESMAR_BINARY_DIR");
    // An unset variable and an empty one both read as an empty string, so both take the fallback:
    // a program in /build/bin gives /build.
    if (root.isEmpty())
        root = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    QDir().mkpath(root + QStringLiteral("/screens"));
    return root + QStringLiteral("/screens");
}

/// Saves the widget's picture and reads the file back as another program would.
QImage Save(QWidget* widget, const QString& name) {
    // Pending layout and paint work is done first, so that the grab shows the widget as last
    // changed.
    QApplication::processEvents();
    const QString file = ScreensDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(widget->grab().save(file, "PNG")) << file.toStdString();
    // A missing or unreadable file gives a null image of size 0 by 0, so the caller's size check
    // fails as well.
    return QImage(file);
}

} // namespace

TEST_F(DbCtrlsTest, RenderControlsToPng) {
    form->SetCaption(QStringLiteral("Ubicación Física - Empleados"));
    form->SetBounds(0, 0, 640, 420);
    auto* emp = new TClientDataSet(form.get());
    // The order matters twice: AppendRecord fills the fields by position, and the grid columns
    // below are addressed by the same indexes, 0 to 5.
    emp->FieldDefs().Add(QStringLiteral("COD_EMPL"), TFieldType::ftString, 10);
    emp->FieldDefs().Add(QStringLiteral("NRO_CONT"), TFieldType::ftInteger);
    emp->FieldDefs().Add(QStringLiteral("NOM_EMPL"), TFieldType::ftString, 24);
    emp->FieldDefs().Add(QStringLiteral("EXT_EMPL"), TFieldType::ftString, 6);
    emp->FieldDefs().Add(QStringLiteral("PRI_ALER"), TFieldType::ftString, 1);
    emp->FieldDefs().Add(QStringLiteral("FEC_ALER"), TFieldType::ftString, 10);
    emp->CreateDataSet();
    const QStringList names{QStringLiteral("Ana María Ríos"), QStringLiteral("Bernardo Pérez"),
                            QStringLiteral("Carla Gómez"),    QStringLiteral("Daniel Ortiz"),
                            QStringLiteral("Elena Suárez"),   QStringLiteral("Fabián Rojas"),
                            QStringLiteral("Gloria Núñez")};
    // For i = 1 the record is E1002, 2, Bernardo Pérez, 213, 1, 11/03/2024. The remainder keeps
    // the priority within 0 to 2, the three codes of the priority combo.
    for (int i = 0; i < names.size(); ++i)
        emp->AppendRecord({QStringLiteral("E%1").arg(1001 + i), i + 1, names[i],
                           QStringLiteral("%1").arg(210 + i * 3), QString::number(i % 3),
                           QStringLiteral("%1/03/2024").arg(10 + i)});
    emp->First();
    emp->Next();
    emp->FieldByName(QStringLiteral("COD_EMPL"))->SetDisplayLabel(QStringLiteral("Empleado"));
    emp->FieldByName(QStringLiteral("NRO_CONT"))->SetDisplayLabel(QStringLiteral("Contrato"));
    emp->FieldByName(QStringLiteral("NOM_EMPL"))->SetDisplayLabel(QStringLiteral("Nombre"));
    emp->FieldByName(QStringLiteral("EXT_EMPL"))->SetDisplayLabel(QStringLiteral("Extensión"));
    auto* source = new TDataSource(form.get());
    source->SetDataSet(emp);

    auto* nav = new TZNavegador(form.get());
    nav->SetParent(form.get());
    nav->SetFlat(true);
    nav->SetVisibleButtons(
        NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    nav->SetBounds(8, 8, 9 * 28, 28);
    nav->SetDataSource(source);

    auto* grid = new TDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(8, 44, 624, 200);
    grid->SetDataSource(source);
    grid->Columns()->Items(0)->SetButtonStyle(cbsEllipsis);
    // PRI_ALER and FEC_ALER stay in the dataset for the combo and the date box below; hiding the
    // columns affects the grid alone.
    grid->Columns()->Items(4)->SetVisible(false);
    grid->Columns()->Items(5)->SetVisible(false);
    grid->Columns()->Items(1)->SetColor(15329769); // a shaded, read-only column
    grid->Columns()->Items(1)->SetReadOnly(true);

    auto label = [&](const QString& caption, int x, int y) {
        auto* l = new TLabel(form.get());
        l->SetParent(form.get());
        l->SetCaption(caption);
        l->SetLeft(x);
        l->SetTop(y);
    };
    label(QStringLiteral("Prioridad"), 8, 258);
    auto* priority = new TDBCmbCodigoBox(form.get());
    priority->SetParent(form.get());
    priority->SetBounds(8, 276, 150, 22);
    priority->SetStyle(csDropDownList);
    priority->SetItemList({QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
    // Texts and codes pair by position: the field holds 1 and the combo shows Media. Both lists
    // must keep the same length and order.
    priority->SetCodigosList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    priority->SetDataSource(source);
    priority->SetDataField(QStringLiteral("PRI_ALER"));

    label(QStringLiteral("Operador"), 176, 258);
    auto* op = new TZsCmbCodigo(form.get());
    op->SetParent(form.get());
    op->SetBounds(176, 276, 150, 22);
    op->SetStyle(csDropDownList);
    op->Items()->Assign(
        QStringList{QStringLiteral("Igual a"), QStringLiteral("Diferente de"), QStringLiteral("Contiene")});
    op->SetCodigosList({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("LIKE")});
    // This combo has no data source, so its choice is set by hand once the items exist: index 0
    // pairs Igual a with the code =.
    op->SetItemIndex(0);

    label(QStringLiteral("Fecha de alerta"), 344, 258);
    auto* date = new TDBEdit(form.get());
    date->SetParent(form.get());
    date->SetBounds(344, 276, 100, 22);
    date->SetDataSource(source);
    date->SetDataField(QStringLiteral("FEC_ALER"));
    auto* dateButton = new TZsFecha(form.get());
    dateButton->SetParent(form.get());
    dateButton->SetLeft(448);
    dateButton->SetTop(273);

    label(QStringLiteral("Campos"), 8, 310);
    auto* fields = new TZsListCodigo(form.get());
    fields->SetParent(form.get());
    fields->SetBounds(8, 328, 318, 80);
    fields->Items()->Assign(
        QStringList{QStringLiteral("Empleado"), QStringLiteral("Nombre"), QStringLiteral("Extensión")});
    fields->SetCodigosList(
        {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("EXT_EMPL")});
    fields->SetItemIndex(1);

    // The platform's own navigator, every button shown, for comparison.
    auto* plain = new TDBNavigator(form.get());
    plain->SetParent(form.get());
    // Sets one bit for each button: a count of 4 would give 15, binary 1111.
    plain->SetVisibleButtons((1 << NavButtonCount) - 1);
    plain->SetBounds(344, 328, 288, 25);
    plain->SetDataSource(source);

    form->Show();
    grid->SetFocus();
    const QImage shot = Save(form->Widget(), QStringLiteral("controls_form.png"));
    // The grab is made in device pixels while the widget's size is in logical ones, so the two
    // agree at a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), form->Widget()->size());
    EXPECT_EQ(priority->Text(), QStringLiteral("Media")); // the second record's priority "1"

    // The in-place editor of the first column, with its ellipsis button, and the dataset editing.
    grid->SetSelectedIndex(0);
    grid->SetEditorMode(true);
    EXPECT_TRUE(grid->EditorMode());
    const QImage editing = Save(grid->Widget(), QStringLiteral("grid_editing.png"));
    EXPECT_EQ(editing.size(), grid->Widget()->size());
    // Opening the editor is enough to put the dataset into the edit state, with nothing typed.
    EXPECT_EQ(emp->State(), dsEdit);
    grid->SetEditorMode(false);
    emp->Cancel();

    TTesmarDate calendar;
    // The window is never shown here, so its start-up steps are called by hand, in this order,
    // with the calendar as its own sender.
    calendar.AfterConstruction();
    calendar.FormCreate(&calendar);
    calendar.FormShow(&calendar);
    // Set after the start-up steps so that they cannot replace it; a fixed day keeps the selection
    // the same on each run.
    calendar.MnthClndrTesmar->SetDate(QDate(2024, 3, 11));
    calendar.Widget()->resize(220, 228);
    const QImage window = Save(calendar.Widget(), QStringLiteral("calendar_window.png"));
    EXPECT_EQ(window.size(), QSize(220, 228));
}
