// The designer window answered through the test driver: edits through its controls and keys,
// added and removed objects, OK keeping them and Cancel giving back the very same definition.

#include "ReportTestData.h"

#include "platform/report/TfrxDesignerForm.h"
#include "platform/report/TfrxHeader.h"
#include "platform/report/TfrxPageRenderer.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/UITestFixture.h"

#include <QBuffer>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

namespace {

/// A title over a header and a data band of dependencies.
struct DesignSample {
    // Declared ahead of Report and so destroyed after it: the constructor hands Report the address
    // of Data.MasterRep, which has to outlive the report using it.
    DependenciesData Data;
    TfrxReport Report;
    // These three point into the report's own object tree and don't own anything. An undo may
    // rebuild that tree, so tests look objects up by name with FindObject after one instead of
    // going on with these pointers.
    TfrxMemoView* Titulo;
    TfrxMemoView* Nombre;
    TfrxMasterData* Datos;

    // The bands lie at 0 to 40, 50 to 70 and 80 to 100 in page units, and the title text at 100, 4
    // with a size of 400 by 18. Most of the numbers expected below start from these. The master
    // has two rows, so whatever stands on the data band prints twice; no employees are needed.
    DesignSample() : Data({{"N", 1, "Gerencia Técnica"}, {"S", 2, "Bodega Sur"}}, {}) {
        Report.SetName("frxDiseno");
        Report.AddDataSet(&Data.MasterRep);
        auto* page = new TfrxReportPage(&Report);
        page->SetName("Page1");
        auto* title = AddBand<TfrxReportTitle>(page, "ReportTitle1", 0, 40);
        Titulo = AddMemo(title, "MemTitulo", "REPORTE DE DEPENDENCIAS", 100, 4, 400);
        auto* header = AddBand<TfrxHeader>(page, "Header1", 50, 20);
        AddMemo(header, "MemCabecera", "Dependencia");
        Datos = AddBand<TfrxMasterData>(page, "MasterData1", 80, 20);
        // The band is bound by name, which works because the data set with that user name was
        // added to the report above. Tests look the same name up again after the designer closes
        // to see that the binding held.
        Datos->SetDataSetName("Dependencias");
        Nombre = AddMemo(Datos, "MemNombre", "[Dependencias.\"NOM_NIVE\"]");
    }

    // The definition as bytes. Tests compare two results with == to decide whether two definitions
    // are equal, so writing an unchanged report twice has to give identical bytes.
    QByteArray Saved() const {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        Report.SaveToStream(out);
        return bytes;
    }
};

// The row showing an object, or -1 when there is none. Rows are trimmed before comparing, since
// they may be indented, and only their start is compared, so text after the name doesn't matter.
// The first match wins: with "Memo10" listed above it, "Memo1" would find the wrong row.
int RowOf(TfrxDesignerForm& designer, const QString& name) {
    const QStringList rows = designer.LbxObjetos->ItemList();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].trimmed().startsWith(name)) return i;
    return -1;
}

/// A plain click on a row of the list: that row alone is chosen.
void ChooseInList(TfrxDesignerForm& designer, const QString& name) {
    // The old choice is dropped first, otherwise rows chosen earlier would stay in the selection.
    // Click comes last because it makes the designer read the list, which by then must hold the
    // new state.
    designer.LbxObjetos->ClearSelection();
    designer.LbxObjetos->SetItemIndex(RowOf(designer, name));
    designer.LbxObjetos->SetSelected(RowOf(designer, name), true);
    designer.LbxObjetos->Click();
}

// Real mouse events on the page view, in its pixels.
void Mouse(TfrxDesignerForm& designer, QEvent::Type type, QPoint at, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The events go to the widget inside the image control, so positions are pixels of the page
    // view, the same ones ViewRect answers in.
    QWidget* view = designer.ImgPagina->Widget();
    // Qt reports no causing button for a move; a button that stays down appears among the held
    // buttons instead. The designer can thus tell a drag from a mere hover.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held, modifiers);
    // sendEvent delivers at once, without the event queue, so a test can check the outcome on its
    // next line.
    QCoreApplication::sendEvent(view, &event);
}

// Following Qt, the held buttons of a press already include the one going down, while those of a
// release no longer include the one going up.
void Press(TfrxDesignerForm& designer, QPoint at) {
    Mouse(designer, QEvent::MouseButtonPress, at, Qt::LeftButton);
}

/// Moves with the button held, in two steps as a hand does.
void DragOn(TfrxDesignerForm& designer, QPoint from, QPoint by,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Both positions are measured from the start and don't add up: for a drag by 37, 9 the pointer
    // goes to about half of that and then to the full 37, 9.
    Mouse(designer, QEvent::MouseMove, from + by / 2, Qt::LeftButton, modifiers);
    Mouse(designer, QEvent::MouseMove, from + by, Qt::LeftButton, modifiers);
}

