#pragma once
// The record picker the lookup buttons open: the rows of a query in a grid, incremental search
// on a chosen column, search by value and a query-by-example button. Accepting copies columns of
// the chosen row into the caller's values list and into fields of a target dataset.

#include "module/location/ZPField.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TForm.h"

#include <QPointer>

class TDataSource;
class TField;
class TZsCmbCodigo;
class TZSDBQbe;
class TTesmarDBgrid;
class TDBNavigator;
class SClientDataSet;
class TLabel;
class TEdit;
class TSpeedButton;
class TBitBtn;
class TImage;
class TPanel;

class TCaptura : public TForm {
    Q_OBJECT

public:
    explicit TCaptura(TComponent* AOwner = nullptr);
    ~TCaptura() override;

    // The form resource.
    TPanel* PnlBusqueda;
    TLabel* LblCampo;
    TZsCmbCodigo* CmbCampos;
    TLabel* LblBusqueda;
    TEdit* edtBusqueda;
    TLabel* LblValor;
    TEdit* edtValor;
    TSpeedButton* SpeedButton1;
    TZSDBQbe* ZSDBQbe1;
    TDBNavigator* DBNavigator1;
    TTesmarDBgrid* DBGrid1;
    TPanel* PnlBotones;
    TImage* ImgLogo;
    TLabel* LblVersion;
    TBitBtn* BitBtnAceptar;
    TBitBtn* BitBtnCancelar;
    TBitBtn* BitBtnAyuda;
    TDataSource* Datos1;
    SClientDataSet* CdsTmp;

    TStringList FVariables;
    TStringList FValores;
    TStringList FDestino;
    QPointer<TDataSet> FDataSet;
    /// Open the list with all rows; otherwise the query-by-example dialog comes first.
    bool FBoAbrir = true;
    /// The column titles given to the last EjecutarCaptura.
    TStringList FTitulos;
    /// The lookup button being shown, whose LookUpValue the accept step fills.
    QPointer<TZPField> FBoton;

    void FormShow(TComponent* Sender);
    void BitBtnAceptarClick(TComponent* Sender);
    void Datos1DataChange(TComponent* Sender, TField* Field);
    void CdsTmpAfterOpen(TDataSet* DataSet);
    void CmbCamposClick(TComponent* Sender);
    void edtBusquedaKeyPress(TComponent* Sender, QChar& Key);
    void edtBusquedaChange(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);
    void DBGrid1DblClick(TComponent* Sender);
};

/// Created by the load call, freed by the unload call.
extern TCaptura* Captura;

/// Shows the picker over the rows of `SQL`; 1 when the user accepted, otherwise 0. On acceptance
/// `Valores` receives the columns named by `Variables` of the chosen row, and when `DataSet` is
/// being edited or inserted its fields named by `Destino` receive them too.
int EjecutarCaptura(TCustomRemoteServer* Servidor, TDataSet* DataSet, const TStrings& SQL,
                    const QString& Titulo, const TStrings& Titulos, TStrings& Valores,
                    const TStrings& Destino, const TStrings& Variables);
/// The picker with the button's own properties; opens with all rows when its Tag is 0.
int EjecutarCapturaCampo(TZPField* Campo);
/// The value of the button's LookUpField column in `Datos` (empty when LookUpField is blank);
/// false, after the parametrisation message, when the column is missing.
bool AsignarLookUpValue(TZPField* Campo, TDataSet* Datos);
