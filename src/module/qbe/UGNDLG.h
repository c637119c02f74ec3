#pragma once
// TZQBE: the query-by-example dialog. One criterion per searchable field, an ordering, the
// additional contract and biodata filters, and the saved queries of the owner form (one INI
// file per query under the suite's "Consultas/<owner class>/"). Created by the QBE button for
// one FboGn_LlamarQBE call.

#include "module/qbe/QbeSql.h"
#include "module/qbe/TArCampos.h"
#include "platform/ui/TForm.h"

#include <array>

class TPageControl;
class TTabSheet;
class TStringGrid;
class TEdit;
class TZsCmbCodigo;
class TPanel;
class TSpeedButton;
class TListBox;
class TRadioGroup;
class TListView;
class TListItem;
class TImageList;
class TZsFecha;
class TLabel;
class TImage;
class TGroupBox;
class TCheckBox;
class TPopupMenu;
class TMenuItem;

class TZQBE : public TForm {
    Q_OBJECT

public:
    explicit TZQBE(TComponent* AOwner = nullptr);

    TPageControl* PageControl1;
    TTabSheet* TSGeneral;
    TStringGrid* StringGrid1;
    TEdit* Edit1;
    TZsCmbCodigo* ZsCmbCodigo1;
    TPanel* Panel1;
    TSpeedButton* SpdBttnAceptar;
    TSpeedButton* SpdBttnCancelar;
    TSpeedButton* SpdBtnCriterio;
    TSpeedButton* SpdBttnLimpiar;
    TSpeedButton* SpBttnAyuda;
    TPanel* Panel2;
    TListBox* ListBoxO;
    TRadioGroup* RdGrpOrden;
    TSpeedButton* SpbArriba;
    TSpeedButton* SpdBttnBorrado;
    TSpeedButton* SpbAbajo;
    TPanel* Panel3;
    TListView* LstVwConsulta;
    TSpeedButton* SpdBttnAnterior;
    TSpeedButton* SpdBttnSiguiente;
    TSpeedButton* SpdBttnBorraConsulta;
    TSpeedButton* SpdBttnNueva;
    TZsFecha* ZsFchQBE;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* LblNada;
    TPanel* Panel5;
    TImage* ImgTesmar;
    TImageList* ImageList1;
    TTabSheet* TSConsulta;
    TLabel* Label3;
    TLabel* Label4;
    TGroupBox* GBIndi;
    TCheckBox* CBIndActiA;
    TCheckBox* CBIndActiI;
    TCheckBox* CBIndActiP;
    TCheckBox* CBIndActiJ;
    TCheckBox* CBIndActiB;
    TPageControl* PCFiltros;
    TTabSheet* TSContratos;
    TCheckBox* CBAdicContr;
    TStringGrid* SGAdicContr;
    TTabSheet* TbsEmpleado;
    TCheckBox* CBAdicEmple;
    TStringGrid* SGAdicEmple;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TPopupMenu* PppMnExpresiones;
    TMenuItem* FormatoFecha1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Renombrar1;
    TMenuItem* Borrar1;

    /// The dialog's one use: shows the criteria of `campos` (and the additional filters), and on
    /// OK appends the condition text to `pStSQL`. Switches, filters and indicators come back
    /// updated, also after Cancel. True when the user closed the dialog with OK.
    bool FboGn_LlamarQBE(bool pBoBiEmple, bool pBoNmContr, bool PermiteFiltro, const QString& pStTabla,
                         bool& pBoFiltroAdicionalContr, bool& pBoFiltroAdicionalEmple,
                         const std::array<QString*, 20>& pContrato, const std::array<QString*, 8>& pEmpleado,
                         QString& pStValorIndicador, TArCamposList& nombres1, int CantCampos, bool clauswhere,
                         QString& pStSQL, bool Restringir, bool PregTodo, const QString& pStFormatoFecha);
    QString FormatoFechaQBE() const { return FStFormatoFecha; }
    /// The condition text of the criteria grid and the ordering list.
    void AsignarSQL(TArCamposList& nombres1, bool clauswhere, int CantCampos, QString& pStSQL);
    /// The folder of this owner's saved queries.
    QString CarpetaConsultas() const;
    int Consultas() const { return FConsultas; }