// Takes the end position itself, not an offset, so callers add the distance they dragged to the
// start point.
void Release(TfrxDesignerForm& designer, QPoint at) {
    Mouse(designer, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A whole drag in one call. The modifiers go with the moves alone: a press with Shift means adding
// to the selection, so tests that want that send the press through Mouse themselves.
void Drag(TfrxDesignerForm& designer, QPoint from, QPoint by,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(designer, from);
    DragOn(designer, from, by, modifiers);
    Release(designer, from + by);
}

/// Where a band's bottom edge can be grabbed: its last pixel row.
QPoint BandEdge(TfrxDesignerForm& designer, const TfrxComponent* band) {
    // QRect::bottom() is top + height - 1, so the point still lies inside the band. Halfway across
    // the page it is also clear of the short texts at the band's left.
    const QRect r = designer.ViewRect(band);
    return QPoint(r.center().x(), r.bottom());
}

// Place and size in report units, with the position counted from the owning band and not from the
// page: MemNombre has a top of 0 although its band starts at 80.
QRectF BoundsOf(const TfrxComponent* c) {
    return QRectF(c->Left(), c->Top(), c->Width(), c->Height());
}

// Images for people to look at go to a folder under the build directory, or under the temporary
// directory when the variable isn't set.
QString ScreensDir() {
    const QString dir =
        qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
    // Creates missing parents too and accepts a folder that is already there. The result isn't
    // looked at here; a folder that can't be written shows up where a test expects its save to
    // succeed.
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// UITest supplies the driver. The tests queue their answers with it before calling DesignReport,
// because that call runs the window modally and returns once it is closed. The handler works on
// the open window; it returns mrNone when it has already pressed a closing button, or else the
// result the window should close with.
class ReportDesigner : public UITest {};

// Changes one text and one band in the window, accepts, and then checks the result on a copy read
// from the saved stream, so that both the editing and the saving are covered.
TEST_F(ReportDesigner, ControlsAndKeysChangeTheDefinitionAndOkKeepsIt) {
    DesignSample sample;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            // The cast checks nothing at run time; it rests on the class name given along with
            // this handler.
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            EXPECT_EQ(sample.Report.DesignerForm(), &designer);
            EXPECT_EQ(designer.Selected(), nullptr);
            // With nothing selected there is no band that could take a new text.
            EXPECT_FALSE(designer.BtnNuevoTexto->Enabled());

            ChooseInList(designer, "MemTitulo");
            EXPECT_EQ(designer.Selected(), sample.Titulo);
            EXPECT_EQ(designer.MemTexto->LineList(), QStringList{"REPORTE DE DEPENDENCIAS"});
            EXPECT_EQ(designer.EdtIzquierda->Text(), "100");
            // The fields write to the selected object as they change, without a separate step to
            // apply them. That is why the arrow keys further down start from the 40 typed here.
            designer.MemTexto->SetLineList({"DEPENDENCIAS", "por zona"});
            designer.EdtIzquierda->SetText("40");
            // A decimal comma is understood: the copy read back at the end has a top of 6.5.
            designer.EdtArriba->SetText("6,5");
            designer.EdtAncho->SetText("no es un número"); // ignored: the width stays
            designer.EdtTamanoFuente->SetText("12");
            designer.ChkNegrita->SetChecked(true);
            designer.CmbAlineacion->Select(haCenter);

            // Arrows move by the grid (Ctrl: one unit); Shift resizes.
            Word key = VK_RIGHT;
            // With a grid of 4, Right takes the left side from 40 to 44 and Ctrl+Left takes one
            // unit off again, giving 43. Shift+Down then grows the height from 18 to 22.
            designer.SbxPagina->KeyDown(key, 0);
            key = VK_LEFT;
            designer.SbxPagina->KeyDown(key, ssCtrl);
            key = VK_DOWN;
            designer.SbxPagina->KeyDown(key, ssShift);
            EXPECT_EQ(designer.EdtIzquierda->Text(), "43");
            EXPECT_EQ(designer.EdtAlto->Text(), "22");

            // A click on the page view selects what lies there: an object, else its band.
            const QPointF centro = designer.ViewRect(sample.Nombre).center();
            QMouseEvent press(QEvent::MouseButtonPress, centro,
                              designer.ImgPagina->Widget()->mapToGlobal(centro), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(designer.ImgPagina->Widget(), &press);
            EXPECT_EQ(designer.Selected(), sample.Nombre);
            // Choosing on the page view has to move the list along, as both show the same
            // selection.
            EXPECT_EQ(designer.LbxObjetos->ItemIndex(), RowOf(designer, "MemNombre"));
            const QRect band = designer.ViewRect(sample.Datos);
            // MemNombre is 200 wide while the band spans the printable width, so a point just
            // inside the band's right corner hits the bare band.
            designer.SelectAt(band.right() - 2, band.bottom() - 2);
            EXPECT_EQ(designer.Selected(), sample.Datos);
            // The field is off for a band because its left side isn't for the user to set; the
            // height stays editable.
            EXPECT_FALSE(designer.EdtIzquierda->Enabled());
            designer.EdtAlto->SetText("30");
            // A band keeps its place; Shift+arrows change its height only.
            key = VK_UP;
            // Shift+Ctrl+Up takes one unit off the height, from 30 to 29. The plain Down after it
            // would move an object, but it must leave the band's height and its top of 80 alone.
            designer.SbxPagina->KeyDown(key, ssShift | ssCtrl);
            key = VK_DOWN;
            designer.SbxPagina->KeyDown(key, 0);
            EXPECT_EQ(designer.EdtAlto->Text(), "29");
            EXPECT_DOUBLE_EQ(sample.Datos->Top(), 80);
            // The button itself closes the window with OK, so the handler has no result of its own
            // to give.
            designer.BtnAceptar->Click();
            return mrNone;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(sample.Report.DesignReport());
    // The report knows its designer only while the window is open; inside the handler the same
    // call gave the form.
    EXPECT_EQ(sample.Report.DesignerForm(), nullptr);

    // What a saved stream carries, read back into another report.
    TfrxReport copy;
    const QByteArray bytes = sample.Saved();
    // QBuffer wants a pointer to non-const bytes even for reading. Opened read-only it leaves them
    // unchanged, and the array must live as long as the buffer does.
    QBuffer in(const_cast<QByteArray*>(&bytes));
    in.open(QIODevice::ReadOnly);
    copy.LoadFromStream(in);
    auto* titulo = qobject_cast<TfrxMemoView*>(copy.FindObject("MemTitulo"));
    // Ends the test here if the text is missing, since the lines below use the pointer.
    ASSERT_NE(titulo, nullptr);
    // The lines typed in the memo field are held as one text joined by line feeds.
    EXPECT_EQ(titulo->Text(), "DEPENDENCIAS\npor zona");
    EXPECT_DOUBLE_EQ(titulo->Left(), 43);
    EXPECT_DOUBLE_EQ(titulo->Top(), 6.5);
    // Still the original 400: the words typed into the width field weren't a number and changed
    // nothing.
    EXPECT_DOUBLE_EQ(titulo->Width(), 400);
    EXPECT_DOUBLE_EQ(titulo->Height(), 22);
    EXPECT_DOUBLE_EQ(titulo->FontSize(), 12);
    EXPECT_TRUE(titulo->FontStyle() & fsBold);
    EXPECT_EQ(titulo->HAlign(), haCenter);
    EXPECT_DOUBLE_EQ(copy.FindObject("MasterData1")->Height(), 29);
    // The report still runs on its live data.
    ASSERT_TRUE(sample.Report.PrepareReport());
    EXPECT_EQ(sample.Report.FindDataSet("Dependencias"), &sample.Data.MasterRep);
}

// Deletes, adds and resizes, looks at a preview in between and then cancels. Comparing the saved
// bytes from before and after shows that nothing of it is left behind.
TEST_F(ReportDesigner, CancelGivesBackTheVeryDefinitionAfterEditsAndAPreview) {
    DesignSample sample;
    const QByteArray before = sample.Saved();
    // Two windows are answered here. The preview opens from inside the designer's handler, at the
    // click on BtnVistaPrevia, so the second handler runs to its end before the first goes on to
    // BtnCancelar.
    driver
        .AnswerModal(
            [&](TCustomForm& form) {
                auto& designer = static_cast<TfrxDesignerForm&>(form);
                ChooseInList(designer, "MemNombre");
                designer.EdtIzquierda->SetText("250");
                designer.BtnEliminar->Click();
                EXPECT_EQ(sample.Report.FindObject("MemNombre"), nullptr);
                ChooseInList(designer, "Header1");
                // With the header chosen the new text goes onto that band and becomes the
                // selection, so the next line sets its text without choosing it first.
                designer.BtnNuevoTexto->Click();
                designer.MemTexto->SetLineList({"Agregado en el diseño"});
                ChooseInList(designer, "ReportTitle1");
                designer.EdtAlto->SetText("90");
                designer.BtnVistaPrevia->Click();
                designer.BtnCancelar->Click();
                return mrNone;
            },
            "TfrxDesignerForm")
        .AnswerModal(
            [&](TCustomForm& form) {
                // The preview shows the definition as it stands in the designer.
                auto& preview = static_cast<TfrxPreviewForm&>(form);
                EXPECT_EQ(preview.PageCount(), 1);
                bool shown = false;
                // The text is searched among the prepared objects, the engine's output, which
                // shows that the preview was built from the edited definition and not from the one
                // the designer opened with.
                for (const TfrxPreparedObject& o : preview.Report()->PreparedPages().Page(0).Objects)
                    shown = shown || o.Text == "Agregado en el diseño";
                EXPECT_TRUE(shown);
                return mrCancel;
            },
            "TfrxPreviewForm");
    EXPECT_FALSE(sample.Report.DesignReport());
    EXPECT_EQ(sample.Saved(), before);
    // Giving the definition back must not lose the data sets added to the report, as these aren't
    // made anew; the report has to prepare again straight away.
    EXPECT_EQ(sample.Report.FindDataSet("Dependencias"), &sample.Data.MasterRep);
    ASSERT_TRUE(sample.Report.PrepareReport());

    // Closing the window any other way is a cancel as well.
    driver.AnswerModal(
        [&](TCustomForm& form) {
            static_cast<TfrxDesignerForm&>(form).NewText();
            return mrCancel;
        },
        "TfrxDesignerForm");
    EXPECT_FALSE(sample.Report.DesignReport());
    EXPECT_EQ(sample.Saved(), before);
}

// Covers where new texts land and how they are named, and the two-stage delete: removing an object
// selects its band, and removing that band leaves nothing selected.
TEST_F(ReportDesigner, NewTextsGoToTheSelectedBandAndDeleteRemovesObjectsThenBands) {
    DesignSample sample;
    // The owner passed in puts the memo on the band, which is how the next line reaches it: the
    // last object of the page's last band.
    new TfrxMemoView(sample.Datos); // an object named like the first new text would be
    // With "Memo1" taken, the designer has to go on to the next free number, which is why "Memo2"
    // is expected below.
    sample.Report.Pages().first()->Objects().last()->Objects().last()->SetName("Memo1");
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            ChooseInList(designer, "MemNombre"); // an object selects its band for new texts
            TfrxMemoView* added = designer.NewText();
            // The ASSERT macros return without a value and so can't be used in a handler that
            // returns a result. The failure is recorded by hand, and the window is cancelled
            // before the null pointer is used.
            if (!added) {
                ADD_FAILURE() << "no text added";
                return mrCancel;
            }
            EXPECT_EQ(added->Name(), "Memo2");
            EXPECT_EQ(added->Owner(), sample.Datos);
            EXPECT_EQ(designer.Selected(), added);
            EXPECT_GE(RowOf(designer, "Memo2"), 0);
            designer.EdtIzquierda->SetText("300");
            // A definition the engine refuses is told in a message; the window stays.
            designer.MemTexto->SetLineList({"[(]"});
            // The expression can't be read, so a message appears in place of the preview. It is
            // dismissed by the AnswerMessage queued after this handler, before the window opens.
            designer.BtnVistaPrevia->Click();
            EXPECT_EQ(driver.Messages().size(), 1);
            // A valid text again, as the report is prepared after the window closes and would be
            // refused with the broken expression.
            designer.MemTexto->SetLineList({"Texto"});

            ChooseInList(designer, "MemCabecera");
            Word key = VK_DELETE;
            designer.SbxPagina->KeyDown(key, 0);
            EXPECT_EQ(RowOf(designer, "MemCabecera"), -1);
            // The band of the deleted object takes over the selection, so a second delete without
            // choosing anything would remove the band.
            EXPECT_EQ(designer.Selected(), sample.Report.FindObject("Header1"));
            EXPECT_TRUE(designer.BtnEliminar->Enabled());
            designer.BtnEliminar->Click(); // the band goes, nothing is selected
            EXPECT_EQ(sample.Report.FindObject("Header1"), nullptr);
            EXPECT_EQ(RowOf(designer, "Header1"), -1);
            EXPECT_EQ(designer.Selected(), nullptr);
            // Closing with mrOk, without pressing the button, keeps the changes too.
            return mrOk;
        },
        "TfrxDesignerForm");
    driver.AnswerMessage();
    EXPECT_TRUE(sample.Report.DesignReport());
    EXPECT_EQ(sample.Report.FindObject("MemCabecera"), nullptr);
    auto* added = qobject_cast<TfrxMemoView*>(sample.Report.FindObject("Memo2"));
    ASSERT_NE(added, nullptr);
    EXPECT_DOUBLE_EQ(added->Left(), 300);
    ASSERT_TRUE(sample.Report.PrepareReport());
    QStringList texts;
    for (const TfrxPreparedObject& o : sample.Report.PreparedPages().Page(0).Objects)
        texts.append(o.Text);
    EXPECT_TRUE(texts.contains("Texto"));
    // "Dependencia" was the text on the deleted header. The list looks for whole entries, so
    // longer texts containing the word wouldn't count.
    EXPECT_FALSE(texts.contains("Dependencia"));
}

TEST_F(ReportDesigner, TheViewHighlightsTheSelectionAndIsSavedForPeopleToLookAt) {
    DesignSample sample;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            // Tells whether an object is drawn as selected by looking one pixel left of its
            // rectangle, at half its height, where the selection frame runs. It asks for a strong
            // blue with little red instead of one exact colour.
            auto highlighted = [&](const TfrxComponent* c) {
                const QRect r = designer.ViewRect(c);
                const QColor edge = designer.PageImage().pixelColor(r.left() - 1, r.center().y());
                return edge.blue() > 180 && edge.red() < 60;
            };
            designer.Select(sample.Titulo);
            EXPECT_TRUE(highlighted(sample.Titulo));
            EXPECT_FALSE(highlighted(sample.Nombre));
            designer.Select(sample.Nombre);
            EXPECT_FALSE(highlighted(sample.Titulo));
            EXPECT_TRUE(highlighted(sample.Nombre));
            // The page image shows on the form: the grabbed window holds the view's pixels.
            EXPECT_EQ(designer.ImgPagina->Picture()->Bitmap()->Image(), designer.PageImage());
            const QString file = ScreensDir() + "/report-designer.png";
            EXPECT_TRUE(designer.Widget()->grab().save(file)) << file.toStdString();
            EXPECT_TRUE(designer.PageImage().save(ScreensDir() + "/report-designer-page.png"));
            return mrCancel;
        },
        "TfrxDesignerForm");
    EXPECT_FALSE(sample.Report.DesignReport());
}

