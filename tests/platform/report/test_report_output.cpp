// Prepared pages out: PNG, PDF read back with pdftotext, DOCX that XML tools accept, printing
// through the print dialog and the preview window.

#include "ReportTestData.h"

#include "platform/report/TfrxDOCXExport.h"
#include "platform/report/TfrxDesignerForm.h"
#include "platform/report/TfrxLineView.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxPageRenderer.h"
#include "platform/report/TfrxPictureView.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxPrintDialog.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/UITestFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

/// Two pages of a framed, filled title, a logo, a rule and rows of accented text.
struct SampleReport {
    // The datasets are declared ahead of the report that keeps their addresses. Members are
    // destroyed in reverse order, so the report goes first and its dataset pointers stay valid for
    // its whole life.
    DependenciesData Data;
    TfrxReport Report;

    // Master rows 1 and 2 get twenty detail rows each: i up to 20 carries key 1, the rest key 2.
    // The accents, the ampersand and the angle brackets are there so that the exporters have to
    // encode and escape them. Forty detail rows at 22 units make 880, two master rows at 24 add 48
    // and the header 60. That is 988 of the page's 1056 units before margins and footer, so the
    // report needs a second page.
    SampleReport()
        : Data({{"N", 1, "Gerencia Técnica"}, {"N", 2, "Señalización & Ñandúes <sur>"}}, [] {
              QList<QVariantList> rows;
              for (int i = 1; i <= 40; ++i)
                  rows.append({i <= 20 ? 1 : 2, i, QStringLiteral("Empleado número %1").arg(i)});
              return rows;
          }()) {
        Report.SetName("frxPrueba");
        Report.SetReportTitle("Reporte de Prueba");
        Report.AddDataSet(&Data.MasterRep);
        Report.AddDataSet(&Data.DetailRep);
        auto* page = new TfrxReportPage(&Report);
        page->SetName("Page1");
        page->SetPaperWidth(215.9);
        page->SetPaperHeight(279.4);
        auto* header = AddBand<TfrxPageHeader>(page, "PageHeader1", 0, 60);
        // The picture is a 60 by 30 pixel image in an 80 by 40 box. The two sizes differ on
        // purpose: the rendering test looks at the box, the DOCX test at the stored image.
        auto* logo = new TfrxPictureView(header);
        logo->SetName("PicLogo");
        logo->SetBounds(0, 0, 80, 40);
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        logo->SetImage(image);
        auto* title = AddMemo(header, "MemTitulo", "SALUD OCUPACIONAL - REPORTES", 100, 0, 400);
        title->SetFont("Arial", 12, fsBold);
        title->SetHAlign(haCenter);
        title->SetVAlign(vaCenter);
        title->SetHeight(30);
        title->SetColor(clSilver);
        title->SetFrameTyp(frAllFrames);
        // The total must be known before the text of the first page is final, since that page has
        // to read "1 de 2".
        AddMemo(header, "MemPagina", "Página: [PAGE#] de [TOTALPAGES#]", 560, 0, 150);
        auto* rule = new TfrxLineView(header);
        rule->SetName("LinRegla");
        // A height of zero makes this a horizontal line. PrintableWidth is read once, here, so the
        // paper size has to be set before this point.
        rule->SetBounds(0, 50, page->PrintableWidth(), 0);
        AddBand<TfrxMasterData>(page, "MasterData1", 80, 24)->SetDataSet(&Data.MasterRep);
        // AddBand's result was used up by SetDataSet in the statement above, so the band is looked
        // up again by its type. This relies on the page having a single master band.
        AddMemo(page->FindBand<TfrxMasterData>(), "MemDep", "Dependencia: [Dependencias.\"NOM_NIVE\"]", 0, 2,
                500)
            ->SetFontStyle(fsBold);
        auto* detail = AddBand<TfrxDetailData>(page, "DetailData1", 120, 22);
        detail->SetDataSet(&Data.DetailRep);
        AddMemo(detail, "MemCodigo", "[Empleados.\"COD_EMPL\"]", 0, 0, 80)->SetHAlign(haRight);
        AddMemo(detail, "MemNombre", "[Empleados.\"NOM_EMPL\"]", 100, 0, 300);
        AddMemo(AddBand<TfrxPageFooter>(page, "PageFooter1", 300), "MemPie", "Usuario: ADMIN");
    }
};

