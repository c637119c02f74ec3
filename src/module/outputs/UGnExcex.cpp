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
#include "platform/ui/TSpeedButton.h"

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

    LblDisponibles = Nuevo<TLabel>(this, this, "LblDisponibles", 8, 50, 177, 16);
    LblDisponibles->SetCaption(QStringLiteral("Datos Disponibles"));
    LblSeleccionados = Nuevo<TLabel>(this, this, "LblSeleccionados", 240, 50, 177, 16);
    LblSeleccionados->SetCaption(QStringLiteral("Datos Seleccionados"));

    LstCdgDatos = Nuevo<TZsListCodigo>(this, this, "LstCdgDatos", 8, 68, 177, 205);
    LstCdgDatos->SetMultiSelect(true);
    LstCdgDatos->OnDblClick = [this](TComponent* s) { SpdBttnAsociaUnoClick(s); };
    LstCdgSeleccion = Nuevo<TZsListCodigo>(this, this, "LstCdgSeleccion", 240, 68, 177, 205);
    LstCdgSeleccion->SetMultiSelect(true);
    LstCdgSeleccion->OnDblClick = [this](TComponent* s) { SpdBttnDisponerUnoClick(s); };

    const struct {
        TSpeedButton** button;
        const char* name;
        const char* caption;
        int top;
        const char* hint;
        void (TFrmExcelex::*click)(TComponent*);
    } buttons[] = {
        {&SpdBttnAsociaUno, "SpdBttnAsociaUno", ">", 104, "Seleccionar", &TFrmExcelex::SpdBttnAsociaUnoClick},
        {&SpdBttnAsociaTodo, "SpdBttnAsociaTodo", ">>", 134, "Seleccionar todos",
         &TFrmExcelex::SpdBttnAsociaTodoClick},
        {&SpdBttnDisponerUno, "SpdBttnDisponerUno", "<", 184, "Quitar",
         &TFrmExcelex::SpdBttnDisponerUnoClick},
        {&SpdBttnDisponerTodo, "SpdBttnDisponerTodo", "<<", 214, "Quitar todos",
         &TFrmExcelex::SpdBttnDisponerTodoClick},
    };
    for (const auto& b : buttons) {
        *b.button = Nuevo<TSpeedButton>(this, this, b.name, 197, b.top, 31, 25);
        (*b.button)->SetCaption(QString::fromLatin1(b.caption));
        (*b.button)->SetHint(QString::fromUtf8(b.hint));
        const auto click = b.click;
        (*b.button)->OnClick = [this, click](TComponent* s) { (this->*click)(s); };
    }

    TButtonRow fin(this, this, 248, 284, 82, 25);
    BitBtn1 = fin.Ok<TBitBtn>(QStringLiteral("BitBtn1"));
    BitBtn2 = fin.Cancel<TBitBtn>(QStringLiteral("BitBtn2"), QStringLiteral("&Cerrar"));

    scExcelExport1 = new TscExcelExport(this);
    scExcelExport1->SetName(QStringLiteral("scExcelExport1"));
    scExcelExport1->SetShowExcelAfterExport(true);
    ZAccessExport1 = new TZAccessExport(this);
    ZAccessExport1->SetName(QStringLiteral("ZAccessExport1"));
}

bool TFrmExcelex::Ofrecido(const TField* field, bool pBoAccess) const {
    if (!field->Visible()) return false;
    // Memo and picture fields derive from the generic blob class and are offered; it alone is not.
    if (field->ClassName() == QLatin1String("TBlobField")) return false;
    if (pBoAccess && field->FieldKind() != fkData) return false;
    if (FUsuario != QLatin1String("C") && FUsuario != QLatin1String("D")) return true;
    const QString name = field->FieldName().toUpper();
    if (name == QLatin1String("ACT_USUA") || name == QLatin1String("ACT_HORA") ||
        name == QLatin1String("ACT_ESTA"))
        return false;
    if (name == QLatin1String("CAS_CONT")) return field->Visible();
    return true;
}

void TFrmExcelex::LlenarDisponibles(TDataSet* FDataset, bool pBoAccess) {
    LstCdgDatos->Clear();
    LstCdgDatos->Codigos()->Clear();
    LstCdgSeleccion->Clear();
    LstCdgSeleccion->Codigos()->Clear();
    if (!FDataset) return;
    for (TField* field : FDataset->Fields()) {
        if (!Ofrecido(field, pBoAccess)) continue;
        LstCdgDatos->Items()->Add(field->DisplayLabel());
        LstCdgDatos->Codigos()->Add(field->FieldName());
    }
}

void TFrmExcelex::PStGn_CamposExp(TDataSet* FDataset, const QString& pStTipoUsuario) {
    SetCaption(QStringLiteral("Tesmar HCM - Exportar Excel"));
    FUsuario = pStTipoUsuario;
    LlenarDisponibles(FDataset, false);
    if (ShowModal() != mrOk) return;
    scExcelExport1->SetCampos(*LstCdgSeleccion->Codigos());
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
    ZAccessExport1->SetCampos(*LstCdgSeleccion->Codigos());
    ZAccessExport1->SetDataset(FDataset);
    if (!ZAccessExport1->ExportarDataSet()) return;
    Application->MessageBox(
        QStringLiteral("Se ha generado la base de datos %1.\rEs una base de datos SQLite: se abre "
                       "con DB Browser for SQLite o con sqlite3; MS Access no la lee.")
            .arg(ZAccessExport1->SaveDialog()->FileName()),
        Application->Title(), MB_OK | MB_ICONINFORMATION);
}

void TFrmExcelex::Mover(TZsListCodigo* from, TZsListCodigo* to, bool todos) {
    // Top down; each entry moved shifts the ones after it up by one.
    const QList<int> chosen = from->Elegidos(todos);
    for (qsizetype k = 0; k < chosen.size(); ++k)
        from->MoverA(to, chosen[k] - int(k));
}

void TFrmExcelex::SpdBttnAsociaUnoClick(TComponent*) {
    Mover(LstCdgDatos, LstCdgSeleccion, false);
}

void TFrmExcelex::SpdBttnAsociaTodoClick(TComponent*) {
    Mover(LstCdgDatos, LstCdgSeleccion, true);
}

void TFrmExcelex::SpdBttnDisponerUnoClick(TComponent*) {
    Mover(LstCdgSeleccion, LstCdgDatos, false);
}

void TFrmExcelex::SpdBttnDisponerTodoClick(TComponent*) {
    Mover(LstCdgSeleccion, LstCdgDatos, true);
}