// A report without pages must open, ignore a click and a request for a new text, and close with OK
// without gaining a page on the way.
TEST_F(ReportDesigner, AReportWithoutPagesOpensEmpty) {
    TfrxReport report;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            EXPECT_EQ(designer.Page(), nullptr);
            EXPECT_EQ(designer.LbxObjetos->Count(), 0);
            designer.SelectAt(10, 10);
            EXPECT_EQ(designer.NewText(), nullptr);
            EXPECT_FALSE(designer.BtnNuevoTexto->Enabled());
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(report.DesignReport());
    EXPECT_TRUE(report.Pages().isEmpty());
}

// Follows one text and one band through a series of drags. The steps build on each other: each
// expected rectangle starts from the one before, so changing one distance changes the numbers
// after it.
TEST_F(ReportDesigner, MouseDragsMoveAndResizeOnTheGridWithTheFieldsFollowing) {
    DesignSample sample;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            // Moves the pointer with no button down and reads the cursor the designer chose for
            // that spot.
            auto cursorAt = [&](QPoint at) {
                Mouse(designer, QEvent::MouseMove, at, Qt::NoButton);
                return designer.ImgPagina->Cursor();
            };
            // Before anything is selected only band edges answer.
            const QRect titulo = designer.ViewRect(sample.Titulo);
            // Hovering over a text that isn't selected offers no move, whereas a band's edge can
            // be grabbed without selecting the band first.
            EXPECT_EQ(cursorAt(titulo.center()), crDefault);
            EXPECT_EQ(cursorAt(BandEdge(designer, sample.Datos)), crSizeNS);

            // A click selects without changing anything, even with a wobble.
            Press(designer, titulo.center());
            // Two pixels across and one up count as an unsteady click: the text is selected but
            // keeps its place at 100, 4.
            DragOn(designer, titulo.center(), QPoint(2, -1));
            Release(designer, titulo.center() + QPoint(2, -1));
            EXPECT_EQ(designer.Selected(), sample.Titulo);
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(100, 4, 400, 18));

            // The selected text offers a move in its middle, diagonal sizing at its corners and
            // straight sizing along its sides. The second corner entry lies 2 pixels outside, so
            // the grips reach a little beyond the rectangle. The last entry is a text that isn't
            // selected and keeps the normal cursor.
            const struct {
                QPoint At;
                TCursor Shape;
            } shapes[] = {{titulo.center(), crSizeAll},
                          {titulo.topLeft(), crSizeNWSE},
                          {titulo.bottomRight() + QPoint(2, 2), crSizeNWSE},
                          {titulo.topRight(), crSizeNESW},
                          {titulo.bottomLeft(), crSizeNESW},
                          {QPoint(titulo.right(), titulo.center().y()), crSizeWE},
                          {QPoint(titulo.center().x(), titulo.top()), crSizeNS},
                          {designer.ViewRect(sample.Nombre).center(), crDefault}};
            for (const auto& s : shapes)
                EXPECT_EQ(cursorAt(s.At), s.Shape) << s.At.x() << "," << s.At.y();

            // Moved by 37, 9 lands on the grid at 136, 12; the fields show it while dragging.
            Press(designer, titulo.center());
            // The new position is snapped, not the distance: 100 + 37 = 137 goes to 136 and 4 + 9
            // = 13 goes to 12, the nearest multiples of 4.
            DragOn(designer, titulo.center(), QPoint(37, 9));
            EXPECT_EQ(designer.EdtIzquierda->Text(), "136");
            EXPECT_EQ(designer.EdtArriba->Text(), "12");
            // The text moved by 36 and 8 units and its picture by as many pixels, so one report
            // unit is one pixel in the view.
            EXPECT_EQ(designer.ViewRect(sample.Titulo).topLeft(), titulo.topLeft() + QPoint(36, 8));
            EXPECT_TRUE(designer.Widget()->grab().save(ScreensDir() + "/report-designer-drag.png"));
            Release(designer, titulo.center() + QPoint(37, 9));
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(136, 12, 400, 18));

            // Ctrl leaves the grid: exactly 3 units left.
            Drag(designer, designer.ViewRect(sample.Titulo).center(), QPoint(-3, 0), Qt::ControlModifier);
            // 136 - 3 = 133, which isn't on the grid. The next two drags start from this odd
            // position on purpose of showing which side snaps.
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(133, 12, 400, 18));

            // The bottom-right corner pulls width and height; the far edges snap to the grid.
            Drag(designer, designer.ViewRect(sample.Titulo).bottomRight(), QPoint(-103, 5));
            // The right edge goes from 533 to 430 and snaps to 432, which leaves a width of 432 -
            // 133 = 299. The bottom goes from 30 to 35 and snaps to 36, for a height of 24. The
            // left side stays at 133, off the grid.
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(133, 12, 299, 24));
            EXPECT_EQ(designer.EdtAncho->Text(), "299");
            EXPECT_EQ(designer.EdtAlto->Text(), "24");
            // The left edge moves only the left side.
            const QRect r = designer.ViewRect(sample.Titulo);
            // 133 - 10 = 123 snaps to 124. The right edge stays at 432, so the width becomes 308,
            // and the 30 pixels downwards count for nothing on a side grip.
            Drag(designer, QPoint(r.left(), r.center().y()), QPoint(-10, 30));
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(124, 12, 308, 24));

            // A band's bottom edge sets its height; the bands below follow on the view.
            const int headerTop = designer.ViewRect(sample.Report.FindObject("Header1")).top();
            Press(designer, BandEdge(designer, sample.Report.FindObject("ReportTitle1")));
            EXPECT_EQ(designer.Selected(), sample.Report.FindObject("ReportTitle1"));
            // The press above selected the band, so its edge can be taken from the selection. The
            // point is fixed before the drag, because the edge itself moves with it.
            const QPoint edge = BandEdge(designer, designer.Selected());
            // 40 + 22 = 62 lies halfway between two grid lines and goes up to 64, so the header
            // below shifts by 24 pixels and not by 22.
            DragOn(designer, edge, QPoint(0, 22));
            EXPECT_EQ(designer.EdtAlto->Text(), "64");
            Release(designer, edge + QPoint(0, 22));
            EXPECT_DOUBLE_EQ(designer.Selected()->Height(), 64);
            EXPECT_DOUBLE_EQ(designer.Selected()->Top(), 0);
            EXPECT_EQ(designer.ViewRect(sample.Report.FindObject("Header1")).top(), headerTop + 24);
            EXPECT_TRUE(designer.PageImage().save(ScreensDir() + "/report-designer-band.png"));

            // After the release, moves without the button only change the cursor.
            Mouse(designer, QEvent::MouseMove, edge + QPoint(0, 60), Qt::NoButton);
            EXPECT_DOUBLE_EQ(designer.Selected()->Height(), 64);

            // With the grid off, a drag goes exactly where the mouse goes.
            designer.ChkCuadricula->SetChecked(false);
            designer.Select(sample.Titulo);
            // From 124, 12 straight to 121, 17. No modifier is held this time; switching the grid
            // off is enough.
            Drag(designer, designer.ViewRect(sample.Titulo).center(), QPoint(-3, 5));
            EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(121, 17, 308, 24));
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(sample.Report.DesignReport());
    // The same pointer is still good after OK, which keeps the edited objects themselves.
    EXPECT_EQ(BoundsOf(sample.Titulo), QRectF(121, 17, 308, 24));
}