// Reads one entry of a zip archive into memory. An archive that does not open and an entry that is
// missing both give an empty array, so callers check the content and not a status.
QByteArray ZipEntry(const QString& file, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(archive, name, 0)) {
            // The size reported by zip_stat is the uncompressed one, so the buffer can take the
            // whole entry in a single read.
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    // Discarding closes the archive and frees it without trying to write anything back.
    zip_discard(archive);
    return data;
}

// Returns the exit code of xmllint, which is 0 for a well-formed file. Without the tool the result
// is -1, so a comparison with 0 fails on such a machine instead of passing unchecked.
int XmlLint(const QString& file) {
    const QString tool = QStandardPaths::findExecutable("xmllint");
    if (tool.isEmpty()) return -1;
    QProcess p;
    p.start(tool, {"--noout", file});
    p.waitForFinished(30000);
    return p.exitCode();
}

} // namespace

TEST(ReportOutput, APreparedPageRendersToAPicture) {
    SampleReport sample;
    ASSERT_TRUE(sample.Report.PrepareReport());
    ASSERT_EQ(sample.Report.PreparedPages().Count(), 2);
    // No resolution is given, so the default applies. The expected size shows it to be 96 dpi:
    // 215.9 mm is 8.5 inches, times 96 is 816, and 279.4 mm is 11 inches, times 96 is 1056.
    const QImage image = TfrxPageRenderer::RenderToImage(sample.Report.PreparedPages().Page(0));
    EXPECT_EQ(image.size(), QSize(816, 1056)); // letter at 96 dpi
    // The title's silver fill, the logo's blue and plain paper where nothing is drawn.
    const int left = int(MMToUnits(10));
    // The points are offset from the left margin, 10 mm or 37 whole pixels. The first, (67, 47),
    // falls inside the logo. The second lies 5 pixels into the title and 3 below its top, clear of
    // both the frame and the centred text. The third is in the margin.
    EXPECT_EQ(QColor(image.pixel(left + 30, left + 10)), QColor(30, 90, 160));
    EXPECT_EQ(QColor(image.pixel(left + 105, left + 3)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::white));
    const QString screens = QString::fromLocal8Bit(qgetenv("TESMAR_BINARY_DIR")) + "/screens";
    // QImage::save does not create folders, so the folder is made first. The picture is kept for
    // people to look at; the test itself only checks that it could be written.
    QDir().mkpath(screens);
    EXPECT_TRUE(TfrxPageRenderer::RenderToImage(sample.Report.PreparedPages().Page(0), 96)
                    .save(screens + "/report-page.png"));
}

TEST(ReportOutput, PdfKeepsTheTextsReadable) {
    SampleReport sample;
    QTemporaryDir dir;
    TfrxPDFExport pdf;
    pdf.SetFileName(dir.filePath("reporte.pdf"));
    sample.Report.Export(pdf); // prepares first
    const QString text = PdfText(pdf.FileName());
    // pdftotext ends each page with a form feed, so two pages come as "one\ftwo\f". Skipping empty
    // parts drops the empty piece after the last one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    // This is an ASSERT because the lines below index pages 0 and 1.
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains("SALUD OCUPACIONAL - REPORTES"));
    EXPECT_TRUE(pages[0].contains("Página: 1 de 2"));
    EXPECT_TRUE(pages[0].contains("Dependencia: Gerencia Técnica"));
    EXPECT_TRUE(pages[0].contains("Empleado número 1"));
    EXPECT_TRUE(pages[1].contains("Página: 2 de 2"));
    // Searched in the whole text, since the page on which the second group starts is not what is
    // being tested.
    EXPECT_TRUE(text.contains("Dependencia: Señalización & Ñandúes <sur>"));
    EXPECT_TRUE(pages[1].contains("Empleado número 40"));
    EXPECT_TRUE(pages[1].contains("Usuario: ADMIN"));

    // The folder does not exist and the exporter is not expected to create it. The failure must
    // surface as the report's own exception type.
    pdf.SetFileName(dir.filePath("no/such/folder/x.pdf"));
    EXPECT_THROW(sample.Report.Export(pdf), EfrxReportError);
}

