#pragma once
// TFrmExcelex: the column chooser of the Excel and database exports. The user moves fields from
// the available list to the selected one; on Aceptar the selected fields, in their order, are
// exported with the writer of the entry point that showed the dialog.

#include "module/controls/ZsSelCampos.h"
#include "platform/ui/TForm.h"

class TBitBtn;
class TDataSet;
class TField;
class TLabel;
class TPanel;
class TZAccessExport;
class TscExcelExport;

class TFrmExcelex : public TForm, public TPartesSelectorCampos {
    Q_OBJECT

public:
    explicit TFrmExcelex(TComponent* AOwner = nullptr);

    TPanel* PnlTitulo = nullptr;
    TLabel* LblTitulo = nullptr;
    TLabel* LblSubtitulo = nullptr;
    /// The column chooser; its parts are this form's TPartesSelectorCampos.
    TZsSelectorCampos* PnlCampos = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TscExcelExport* scExcelExport1 = nullptr;
    TZAccessExport* ZAccessExport1 = nullptr;

    /// The user type given by the caller ("A", "C", "D" ...).
    QString FUsuario;

    /// Excel: offers the dataset's fields, shows the dialog and exports what the user chose.
    void PStGn_CamposExp(TDataSet* FDataset, const QString& pStTipoUsuario);
    /// Database file: the same with the data fields only.
    void AccessExport(TDataSet* FDataset, const QString& pStTipoUsuario);

    /// Fills the available list from the dataset's fields; the selected list starts empty.
    void LlenarDisponibles(TDataSet* FDataset, bool pBoAccess);

private:
    bool Ofrecido(const TField* field, bool pBoAccess) const;
};