// Pulls far past every limit, 1000 pixels each way, to show that a text stays inside its band and
// keeps a smallest size of 4 by 4.
TEST_F(ReportDesigner, DragsThatWouldLeaveTheBandAreClamped) {
    DesignSample sample;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            // The title band is 40 high; its body is the page's printable width.
            const double width = sample.Report.Pages().first()->PrintableWidth();
            enum Grip { Body, TopLeft, BottomRight };
            // The results follow from a band 40 high and a text at 100, 4 of 400 by 18. Moved down
            // it stops at 40 - 18 = 22; grown it reaches a height of 40 - 4 = 36. Shrunk from the
            // top left, its right and bottom edges stay at 500 and 22, so the smallest size starts
            // at 496, 18.
            const struct {
                const char* Name;
                Grip From;
                QPoint By;
                QRectF Expected;
            } cases[] = {
                {"moved past the right and bottom", Body, {1000, 1000}, {width - 400, 22, 400, 18}},
                {"moved past the left and top", Body, {-1000, -1000}, {0, 0, 400, 18}},
                {"grown past the band", BottomRight, {1000, 1000}, {100, 4, width - 100, 36}},
                {"shrunk through its other corner", TopLeft, {1000, 1000}, {496, 18, 4, 4}},
                {"shrunk from the far corner", BottomRight, {-1000, -1000}, {100, 4, 4, 4}},
            };
            for (const auto& c : cases) {
                // Puts the text back before each case, so that the cases don't depend on their
                // order. It is then selected again, as only a selected object offers its corners.
                sample.Titulo->SetBounds(100, 4, 400, 18);
                designer.Select(sample.Titulo);
                const QRect r = designer.ViewRect(sample.Titulo);
                const QPoint from = c.From == Body      ? r.center()
                                    : c.From == TopLeft ? r.topLeft()
                                                        : r.bottomRight();
                Drag(designer, from, c.By);
                EXPECT_EQ(BoundsOf(sample.Titulo), c.Expected) << c.Name;
            }
            // A band's height stops at nothing.
            Drag(designer, BandEdge(designer, sample.Datos), QPoint(0, -1000));
            // A band may shrink to nothing, unlike a text, which stops at 4. The drag goes far
            // beyond that and still doesn't give a negative height.
            EXPECT_DOUBLE_EQ(sample.Datos->Height(), 0);
            return mrCancel;
        },
        "TfrxDesignerForm");
    EXPECT_FALSE(sample.Report.DesignReport());
}