// A time of day prints as a time, midnight too; a date with a time keeps both.
TEST(ReportOutput, TimesOfDayPrintWithoutADate) {
    TClientDataSet turnos;
    turnos.FieldDefs().Add("NOM_TURN", TFieldType::ftString, 20);
    turnos.FieldDefs().Add("HOR_ENTR", TFieldType::ftTime);
    turnos.FieldDefs().Add("ACT_HORA", TFieldType::ftDateTime);
    turnos.CreateDataSet();
    turnos.AppendRecord({"Mañana", QTime(8, 30), QDateTime(QDate(2024, 5, 6), QTime(7, 15))});
    turnos.AppendRecord({"Noche", QTime(0, 0), QDateTime(QDate(2024, 5, 7), QTime(0, 0))});
    // Appending leaves the cursor on the last record, so it is moved back to the first before the
    // report uses the dataset.
    turnos.First();
    TfrxDBDataset turnosRep;
    turnosRep.SetUserName("Turnos");
    turnosRep.SetDataSet(&turnos);
    TfrxReport report;
    report.AddDataSet(&turnosRep);
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    auto* band = AddBand<TfrxMasterData>(page, "MasterData1", 20, 20);
    band->SetDataSet(&turnosRep);
    AddMemo(band, "MemTurno", "[Turnos.\"NOM_TURN\"]: entra [Turnos.\"HOR_ENTR\"]", 0, 0, 250);
    // This memo is bound straight to the field, while MemTurno reaches the same field through an
    // expression in its text. Each entry time is thus formatted by both routes and shows up twice
    // in the output.
    auto* campo = AddMemo(band, "MemHora", QString(), 260, 0, 100);
    campo->SetDataSetName("Turnos");
    campo->SetDataField("HOR_ENTR");
    AddMemo(band, "MemCambio", "cambio [Turnos.\"ACT_HORA\"]", 380, 0, 200);
    QTemporaryDir dir;
    TfrxPDFExport pdf;
    pdf.SetFileName(dir.filePath("turnos.pdf"));
    report.Export(pdf);
    const QString text = PdfText(pdf.FileName());
    // The zero date of a Delphi date-time lies in 1899, so that year in the text would mean a bare
    // time was printed together with its empty date part.
    EXPECT_FALSE(text.contains("1899")) << text.toStdString();
    for (const char* shown : {"Mañana: entra 08:30:00", "Noche: entra 00:00:00", "cambio 06/05/2024 07:15:00",
                              "cambio 07/05/2024"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_EQ(text.count("08:30:00"), 2) << text.toStdString();
    // The two hits are the "Noche" entry time in MemTurno and in MemHora. A third would mean that
    // the change date at midnight was printed with its time, whereas a date-time at midnight is
    // expected to show the date alone.
    EXPECT_EQ(text.count("00:00:00"), 2) << text.toStdString();
}

TEST(ReportOutput, DocxIsAWordPackageWithPositionedTextsAndAPngPicture) {
    SampleReport sample;
    QTemporaryDir dir;
    TfrxDOCXExport docx;
    docx.SetFileName(dir.filePath("reporte.docx"));
    sample.Report.Export(docx);

    const QByteArray types = ZipEntry(docx.FileName(), "[Content_Types].xml");
    EXPECT_TRUE(types.contains("wordprocessingml.document.main+xml"));
    const QByteArray document = ZipEntry(docx.FileName(), "word/document.xml");
    // Stops here when the main part is missing, as the searches below would then fail one by one
    // without saying why.
    ASSERT_FALSE(document.isEmpty());
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                             "word/_rels/document.xml.rels"}) {
        QFile out(dir.filePath("part.xml"));
        // The same scratch file serves all parts. Without Truncate a short part would keep the
        // tail of a longer one before it and no longer be well-formed.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(ZipEntry(docx.FileName(), part));
        // Closing flushes the data to disk before the external tool opens the file.
        out.close();
        EXPECT_EQ(XmlLint(out.fileName()), 0) << part;
    }
    const QString xml = QString::fromUtf8(document);
    EXPECT_TRUE(xml.contains("SALUD OCUPACIONAL - REPORTES"));
    EXPECT_TRUE(xml.contains("Señalización &amp; Ñandúes &lt;sur&gt;"));
    EXPECT_TRUE(xml.contains("Empleado número 40"));
    EXPECT_EQ(xml.count("<w:sectPr>"), 2);                              // one section per page
    EXPECT_TRUE(xml.contains("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>")); // letter in twips
    EXPECT_TRUE(xml.contains("<w:framePr"));
    // clSilver is 192 in each channel, which is C0 in hexadecimal.
    EXPECT_TRUE(xml.contains("w:fill=\"C0C0C0\""));
    const QByteArray png = ZipEntry(docx.FileName(), "word/media/image1.png");
    // The stored picture keeps its own 60 by 30 pixels and is not resampled to the 80 by 40 box it
    // is shown in.
    EXPECT_EQ(QImage::fromData(png).size(), QSize(60, 30));
    // Relationship targets are relative to the folder of the document part, hence no leading
    // "word/".
    EXPECT_TRUE(ZipEntry(docx.FileName(), "word/_rels/document.xml.rels").contains("media/image1.png"));
}

