/*
 * Asks for printer, copies, pages and an optional file, then draws the chosen pages on a QPrinter.
 * The fields are kept as plain text and parsed only when Copies or SelectedPages is called, and
 * both throw on text they cannot accept. PrintPages calls them before it creates the printer, so
 * wrong input produces no output. The printer and the PDF file share one drawing loop and differ
 * only in how the QPrinter is set up.
 */
#include "platform/report/TfrxPrintDialog.h"

#include "platform/report/TfrxPageRenderer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

TfrxPrintDialog::TfrxPrintDialog(TComponent* AOwner, int pageCount) : TForm(AOwner), FPageCount(pageCount) {
    SetName(QStringLiteral("frxPrintDialog"));
    SetCaption(QStringLiteral("Imprimir"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 420, 210);
    int top = 12;
    // Puts the label on the current line without moving down; the field placed after it advances
    // top by 32. Each call must therefore come before its field.
    auto row = [&](const QString& caption, TLabel*& label) {
        label = new TLabel(this);
        label->SetParent(this);
        label->SetCaption(caption);
        label->SetBounds(12, top + 4, 120, 16);
    };
    auto edit = [&](const QString& name, const QString& text) {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetText(text);
        e->SetBounds(136, top, 268, 24);
        top += 32;
        return e;
    };
    row(QStringLiteral("Impresora:"), LblImpresora);
    CmbImpresora = new TComboBox(this);
    CmbImpresora->SetName(QStringLiteral("CmbImpresora"));
    CmbImpresora->SetParent(this);
    CmbImpresora->SetStyle(csDropDownList);
    CmbImpresora->SetBounds(136, top, 268, 24);
    CmbImpresora->SetItemList(QPrinterInfo::availablePrinterNames());
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // indexOf gives -1 when the default printer is not in the list, and the first entry is chosen
    // then.
    CmbImpresora->SetItemIndex(std::max(0, int(CmbImpresora->ItemList().indexOf(preferred))));
    top += 32;
    row(QStringLiteral("Copias:"), LblCopias);
    EdtCopias = edit(QStringLiteral("EdtCopias"), QStringLiteral("1"));
    row(QStringLiteral("Páginas:"), LblPaginas);
    EdtPaginas = edit(QStringLiteral("EdtPaginas"), QString());
    row(QStringLiteral("Imprimir a archivo:"), LblArchivo);
    EdtArchivo = edit(QStringLiteral("EdtArchivo"), QString());

    TButtonRow buttons(this, this, 236, top, 80, 26, 8);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"));
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));
}

// Surrounding blanks are accepted; an empty text, "0" or "2x" throws.
int TfrxPrintDialog::Copies() const {
    bool ok = false;
    const int copies = EdtCopias->Text().trimmed().toInt(&ok);
    if (!ok || copies < 1)
        throw EfrxReportError(QStringLiteral("Número de copias no válido: %1").arg(EdtCopias->Text()));
    return copies;
}

// Keeps the order typed and drops repeats: "3,1-2" gives 2, 0, 1 and "1-3,2" gives 0, 1, 2. An
// empty part or an open range such as "2-" fails the number conversion and throws.
QList<int> TfrxPrintDialog::SelectedPages() const {
    QList<int> pages;
    const QString text = EdtPaginas->Text().trimmed();
    if (text.isEmpty()) {
        for (int i = 0; i < FPageCount; ++i)
            pages.append(i);
        return pages;
    }
    const auto invalid = [&] { return EfrxReportError(QStringLiteral("Páginas no válidas: %1").arg(text)); };
    for (const QString& part : text.split(',')) {
        const QStringList bounds = part.split('-');
        if (bounds.size() > 2) throw invalid();
        bool ok1 = false, ok2 = false;
        const int from = bounds[0].trimmed().toInt(&ok1);
        // A single number is a range of one: the comma expression marks the missing second bound
        // as valid and yields from, so "5" runs from 5 to 5.
        const int to = bounds.size() == 2 ? bounds[1].trimmed().toInt(&ok2) : (ok2 = true, from);
        if (!ok1 || !ok2 || from < 1 || to < from || to > FPageCount) throw invalid();
        for (int p = from; p <= to; ++p)
            if (!pages.contains(p - 1)) pages.append(p - 1);
    }
    return pages;
}

// The page numbers were checked against the count given to the constructor, so pages must hold at
// least that many. The selection is empty only when that count is 0.
bool TfrxPrintDialog::PrintPages(const TfrxPreparedPages& pages) {
    const QList<int> selected = SelectedPages();
    const int copies = Copies();
    if (selected.isEmpty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    const QString file = EdtArchivo->Text().trimmed();
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        if (CmbImpresora->ItemIndex() < 0)
            throw EfrxReportError(QStringLiteral("No hay ninguna impresora instalada."));
        printer.setPrinterName(CmbImpresora->Text());
    }
    // Prepared positions start at the paper's corner, so the painter's origin must be there too;
    // otherwise the printer's margins would shift everything.
    printer.setFullPage(true);
    // PaperWidth and PaperHeight are used as they stand, as WidthUnits does, so the layout stays
    // Portrait and does not swap them.
    auto layoutOf = [](const TfrxPreparedPage& page) {
        return QPageLayout(QPageSize(QSizeF(page.PaperWidth, page.PaperHeight), QPageSize::Millimeter),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    // Must precede begin, which already opens the first sheet with this layout.
    printer.setPageLayout(layoutOf(pages.Page(selected.first())));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EfrxReportError(QStringLiteral("No fue posible imprimir en %1")
                                  .arg(file.isEmpty() ? printer.printerName() : file));
    bool first = true;
    // Copies are drawn as whole sets, 1, 2, 1, 2 for two copies of two pages, so a PDF file
    // contains them as well.
    for (int copy = 0; copy < copies; ++copy)
        for (int index : selected) {
            // begin has opened the first sheet, so newPage there would leave a blank one. For
            // later pages the layout is set before newPage, to apply to the sheet being opened.
            if (!first) {
                printer.setPageLayout(layoutOf(pages.Page(index)));
                printer.newPage();
            }
            first = false;
            TfrxPageRenderer::Draw(painter, pages.Page(index), printer.resolution() / 96.0);
        }
    // Finishes the output before the file is announced as saved.
    painter.end();
    if (!file.isEmpty()) ShowFileSaved(file);
    return true;
}