TEST_F(ReportDesigner, CancelAfterMouseDragsGivesBackTheVeryStream) {
    DesignSample sample;
    const QByteArray before = sample.Saved();
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& designer = static_cast<TfrxDesignerForm&>(form);
            Drag(designer, designer.ViewRect(sample.Nombre).center(), QPoint(41, 1));
            Drag(designer, designer.ViewRect(sample.Nombre).bottomRight(), QPoint(-7, -5),
                 Qt::ControlModifier);
            Drag(designer, BandEdge(designer, sample.Datos), QPoint(0, 13));
            // Makes sure the drags changed something; otherwise the comparison after the cancel
            // would hold even if they had all missed.
            EXPECT_NE(sample.Saved(), before);
            designer.BtnCancelar->Click();
            return mrNone;
        },
        "TfrxDesignerForm");
    EXPECT_FALSE(sample.Report.DesignReport());
    EXPECT_EQ(sample.Saved(), before);
    ASSERT_TRUE(sample.Report.PrepareReport());
}

namespace {

// Calls the control's key handling directly, without Qt's events or keyboard focus. A test about
// focus or real typing must send events to the widget instead.
void Key(TControl* control, Word key, TShiftState shift = 0) {
    Word k = key;
    control->KeyDown(k, shift);
}

// Prepares the report and gathers its texts page by page, in the order the engine placed them. A
// report that can't be prepared gives an empty list, so the comparison at the caller fails.
QStringList PreparedTexts(TfrxReport& report) {
    if (!report.PrepareReport()) return {};
    QStringList texts;
    for (int i = 0; i < report.PreparedPages().Count(); ++i)
        texts += report.PreparedPages().Texts(i);
    return texts;
}

} // namespace

// Takes seven different kinds of step, keeps the saved bytes after each one, then walks the whole
// way back and forth comparing them.
TEST_F(ReportDesigner, EveryChangeIsUndoneAndRedoneStepByStep) {
    DesignSample sample;
    const QByteArray start = sample.Saved();
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& d = static_cast<TfrxDesignerForm&>(form);
            EXPECT_FALSE(d.BtnDeshacer->Enabled());
            // Entry 0 is the untouched definition and entry i the one after step i, so the seven
            // steps leave eight entries.
            QList<QByteArray> states{sample.Saved()};
            // Each step as a user takes it; the definition after it.
            const std::function<void()> steps[] = {
                [&] {
                    ChooseInList(d, "MemTitulo");
                    // Typing in one field is one step, however many keys it takes.
                    d.MemTexto->SetLineList({"D"});
                    d.MemTexto->SetLineList({"DE"});
                    d.MemTexto->SetLineList({"DEPENDENCIAS"});
                },
                [&] { Drag(d, d.ViewRect(sample.Titulo).center(), QPoint(20, 8)); },
                [&] { Key(d.SbxPagina, VK_RIGHT, ssShift); },
                [&] {
                    ChooseInList(d, "MasterData1");
                    d.CmbBanda->Select(7);
                    d.BtnNuevaBanda->Click();
                },
                [&] { d.BtnNuevoRectangulo->Click(); },
                [&] {
                    ChooseInList(d, "MemNombre");
                    d.BtnEliminar->Click();
                },
                [&] {
                    // The page has a row of its own in the list, and choosing it brings up the
                    // page's settings.
                    ChooseInList(d, "Página");
                    d.CmbOrientacion->Select(1);
                },
            };
            for (const auto& step : steps) {
                step();
                states.append(sample.Saved());
                // A step that changed nothing would leave nothing to undo and put the counting
                // below out by one, so each must differ from the one before.
                EXPECT_NE(states.last(), states[states.size() - 2]);
            }
            // Back one step at a time: button and keys alike.
            for (int i = int(states.size()) - 2; i >= 0; --i) {
                // Goes from entry 6 down to 0, with the button on odd numbers and Ctrl+Z on even
                // ones, so both ways work on the same history.
                EXPECT_TRUE(d.BtnDeshacer->Enabled());
                if (i % 2)
                    d.BtnDeshacer->Click();
                else
                    Key(d.SbxPagina, 'Z', ssCtrl);
                EXPECT_EQ(sample.Saved(), states[i]) << "undo to step " << i;
            }
            // After seven undos the history is used up; an extra entry, such as one per key typed
            // in the first step, would leave the button enabled.
            EXPECT_FALSE(d.BtnDeshacer->Enabled());
            EXPECT_EQ(sample.Saved(), start);
            for (int i = 1; i < int(states.size()); ++i) {
                // Sent to the list this time, where the undo keys went to the page view: the
                // shortcuts work from either.
                Key(d.LbxObjetos, 'Y', ssCtrl);
                EXPECT_EQ(sample.Saved(), states[i]) << "redo to step " << i;
            }
            EXPECT_FALSE(d.BtnRehacer->Enabled());
            // A change after an undo forgets what could be redone.
            d.BtnDeshacer->Click();
            // The undo just above took back the turned page. Changing a height now starts a new
            // branch, so that page turn can no longer be redone.
            ChooseInList(d, "MasterData1");
            d.EdtAlto->SetText("44");
            EXPECT_FALSE(d.BtnRehacer->Enabled());
            // The selection comes back with the definition it belongs to.
            d.BtnDeshacer->Click();
            // Looked up by name, since the undo may have put new objects in place of the old ones.
            EXPECT_EQ(d.Selected(), sample.Report.FindObject("MasterData1"));
            EXPECT_EQ(d.EdtAlto->Text(), "20");
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(sample.Report.DesignReport());
    // Kept: the state before the undone height and the page turned back; the report runs.
    EXPECT_DOUBLE_EQ(sample.Report.FindObject("MasterData1")->Height(), 20);
    // Portrait, because the page turn was undone and then forgotten. The earlier steps remain,
    // with the rectangle added and MemNombre gone.
    EXPECT_EQ(sample.Report.Pages().first()->Orientation(), poPortrait);
    EXPECT_NE(sample.Report.FindObject("Shape1"), nullptr);
    EXPECT_EQ(sample.Report.FindObject("MemNombre"), nullptr);
    EXPECT_TRUE(PreparedTexts(sample.Report).contains("DEPENDENCIAS"));
}