TEST(ReportOutput, AnEmptyPageExportsAsADocxTemplateOfItsPaperAndMargins) {
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetPaperWidth(215.9);
    page->SetPaperHeight(279.4);
    page->SetMargins(30, 25, 30, 25);
    // A page without bands still prepares into a page, which is what lets it be exported as a
    // blank template.
    ASSERT_TRUE(report.PrepareReport());
    QTemporaryDir dir;
    TfrxDOCXExport docx;
    docx.SetFileName(dir.filePath("CW_Plan01_FrmPelmar.docx"));
    report.Export(docx);
    const QString xml = QString::fromUtf8(ZipEntry(docx.FileName(), "word/document.xml"));
    EXPECT_TRUE(xml.contains("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"));
    // A twip is 1/1440 inch. 25 mm is 1417.3 twips and 30 mm is 1700.8, so the values are rounded
    // to the nearest whole twip and not cut off, which would give 1700.
    EXPECT_TRUE(xml.contains("w:top=\"1417\" w:right=\"1701\" w:bottom=\"1417\" w:left=\"1701\""));
    // The open-ended match also covers tables and tabs, since their element names start the same
    // way.
    EXPECT_FALSE(xml.contains("<w:t"));
}

class ReportWindows : public UITest {};

TEST_F(ReportWindows, PrintAsksForPagesAndCopiesAndPrintsOnlyThose) {
    SampleReport sample;
    ASSERT_TRUE(sample.Report.PrepareReport());
    QTemporaryDir dir;
    const QString file = dir.filePath("impreso.pdf");
    // Modal windows block their caller, so the answers have to be queued before the call that
    // opens them. The form class name given with the handler is what justifies the static_cast
    // inside it.
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& dialog = static_cast<TfrxPrintDialog&>(form);
            EXPECT_EQ(dialog.SelectedPages(), (QList<int>{0, 1}));
            dialog.EdtPaginas->SetText("2");
            dialog.EdtArchivo->SetText(file);
            dialog.BtnAceptar->Click();
            // The button has already closed the dialog with its own result, so the handler adds
            // none.
            return mrNone;
        },
        "TfrxPrintDialog");
    driver.AnswerMessage();
    EXPECT_TRUE(sample.Report.Print());
    EXPECT_EQ(driver.Messages(), QStringList{"Archivo guardado en " + file});
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains("Página: 2 de 2"));
    // The missing first page shows that the selection was applied. The printed page still says "de
    // 2", because the total is that of the prepared report and not of the pages sent out.
    EXPECT_FALSE(text.contains("Página: 1 de 2"));

    driver.AnswerModal(mrCancel, "TfrxPrintDialog");
    EXPECT_FALSE(sample.Report.Print());

    // Built directly for five pages and never shown, to test only how the page text is parsed.
    TfrxPrintDialog dialog(nullptr, 5);
    const struct {
        const char* pages;
        QList<int> chosen;
    } ranges[] = {{"", {0, 1, 2, 3, 4}}, {"2-3, 5", {1, 2, 4}}, {"4,4,1", {3, 0}}};
    for (const auto& r : ranges) {
        dialog.EdtPaginas->SetText(r.pages);
        EXPECT_EQ(dialog.SelectedPages(), r.chosen) << r.pages;
    }
    // In turn: below the first page, a range running backwards, past the fifth page, not a number,
    // and a range with three ends.
    for (const char* bad : {"0", "3-2", "6", "a", "1-2-3"}) {
        dialog.EdtPaginas->SetText(bad);
        EXPECT_THROW(dialog.SelectedPages(), EfrxReportError) << bad;
    }
}