    void FormShow(TComponent* Sender);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void FormClose(TComponent* Sender, TCloseAction& Action);
    void StringGrid1SelectCell(TComponent* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid1Click(TComponent* Sender);
    void StringGrid1DblClick(TComponent* Sender);
    void StringGrid1MouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
    void Edit1Change(TComponent* Sender);
    void ZsCmbCodigo1Change(TComponent* Sender);
    void PruebaToken1Click(TComponent* Sender);
    void SetupFechaQBEClick(TComponent* Sender);
    void ZsFchQBEClick(TComponent* Sender);
    void SpdBtnCriterioClick(TComponent* Sender);
    void RdGrpOrdenClick(TComponent* Sender);
    void SpbArribaClick(TComponent* Sender);
    void SpbAbajoClick(TComponent* Sender);
    void SpdBttnBorradoClick(TComponent* Sender);
    void SpdBttnAceptarClick(TComponent* Sender);
    void SpdBttnCancelarClick(TComponent* Sender);
    void SpdBttnLimpiarClick(TComponent* Sender);
    void CBAdicContrClick(TComponent* Sender);
    void CBAdicEmpleClick(TComponent* Sender);
    void LstVwConsultaClick(TComponent* Sender);
    /// The caption of `Item` was edited in place to `S`: the query's file takes the new name.
    void LstVwConsultaEdited(TComponent* Sender, TListItem* Item, QString& S);
    void SpdBttnNuevaClick(TComponent* Sender);
    void SpdBttnAnteriorClick(TComponent* Sender);
    void SpdBttnBorraConsultaClick(TComponent* Sender);
    void Renombrar1Click(TComponent* Sender);
    void Borrar1Click(TComponent* Sender);
    void Image2Click(TComponent* Sender);

    void BuscarDescripcion();
    void LimpiarCriterios();
    void LimpiarFiltros();
    void SetupConsultas();
    void GuardarExpresion(const QString& pStFileName);
    void GuardarOrdenamiento(const QString& pStFileName);
    void VisualizaConsulta(const QString& pStFileName);
    bool BorraConsulta(const QString& pStFileName);
    /// The grid that has the focus, else StringGrid1.
    TStringGrid* GrillaActiva() const;

private:
    bool MostrarQBE(TArCamposList& nombres1, int CantCampos, QString& pStSQL, bool clauswhere);
    /// Opens wide enough for every column of the grids shown and their titles, as far as the
    /// screen allows.
    void AjustarAncho();
    void CargarFiltros();
    bool ExisteCodEmpl(const TArCamposList& nombres1) const;
    QString ArchivoConsulta(const QString& nombre) const;
    bool CriteriosVacios() const;
    /// The rows 1 .. `pInCantidad` of the criteria grid as the SQL composition reads them.
    QList<TQbeFila> FilasCriterios(int pInCantidad) const;
    void AgregarConsulta(const QString& caption);
    void ActivarFiltro(TCheckBox* box, TStringGrid* grid);
    void MarcarCargada(TListItem* item);
    std::array<QString*, 20> FiltrosContrato();
    std::array<QString*, 8> FiltrosEmpleado();
    bool FRenombrando = false;

public:
    QString FStFormatoFecha;
    QString FStFormatoSesion;
    QString FNameOwner;
    quint16 FConsultas = 0;
    bool FBoNmContr = false;
    bool FBoBiEmple = false;
    bool gBoPermiteFiltros = false;
    bool gBoFiltroAdicionalContr = false;
    bool gBoFiltroAdicionalEmple = false;
    QString gStValorIndicador;
    QString gStTabla;
    QString gStCodCarg, gStCodCcos, gStCodCenp, gStCodArea, gStCodGpro, gStCodTnom, gStTipCont, gStTipSala,
        gStForPago, gStCodArbo, gStIdeArbo, gStCodNiv1, gStCodNiv2, gStCodNiv3, gStCodNiv4, gStCodNiv5,
        gStCodNiv6, gStCodNiv7, gStRmtNive, gStFecCont;
    QString gStNomEmpl, gStApeEmpl, gStTipDocu, gStCodInte, gStSexEmpl, gStNaciona, gStFecNaci, gStEstCivi;
};

/// The fourteen operator fragments of the operator list and the popup menu, in their order.
extern const QStringList kFragmentosQBE;
/// The date formats offered by the "Formato Fecha" submenu.
extern const QStringList kFormatosFechaQBE;