// Builds a grouped report from an empty page through the designer alone, except for the title's
// text, and checks it by what it prints.
TEST_F(ReportDesigner, BandsAreAddedMovedBoundAndGroupedAsTheEngineReadsThem) {
    // The rows come in zone order, which the grouping needs: a group begins where the zone changes
    // from one row to the next.
    DependenciesData data({{"N", 1, "Ventas"}, {"N", 2, "Compras"}, {"S", 3, "Planta"}}, {});
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& d = static_cast<TfrxDesignerForm&>(form);
            // Adds a band of the kind with this caption and returns it. That works because the
            // designer selects what it has just added; a selection that isn't a band would give
            // null.
            auto add = [&](const QString& kind) {
                d.CmbBanda->Select(d.CmbBanda->ItemList().indexOf(kind));
                d.BtnNuevaBanda->Click();
                return qobject_cast<TfrxBand*>(d.Selected());
            };
            // Added at the end, or after the selected band; the data band takes the first dataset.
            TfrxBand* datos = add("Datos maestros");
            TfrxBand* pie = add("Pie de página");
            ChooseInList(d, datos->Name());
            // Goes in right after the data band, and so ahead of the page footer that was added
            // earlier.
            add("Pie de grupo");
            ChooseInList(d, datos->Name());
            d.BtnNuevoTexto->Click();
            EXPECT_EQ(qobject_cast<TfrxMemoView*>(d.Selected())->DataField(), "ZONA") << "the band's first field";
            const QStringList campos = d.CmbCampo->ItemList();
            // The first field stands at index 1, not 0, so fields are looked up by their caption
            // and not by counting.
            EXPECT_EQ(campos.value(1), "Dependencias.ZONA");
            d.CmbCampo->Select(campos.indexOf("Dependencias.NOM_NIVE"));
            ChooseInList(d, datos->Name());
            TfrxBand* grupo = add("Encabezado de grupo");
            d.EdtCondicion->SetText("Dependencias.\"ZONA\"");
            d.BtnNuevoTexto->Click();
            d.MemTexto->SetLineList({"Zona [Dependencias.\"ZONA\"], página "});
            d.CmbInsertar->Select(d.CmbInsertar->ItemList().indexOf("[PAGE#]"));
            // The chosen item is added at the end of the text already there, after the trailing
            // space.
            EXPECT_EQ(d.MemTexto->LineList(), QStringList{"Zona [Dependencias.\"ZONA\"], página [PAGE#]"});
            d.EdtAncho->SetText("300");
            // The group header is below its data band: up once, by button; the title by mouse.
            ChooseInList(d, grupo->Name());
            // The header was added after the data band; one step up puts it in front, where a
            // group header belongs.
            d.BtnSubirBanda->Click();
            TfrxBand* titulo = add("Título del reporte");
            // Placed on the band directly, without the designer's controls, so it isn't one of the
            // steps under test.
            AddMemo(titulo, "MemTitulo", "DEPENDENCIAS POR ZONA");
            const QRect strip = d.ViewRect(titulo);
            const QPoint grip(strip.left() + 40, strip.top() + 6);
            // Checks that the point grips the whole band before dragging it, so a bad grip isn't
            // mistaken for a failed move.
            EXPECT_EQ(d.HitAt(grip.x(), grip.y()).Kind, TfrxDesignerForm::TDragKind::BandMove);
            // The distance is negative, as the title sits below the first band. The pointer starts
            // 6 pixels under the title's top and ends 6 + 4 = 10 pixels under the first band's
            // top.
            Drag(d, grip, QPoint(0, d.ViewRect(page->Bands().first()).top() - strip.top() + 4));
            EXPECT_EQ(page->Bands().first(), titulo);
            QStringList order;
            for (TfrxBand* b : page->Bands())
                order.append(b->ClassName());
            EXPECT_EQ(order, (QStringList{"TfrxReportTitle", "TfrxGroupHeader", "TfrxMasterData", "TfrxGroupFooter",
                                          "TfrxPageFooter"}));
            // A band goes with its objects.
            ChooseInList(d, pie->Name());
            d.BtnEliminar->Click();
            EXPECT_EQ(page->FindBand<TfrxPageFooter>(), nullptr);
            EXPECT_TRUE(d.PageImage().save(ScreensDir() + "/report-designer-bands.png"));
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(report.DesignReport());
    // Two zones give two group headings, one before Ventas and Compras and one before Planta. The
    // group footer holds no text, so it adds nothing to the list.
    EXPECT_EQ(PreparedTexts(report),
              (QStringList{"DEPENDENCIAS POR ZONA", "Zona N, página 1", "Ventas", "Compras", "Zona S, página 1", "Planta"}));
}