TEST_F(ReportWindows, ThePreviewPagesThroughTheReportAndExportsWhatItShows) {
    SampleReport sample;
    ASSERT_TRUE(sample.Report.PrepareReport());
    QTemporaryDir dir;
    int previewed = 0;
    // The event comes when the form exists but before it is shown, so the caption and border icons
    // set here are already in place when the modal handler below checks them.
    sample.Report.OnPreview = [&](TComponent* sender) {
        ++previewed;
        auto* form = static_cast<TfrxReport*>(sender)->PreviewForm();
        // ASSERT needs a function returning void, which this lambda is. It leaves only the lambda,
        // not the test.
        ASSERT_NE(form, nullptr);
        form->SetBorderIcons(biSystemMenu);
        form->SetCaption("Tesmar - Ubicación");
    };
    // The answers are queued in the order the windows appear: the preview, then a file name and a
    // message for the PDF, then the same pair for the DOCX. The save dialogs open while the
    // preview's own handler is still running.
    driver
        .AnswerModal(
            [&](TCustomForm& form) {
                auto& preview = static_cast<TfrxPreviewForm&>(form);
                EXPECT_EQ(preview.Caption(), "Tesmar - Ubicación");
                EXPECT_EQ(preview.BorderIcons(), int(biSystemMenu));
                EXPECT_EQ(preview.LblPagina->Caption(), "Página 1 de 2");
                EXPECT_FALSE(preview.BtnAnterior->Enabled());
                // Copied now, because zooming replaces the picture.
                const QSize first = preview.ImgPagina->Picture()->Bitmap()->Image().size();
                preview.BtnSiguiente->Click();
                EXPECT_EQ(preview.LblPagina->Caption(), "Página 2 de 2");
                EXPECT_FALSE(preview.BtnSiguiente->Enabled());
                preview.BtnAcercar->Click();
                EXPECT_GT(preview.ImgPagina->Picture()->Bitmap()->Image().width(), first.width());
                preview.BtnPDF->Click();
                preview.BtnDOCX->Click();
                preview.BtnCerrar->Click();
                return mrNone;
            },
            "TfrxPreviewForm")
        .AnswerFile(dir.filePath("vista.pdf"))
        .AnswerMessage()
        .AnswerFile(dir.filePath("vista.docx"))
        .AnswerMessage();
    sample.Report.ShowPreparedReport();
    EXPECT_EQ(previewed, 1);
    // The report no longer points to the form once the preview is closed.
    EXPECT_EQ(sample.Report.PreviewForm(), nullptr);
    EXPECT_TRUE(PdfText(dir.filePath("vista.pdf")).contains("Empleado número 40"));
    EXPECT_TRUE(ZipEntry(dir.filePath("vista.docx"), "word/document.xml").contains("Empleado número 40"));
    const auto& met = driver.Met();
    ASSERT_GE(met.size(), 2);
    EXPECT_EQ(met[1].Kind, TDialogKind::SaveFile);
    // The suggested file name is the report title plus the extension of the chosen format.
    EXPECT_EQ(met[1].Text, "Reporte de Prueba.pdf");
    EXPECT_EQ(driver.Messages(), (QStringList{"Archivo guardado en " + dir.filePath("vista.pdf"),
                                              "Archivo guardado en " + dir.filePath("vista.docx")}));
}

