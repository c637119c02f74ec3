#pragma once
// The print dialog: printer, copies, pages ("1-3,5"; blank for all) and an optional file to
// print into as PDF. Shown modally through the UI driver.

#include "platform/report/TfrxPreparedPages.h"
#include "platform/ui/TForm.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;

class TfrxPrintDialog : public TForm {
    Q_OBJECT

public:
    TfrxPrintDialog(TComponent* AOwner, int pageCount);

    /// 0-based indexes of the pages asked for; EfrxReportError for a range it cannot read.
    QList<int> SelectedPages() const;
    int Copies() const;
    /// Prints the chosen pages; false when nothing was printed.
    bool PrintPages(const TfrxPreparedPages& pages);

    TLabel* LblImpresora;
    TComboBox* CmbImpresora;
    TLabel* LblCopias;
    TEdit* EdtCopias;
    TLabel* LblPaginas;
    TEdit* EdtPaginas;
    TLabel* LblArchivo;
    TEdit* EdtArchivo;
    TButton* BtnAceptar;
    TButton* BtnCancelar;

private:
    int FPageCount;
};