// Follows pictures, lines, rectangles and colours through three stages: the designer's view, the
// prepared objects and the page rendered to an image.
TEST_F(ReportDesigner, PicturesLinesRectanglesFramesAndColoursAreDrawnAndPrinted) {
    DesignSample sample;
    QTemporaryDir dir;
    // A plain fill in a colour not used elsewhere here, so one pixel from the middle is enough to
    // recognise the picture later.
    QImage stamp(12, 8, QImage::Format_RGB32);
    stamp.fill(QColor(200, 30, 30));
    ASSERT_TRUE(stamp.save(dir.filePath("sello.png")));
    // A picture by its extension but plain text inside, so it has to be refused for its content
    // and not for its name.
    QFile notAPicture(dir.filePath("notas.png"));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("no es una imagen");
    // Writes the buffered text to disk before the designer opens the file.
    notAPicture.close();
    // The queued answers must match the clicks in order: the bad file, its message, the good file,
    // then blue for the line, yellow for the rectangle and red for the title's font. A new click
    // that opens a dialog needs its answer at the same place in the chain.
    driver
        .AnswerModal(
            [&](TCustomForm& form) {
                auto& d = static_cast<TfrxDesignerForm&>(form);
                ChooseInList(d, "ReportTitle1");
                d.BtnNuevaImagen->Click();
                d.BtnCargarImagen->Click(); // refused: the picture stays empty, the user is told
                EXPECT_EQ(driver.Messages().size(), 1);
                d.BtnCargarImagen->Click();
                // The size of the stamp itself, 12 by 8, so that its colour fills the object and
                // its centre can be tested.
                d.EdtAncho->SetText("12");
                d.EdtAlto->SetText("8");
                d.BtnNuevaLinea->Click();
                d.EdtArriba->SetText("30");
                d.EdtAncho->SetText("300");
                d.EdtAnchoMarco->SetText("2");
                d.BtnColorMarco->Click();
                d.BtnNuevoRectangulo->Click();
                // The title text ends at 100 + 400 = 500, so the rectangle starts where it stops
                // and nothing covers its centre.
                d.EdtIzquierda->SetText("500");
                d.BtnColorFondo->Click();
                ChooseInList(d, "MemTitulo");
                d.CmbMarco->Select(3); // the bottom only
                d.BtnColorFuente->Click();
                EXPECT_TRUE(d.Widget()->grab().save(ScreensDir() + "/report-designer-objects.png"));
                const QImage view = d.PageImage();
                const QRect shape = d.ViewRect(sample.Report.FindObject("Shape1"));
                EXPECT_EQ(view.pixelColor(shape.center()), QColor(255, 255, 0)) << "the fill shows";
                const QRect picture = d.ViewRect(sample.Report.FindObject("Picture1"));
                EXPECT_EQ(view.pixelColor(picture.center()), QColor(200, 30, 30)) << "the picture shows";
                return mrOk;
            },
            "TfrxDesignerForm")
        .AnswerFile(dir.filePath("notas.png"))
        .AnswerMessage()
        .AnswerFile(dir.filePath("sello.png"))
        .AnswerColor(clBlue)
        .AnswerColor(clYellow)
        .AnswerColor(clRed);
    EXPECT_TRUE(sample.Report.DesignReport());
    ASSERT_TRUE(sample.Report.PrepareReport());
    const TfrxPreparedPage& page = sample.Report.PreparedPages().Page(0);
    int pictures = 0, lines = 0, shapes = 0;
    for (const TfrxPreparedObject& o : page.Objects) {
        if (o.Kind == TfrxPreparedObject::pkPicture && o.Image.size() == QSize(12, 8)) ++pictures;
        if (o.Kind == TfrxPreparedObject::pkLine && o.FrameColor == clBlue && o.FrameWidth == 2) ++lines;
        // A rectangle is prepared as a text object with a fill and a frame on all sides, so it is
        // recognised by those and not by a kind of its own.
        if (o.Kind == TfrxPreparedObject::pkText && o.Fill == clYellow && o.Frame == frAllFrames) ++shapes;
        if (o.Text == "REPORTE DE DEPENDENCIAS") {
            EXPECT_EQ(o.Frame, ftBottom);
            EXPECT_EQ(o.FontColor, clRed);
        }
    }
    ASSERT_EQ(pictures, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(shapes, 1);
    // The printed page holds the picture and the fill where the designer showed them.
    const QImage printed = TfrxPageRenderer::RenderToImage(page, 96);
    for (const TfrxPreparedObject& o : page.Objects) {
        if (o.Kind == TfrxPreparedObject::pkPicture) {
            EXPECT_EQ(printed.pixelColor(o.Rect.center().toPoint()), QColor(200, 30, 30));
        }
        if (o.Fill == clYellow) {
            EXPECT_EQ(printed.pixelColor(o.Rect.center().toPoint()), QColor(255, 255, 0));
        }
    }
}

// Works on two texts of one band at a time: drag, arrow key, alignment, a shared font size, then
// copy, paste and delete.
TEST_F(ReportDesigner, SeveralObjectsMoveAlignAndAreCopiedTogether) {
    DesignSample sample;
    TfrxMemoView* cabecera = qobject_cast<TfrxMemoView*>(sample.Report.FindObject("MemCabecera"));
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& d = static_cast<TfrxDesignerForm&>(form);
            ChooseInList(d, "Header1");
            auto* segundo = d.NewText();
            d.EdtIzquierda->SetText("300");
            d.EdtArriba->SetText("2");
            d.EdtAncho->SetText("80");
            // A click takes one, Shift+click adds the other.
            Press(d, d.ViewRect(cabecera).center());
            Release(d, d.ViewRect(cabecera).center());
            // Sent through Mouse because Press has no modifiers; without Shift this click would
            // replace the first choice.
            Mouse(d, QEvent::MouseButtonPress, d.ViewRect(segundo).center(), Qt::LeftButton, Qt::ShiftModifier);
            Mouse(d, QEvent::MouseButtonRelease, d.ViewRect(segundo).center(), Qt::NoButton, Qt::ShiftModifier);
            // The order matters: the object chosen first leads, and the alignments below follow
            // it.
            EXPECT_EQ(d.Selection(), (QList<TfrxComponent*>{cabecera, segundo}));
            EXPECT_EQ(d.LbxObjetos->SelCount(), 2);
            EXPECT_TRUE(d.BtnAlinearArriba->Enabled());
            // Dragged by one of them, both go, on the grid and at their distance.
            Drag(d, d.ViewRect(segundo).center(), QPoint(-21, 0));
            EXPECT_EQ(BoundsOf(cabecera), QRectF(0, 0, 200, 18)) << "held at the band's left edge";
            // 300 - 21 = 279 snaps to 280. The other text was already at 0 and can't go further
            // left, so the gap between them shrinks from 300 to 280. The arrow key after it then
            // moves both by 4.
            EXPECT_DOUBLE_EQ(segundo->Left(), 280);
            Key(d.SbxPagina, VK_RIGHT);
            EXPECT_DOUBLE_EQ(cabecera->Left(), 4);
            EXPECT_DOUBLE_EQ(segundo->Left(), 284);
            // Lined up with the first chosen: tops, then right edges.
            d.BtnAlinearArriba->Click();
            EXPECT_DOUBLE_EQ(segundo->Top(), cabecera->Top());
            d.BtnAlinearDerecha->Click();
            // The leading text ends at 4 + 200 = 204, so the other one, 80 wide, has to start at
            // 124.
            EXPECT_DOUBLE_EQ(segundo->Left() + segundo->Width(), cabecera->Left() + cabecera->Width());
            // Several chosen share the fields they have in common.
            d.EdtTamanoFuente->SetText("11");
            EXPECT_DOUBLE_EQ(cabecera->FontSize(), 11);
            EXPECT_DOUBLE_EQ(segundo->FontSize(), 11);
            // Copied with the keys, pasted into another band with names of their own.
            Key(d.SbxPagina, 'C', ssCtrl);
            // Choosing another band after copying must not disturb what was copied, and it decides
            // where the paste goes.
            ChooseInList(d, "MasterData1");
            Key(d.SbxPagina, 'V', ssCtrl);
            const QList<TfrxComponent*> pegados = d.Selection();
            EXPECT_EQ(pegados.size(), 2);
            for (TfrxComponent* c : pegados) {
                EXPECT_EQ(c->Owner(), sample.Datos);
                EXPECT_NE(c->Name(), cabecera->Name());
                EXPECT_NE(c->Name(), segundo->Name());
            }
            // Pasted again into the same band they step aside rather than cover the first copies.
            Key(d.LbxObjetos, 'V', ssCtrl);
            EXPECT_DOUBLE_EQ(d.Selection().first()->Left(), pegados.first()->Left() + 8);
            // The band had one text; two pastes of two make five. The delete then removes the two
            // just pasted, as a paste selects its copies, and leaves three.
            EXPECT_EQ(sample.Datos->Objects().size(), 5);
            Key(d.LbxObjetos, VK_DELETE);
            EXPECT_EQ(sample.Datos->Objects().size(), 3);
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(sample.Report.DesignReport());
    // One from the header plus one copy on the data band for each of the two master rows.
    EXPECT_EQ(PreparedTexts(sample.Report).count("Dependencia"), 3) << "the header and a copy per row";
}

TEST_F(ReportDesigner, PageSettingsAndTheKeyboardAlone) {
    DesignSample sample;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& d = static_cast<TfrxDesignerForm&>(form);
            form.Widget()->show();
            // Keyboard focus and Tab need an active window, so the form is shown and waited for
            // before any key is sent.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
            // From the list with the arrow keys: the page row first.
            d.LbxObjetos->ListWidget()->setFocus();
            // Sends real key events to the list's widget, so its own handling of arrows and Home
            // takes part, unlike with Key.
            auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
                QKeyEvent down(QEvent::KeyPress, key, modifiers);
                QCoreApplication::sendEvent(d.LbxObjetos->ListWidget(), &down);
                QKeyEvent up(QEvent::KeyRelease, key, modifiers);
                QCoreApplication::sendEvent(d.LbxObjetos->ListWidget(), &up);
            };
            press(Qt::Key_Home);
            EXPECT_EQ(d.Selected(), sample.Report.Pages().first());
            // The fields shown follow the selection: paper settings for a page, the text field for
            // a memo.
            EXPECT_TRUE(d.CmbPapel->Visible());
            EXPECT_FALSE(d.MemTexto->Visible());
            EXPECT_EQ(d.CmbPapel->ItemList().value(d.CmbPapel->ItemIndex()), "A4");
            d.CmbPapel->Select(0); // letter
            d.CmbOrientacion->Select(1);
            d.EdtMargenIzquierdo->SetText("25");
            // The new margin is refused as a whole and not cut down to what would fit: the
            // prepared page still has a right margin of 10.
            d.EdtMargenDerecho->SetText("300"); // leaves no room: not taken
            press(Qt::Key_Down); // the dataset
            EXPECT_EQ(d.SelectedDataSet(), &sample.Data.MasterRep);
            press(Qt::Key_Down); // the title band
            press(Qt::Key_Down); // its text
            EXPECT_EQ(d.Selected(), sample.Titulo);
            EXPECT_TRUE(d.MemTexto->Visible());
            press(Qt::Key_Delete);
            EXPECT_EQ(sample.Report.FindObject("MemTitulo"), nullptr);
            press(Qt::Key_Z, Qt::ControlModifier);
            // The undo may have rebuilt the objects, so the old pointer can't be relied on. The
            // new one is stored in the sample because the checks after the window closes use it
            // too.
            sample.Titulo = qobject_cast<TfrxMemoView*>(sample.Report.FindObject("MemTitulo"));
            if (!sample.Titulo) {
                ADD_FAILURE() << "undo gave no title back";
                return mrCancel;
            }
            EXPECT_EQ(d.Selected(), sample.Titulo) << "the restored object is selected again";
            // Tab leads from the list to the page view, whose arrows move the selection, and on
            // to the first property, where typed keys set it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), d.SbxPagina->Widget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // One grid step down from the original top of 4, which shows that the key reached the
            // page view.
            EXPECT_DOUBLE_EQ(sample.Titulo->Top(), 8);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), d.EdtIzquierda->Widget());
            // Selects what the field holds, so the typed digits replace it instead of being added
            // to it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "60");
            EXPECT_DOUBLE_EQ(sample.Titulo->Left(), 60);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "9");
            // A typed value is taken as it is; 9 isn't on the grid of 4 and isn't snapped.
            EXPECT_DOUBLE_EQ(sample.Titulo->Top(), 9);
            EXPECT_TRUE(d.Widget()->grab().save(ScreensDir() + "/report-designer-page-settings.png"));
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(sample.Report.DesignReport());
    ASSERT_TRUE(sample.Report.PrepareReport());
    const TfrxPreparedPage& page = sample.Report.PreparedPages().Page(0);
    // Letter paper is 215.9 by 279.4 mm; turned to landscape the two sides change places.
    EXPECT_DOUBLE_EQ(page.PaperWidth, 279.4);
    EXPECT_DOUBLE_EQ(page.PaperHeight, 215.9);
    EXPECT_EQ(page.Orientation, poLandscape);
    EXPECT_DOUBLE_EQ(page.LeftMargin, 25);
    EXPECT_DOUBLE_EQ(page.RightMargin, 10);
    // The bands follow the page: 279.4 mm less the margins of 25 and 10 leaves 244.4 mm, converted
    // to report units.
    EXPECT_DOUBLE_EQ(sample.Report.FindObject("MasterData1")->Width(), MMToUnits(279.4 - 35));
    EXPECT_TRUE(sample.Report.PreparedPages().Texts(0).contains("REPORTE DE DEPENDENCIAS"));
    EXPECT_DOUBLE_EQ(sample.Titulo->Left(), 60);
}