TEST_F(ReportWindows, ThePreviewOpensWithAWholePageWidthInView) {
    // The location report's page: wider than the window the preview used to open.
    SampleReport sample;
    sample.Report.Pages().first()->SetPaperWidth(260);
    ASSERT_TRUE(sample.Report.PrepareReport());
    // 260 mm is about 982.7 units, rounded to 983 pixels. Full size is therefore expected only on
    // a screen wider than 1043, which leaves 60 pixels for what surrounds the page.
    const int pageWidth = int(sample.Report.PreparedPages().Page(0).WidthUnits() + 0.5);
    EnsureGuiApplication();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& preview = static_cast<TfrxPreviewForm&>(form);
            QScrollArea* area = preview.SbxPagina->ScrollArea();
            // Reads the picture afresh on each call, as every zoom step installs a new one.
            const auto shown = [&] { return preview.ImgPagina->Picture()->Bitmap()->Image().width(); };
            const auto expectWholeWidth = [&](const char* when) {
                // The scroll bars follow the page once the window has handled its events.
                QCoreApplication::processEvents();
                EXPECT_LE(shown(), area->viewport()->width()) << when;
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << when;
            };
            EXPECT_TRUE(screen.contains(preview.Widget()->geometry())) << "beyond the screen";
            expectWholeWidth("on opening");
            // A screen wide enough shows the page at its real size; a narrower one, as wide as it fits.
            if (screen.width() > pageWidth + 60)
                EXPECT_EQ(shown(), pageWidth);
            else
                EXPECT_GE(shown(), area->viewport()->width() - 4);
            const QString screens = qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + "/screens";
            QDir().mkpath(screens);
            preview.Widget()->grab().save(screens + "/report-preview.png");

            // Real mouse events are used here, so the buttons must be visible and reachable in the
            // window, which calling Click() would not show.
            QTest::mouseClick(preview.BtnAcercar->Widget(), Qt::LeftButton);
            QTest::mouseClick(preview.BtnAcercar->Widget(), Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_GT(area->horizontalScrollBar()->maximum(), 0) << "a page wider than the view scrolls";
            QTest::mouseClick(preview.BtnAncho->Widget(), Qt::LeftButton);
            expectWholeWidth("after \"Ancho de página\"");
            // The page must also fill the view, give or take 4 pixels. Otherwise a page shrunk far
            // too small would pass the check above.
            EXPECT_GE(shown(), area->viewport()->width() - 4);
            QTest::mouseClick(preview.BtnCerrar->Widget(), Qt::LeftButton);
            return mrNone;
        },
        "TfrxPreviewForm");
    sample.Report.ShowPreparedReport();
}

