#include "module/outputs/UGnExcex.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "module/outputs/UZAccessExport.h"
#include "module/outputs/scExcelExport.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSaveDialog.h"

TFrmExcelex::TFrmExcelex(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmExcelex"));
    SetCaption(QStringLiteral("Tesmar HCM - Exportar Excel"));
    SetWidth(432);
    SetHeight(348);
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);

    PnlTitulo = Nuevo<TPanel>(this, this, "PnlTitulo", 0, 0, 432, 41);
    PnlTitulo->SetAlign(alTop);
    PnlTitulo->SetCaption(QString());
    PnlTitulo->SetColor(clWhite);
    LblTitulo = Nuevo<TLabel>(this, PnlTitulo, "LblTitulo", 8, 4, 200, 16);
    LblTitulo->SetCaption(QStringLiteral("Exportar"));
    LblTitulo->Font()->SetStyle(fsBold);
    LblSubtitulo = Nuevo<TLabel>(this, PnlTitulo, "LblSubtitulo", 24, 21, 200, 16);
    LblSubtitulo->SetCaption(QStringLiteral("Selección de Datos"));

    PnlCampos = new TZsSelectorCampos(this, this, 205, 166);
    PnlCampos->SetTop(50);
    static_cast<TPartesSelectorCampos&>(*this) = *PnlCampos;
    LblDisponibles->SetCaption(QStringLiteral("Datos Disponibles"));
    LblSeleccionados->SetCaption(QStringLiteral("Datos Seleccionados"));

    TButtonRow fin(this, this, 248, 284, 82, 25);
    BitBtn1 = fin.Ok<TBitBtn>(QStringLiteral("BitBtn1"));
    BitBtn2 = fin.Cancel<TBitBtn>(QStringLiteral("BitBtn2"), QStringLiteral("&Cerrar"));

    scExcelExport1 = new TscExcelExport(this);
    scExcelExport1->SetName(QStringLiteral("scExcelExport1"));
    scExcelExport1->SetShowExcelAfterExport(true);
    ZAccessExport1 = new TZAccessExport(this);
    ZAccessExport1->SetName(QStringLiteral("ZAccessExport1"));
}

// Decides whether a field may be listed. The tests run from general to special: visibility, class
// and kind hold for all users, the names at the end only for types C and D.
bool TFrmExcelex::Ofrecido(const TField* field, bool pBoAccess) const {
    if (!field->Visible()) return false;
    // Memo and picture fields derive from the generic blob class and are offered; it alone is not.
    if (field->ClassName() == QLatin1String("TBlobField")) return false;
    // The Access export takes only fields of kind fkData, so calculated and lookup fields are left
    // out there, while the Excel export offers them.
    if (pBoAccess && field->FieldKind() != fkData) return false;
    // Other user types are done here and see the ACT_ fields too.
    if (FUsuario != QLatin1String("C") && FUsuario != QLatin1String("D")) return true;
    // Upper case makes the comparison independent of how the dataset spells its field names.
    const QString name = field->FieldName().toUpper();
    if (name == QLatin1String("ACT_USUA") || name == QLatin1String("ACT_HORA") ||
        name == QLatin1String("ACT_ESTA"))
        return false;
    if (name == QLatin1String("CAS_CONT")) return field->Visible();
    return true;
}

void TFrmExcelex::LlenarDisponibles(TDataSet* FDataset, bool pBoAccess) {
    PnlCampos->CargarCampos(FDataset, [&](const TField* field) { return Ofrecido(field, pBoAccess); });
}

void TFrmExcelex::PStGn_CamposExp(TDataSet* FDataset, const QString& pStTipoUsuario) {
    SetCaption(QStringLiteral("Tesmar HCM - Exportar Excel"));
    FUsuario = pStTipoUsuario;
    LlenarDisponibles(FDataset, false);
    if (ShowModal() != mrOk) return;
    scExcelExport1->SetCampos(*ZLCSele->Codigos());
    scExcelExport1->SetDataset(FDataset);
    if (!scExcelExport1->ExportDataSet()) return;
    const QString generado =
        QStringLiteral("Se ha generado el archivo Excel correctamente.\rValide por favor.");
    if (scExcelExport1->ErrorApertura().isEmpty())
        Application->MessageBox(generado, Application->Title(), MB_OK | MB_ICONINFORMATION);
    else
        Application->MessageBox(generado + QStringLiteral("\rNo fue posible abrirlo en este equipo: ") +
                                    scExcelExport1->ErrorApertura(),
                                Application->Title(), MB_OK | MB_ICONWARNING);
}

void TFrmExcelex::AccessExport(TDataSet* FDataset, const QString& pStTipoUsuario) {
    SetCaption(QStringLiteral("Tesmar HCM - Exportar MS Access"));
    FUsuario = pStTipoUsuario;
    LlenarDisponibles(FDataset, true);
    if (ShowModal() != mrOk) return;
    ZAccessExport1->SetCampos(*ZLCSele->Codigos());
    ZAccessExport1->SetDataset(FDataset);
    if (!ZAccessExport1->ExportarDataSet()) return;
    Application->MessageBox(
        QStringLiteral("Se ha generado la base de datos %1.\rEs una base de datos SQLite: se abre "
                       "con DB Browser for SQLite o con sqlite3; MS Access no la lee.")
            .arg(ZAccessExport1->SaveDialog()->FileName()),
        Application->Title(), MB_OK | MB_ICONINFORMATION);
}