TEST_F(ReportDesigner, ADetailBandIsLinkedToItsMasterByTheFieldsTyped) {
    // Every employee in the detail, nothing narrowing it as the master moves.
    DependenciesData data({{"N", 1, "Ventas"}, {"S", 2, "Planta"}}, {{2, 20, "Eva"}, {1, 10, "Ana"}, {2, 21, "Sol"}});
    // Normally the master's scroll narrows the detail. It is taken away here so that the link
    // typed in the designer is the one thing that can sort employees under their dependency.
    data.Master.AfterScroll = nullptr;
    // The data's constructor moves to the first master row after setting that handler, which may
    // already have filtered the detail, so the filter is switched off as well.
    data.Detail.SetFiltered(false);
    TfrxReport report;
    report.AddDataSet(&data.MasterRep);
    report.AddDataSet(&data.DetailRep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    auto* master = AddBand<TfrxMasterData>(page, "MasterData1", 0);
    master->SetDataSet(&data.MasterRep);
    AddMemo(master, "MemDep", "[Dependencias.\"NOM_NIVE\"]");
    auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 30);
    detail->SetDataSet(&data.DetailRep);
    AddMemo(detail, "MemEmpl", "[Empleados.\"NOM_EMPL\"]");
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& d = static_cast<TfrxDesignerForm&>(form);
            ChooseInList(d, "MasterData1");
            EXPECT_FALSE(d.EdtCamposDetalle->Visible()) << "a master band links to nothing";
            ChooseInList(d, "DetailData1");
            EXPECT_TRUE(d.EdtCamposDetalle->Visible());
            EXPECT_TRUE(d.EdtCamposMaestro->Visible());
            // Typed key by key into the real widget, so the link is also set from incomplete names
            // on the way; what counts is the whole name at the end. The master's field is left as
            // it is.
            QTest::keyClicks(d.EdtCamposDetalle->Widget(), "RMT_NIVE");
            return mrOk;
        },
        "TfrxDesignerForm");
    EXPECT_TRUE(report.DesignReport());
    EXPECT_EQ(detail->DetailFields(), "RMT_NIVE");
    // Ana belongs to dependency 1 and Eva and Sol to 2, though Eva comes first in the data.
    // Without the link the employees couldn't fall under their own dependencies like this.
    EXPECT_EQ(PreparedTexts(report), (QStringList{"Ventas", "Ana", "Planta", "Eva", "Sol"}));
}