TEST_F(ReportWindows, EnterPrintsFromTheDialogAndEscapeLeavesPreviewPrintAndDesignerUnchanged) {
    SampleReport sample;
    ASSERT_TRUE(sample.Report.PrepareReport());
    QTemporaryDir dir;
    const QString file = dir.filePath("teclado.pdf");
    // The definition as saved before any window opens; the designer case compares against it byte
    // by byte.
    QByteArray before;
    {
        QBuffer out(&before);
        out.open(QIODevice::WriteOnly);
        sample.Report.SaveToStream(out);
    }
    // The key goes to the control the user is in; a window still open afterwards is noted.
    bool stayedOpen = false;
    // Builds the handler for one window: prepare it, press the key in the named control, note
    // whether it closed. The arguments are captured by value because the handler runs after press
    // has returned; only stayedOpen is shared with the test.
    auto press = [&](const QString& control, Qt::Key key, const std::function<void(TCustomForm&)>& before) {
        return [&stayedOpen, control, key, before](TCustomForm& form) {
            if (before) before(form);
            auto* target = qobject_cast<TControl*>(form.FindComponent(control));
            if (!target) {
                ADD_FAILURE() << "no control " << control.toStdString();
                // Cancelling closes the window even though the control was not found, so the test
                // fails instead of hanging in a modal loop.
                return int(mrCancel);
            }
            QTest::keyClick(target->Widget(), key);
            stayedOpen = form.ModalResult() == mrNone;
            // A window that ignored the key is closed with mrCancel so the loop can go on, and the
            // flag reports it afterwards.
            return stayedOpen ? int(mrCancel) : int(mrNone);
        };
    };
    struct Case {
        const char* Name;
        const char* Form;
        const char* Control;
        Qt::Key Key;
        std::function<void(TCustomForm&)> Before;
        std::function<QString()> Show;
        QString Gets;
    };
    const Case cases[] = {
        {"print, Enter in the file name", "TfrxPrintDialog", "EdtArchivo", Qt::Key_Return,
         [&](TCustomForm& f) { static_cast<TfrxPrintDialog&>(f).EdtArchivo->SetText(file); },
         [&] { return sample.Report.Print() ? QStringLiteral("impreso") : QStringLiteral("no impreso"); }, "impreso"},
        {"print, Escape", "TfrxPrintDialog", "EdtCopias", Qt::Key_Escape, nullptr,
         [&] { return sample.Report.Print() ? QStringLiteral("impreso") : QStringLiteral("no impreso"); },
         "no impreso"},
        {"preview, Escape", "TfrxPreviewForm", "BtnPDF", Qt::Key_Escape, nullptr,
         [&] {
             sample.Report.ShowPreparedReport();
             return QStringLiteral("cerrada");
         },
         "cerrada"},
        {"designer, Escape after a new text", "TfrxDesignerForm", "ChkCuadricula", Qt::Key_Escape,
         [](TCustomForm& f) { static_cast<TfrxDesignerForm&>(f).NewText(); },
         [&] {
             // NewText has already changed the report being edited, so equal bytes after Escape
             // mean that the designer took its change back.
             const bool kept = sample.Report.DesignReport();
             QByteArray after;
             QBuffer out(&after);
             out.open(QIODevice::WriteOnly);
             sample.Report.SaveToStream(out);
             return QString(kept ? "aceptado" : "cancelado") + (after == before ? ", sin cambios" : ", cambiado");
         },
         "cancelado, sin cambios"},
    };
    for (const Case& c : cases) {
        stayedOpen = false;
        driver.AnswerModal(press(QString::fromLatin1(c.Control), c.Key, c.Before), QString::fromLatin1(c.Form));
        // Of these cases only Enter prints, and printing ends with a message that needs an answer.
        if (c.Key == Qt::Key_Return) driver.AnswerMessage();
        EXPECT_EQ(c.Show(), c.Gets) << c.Name;
        EXPECT_FALSE(stayedOpen) << c.Name;
    }
    EXPECT_EQ(driver.Messages(), QStringList{"Archivo guardado en " + file});
    EXPECT_TRUE(PdfText(file).contains("Página: 1 de 2"));
}
