#pragma once
// TZSDBQbe: the query-by-example button bound to a form's dataset. A click lists the dataset's
// searchable fields, runs the dialog and re-opens the dataset from the command text captured at
// initialisation plus the company condition plus the criteria; criteria typed for a field come
// back on the next click.

#include "module/qbe/TArCampos.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TSpeedButton.h"

#include <QPointer>
#include <array>
#include <functional>

using TSetupParametros = std::function<void()>;

/// A remembered criterion, kept under the upper-case field name between field lists.
struct TValorCampo {
    QString VAL_CAMP;
};

class TZSDBQbe : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(bool PermiteFiltro READ PermiteFiltro WRITE SetPermiteFiltro)
    Q_PROPERTY(QString FormatoFecha READ FormatoFecha WRITE SetFormatoFecha)
    Q_PROPERTY(TDataSet* Dataset READ Dataset WRITE SetDataset)
    Q_PROPERTY(bool Refrescar READ Refrescar WRITE SetRefrescar)
    Q_PROPERTY(bool Restingir READ Restingir WRITE SetRestingir)
    Q_PROPERTY(bool PregTodo READ PregTodo WRITE SetPregTodo)
    Q_PROPERTY(bool SQLUpperCase READ SQLUpperCase WRITE SetSQLUpperCase)
    Q_PROPERTY(QStringList ExcluirCampos READ ExcluirCamposList WRITE SetExcluirCamposList)

public:
    explicit TZSDBQbe(TComponent* AOwner = nullptr);
    ~TZSDBQbe() override;

    bool PermiteFiltro() const { return FPermiteFiltro; }
    void SetPermiteFiltro(bool value) { FPermiteFiltro = value; }
    QString FormatoFecha() const { return FFormatoFecha; }
    void SetFormatoFecha(const QString& value) { FFormatoFecha = value; }
    TDataSet* Dataset() const { return FDataSet; }
    void SetDataset(TDataSet* value);
    bool Refrescar() const { return FRefrescar; }
    void SetRefrescar(bool value) { FRefrescar = value; }
    bool Restingir() const { return FRestringir; }
    void SetRestingir(bool value) { FRestringir = value; }
    bool PregTodo() const { return FPregTodo; }
    void SetPregTodo(bool value) { FPregTodo = value; }
    bool SQLUpperCase() const { return FSQLUpperCase; }
    void SetSQLUpperCase(bool value) { FSQLUpperCase = value; }
    TStrings* ExcluirCampos() const { return FCamposExcluir; }
    /// Copies the lines of `value`.
    void SetExcluirCampos(const TStrings* value);
    QStringList ExcluirCamposList() const { return FCamposExcluir->ToStringList(); }
    void SetExcluirCamposList(const QStringList& value);

    TSetupParametros OnSetupParametros;

    /// Captures the dataset's command text (call once it is final); `Auditor` makes the audit
    /// columns searchable.
    void Inicializar(bool Auditor);
    /// The button's click, then the query by example.
    void Click() override;
    /// Re-opens the dataset from the captured text, the company condition and `pStConsulta`.
    void Zquery(const QString& pStConsulta);
    /// As Zquery, joining the contract and biodata tables for the additional filters.
    void ZqueryJoin(const QString& pStConsulta);

    /// Parses the command text: first table or alias, join and alias flags, SELECT-list columns.
    void AnalizarSQL();
    /// Rebuilds the searchable field list, carrying criteria over by field name.
    void CargarCampos();
    /// AgregarFiltro: appends the condition of one additional filter to `J`.
    static void AgregarFiltro(const QString& tabla, QString& J, const QString& columna, const QString& valor);

    const TArCamposList& Campos() const { return gArCampos; }
    QString MensajeError() const { return FMensajeError; }
    QString TabEmpr() const { return GStTabEmpr; }
    bool ExJoin() const { return FExJoin; }
    bool ExAlias() const { return FExAlias; }
    QString SQLOrig() const { return FSQLOrig->Text(); }

    /// Company code of the current company; empty or "0" means no company condition.
    QString FCodEmpr;

    /// The additional filters, kept between clicks (the dialog shows them again).
    std::array<QString*, 20> FiltrosContrato();
    std::array<QString*, 8> FiltrosEmpleado();
    bool FBoFiltroAdicionalContr = false;
    bool FBoFiltroAdicionalEmple = false;
    QString FStValorIndicador;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString CommandText() const;
    void SetCommandText(const QString& text);
    /// Opens the dataset; a database error carries the command text that failed.
    void AbrirConsulta();
    bool HayEmpresa() const;
    bool ExisteCampo(const QString& parte) const;

    QPointer<TDataSet> FDataSet;
    QString FMensajeError;
    bool FRefrescar = false;
    bool FRestringir = false;
    bool FPregTodo = false;
    TStringList* FSQLOrig;
    TStringList* FCampos;
    bool FAuditor = false;
    bool FSQLUpperCase = false;
    bool FExJoin = false;
    bool FExAlias = false;
    bool FInicializo = false;
    TStringList* FCamposExcluir;
    TArCamposList gArCampos;
    qint16 gSiCantCampos = 0;
    QString GStTabEmpr;
    QString FFormatoFecha;
    bool FPermiteFiltro = false;
    QString gStDriver;
    bool FBoNmContr = false;
    bool FBoBiEmple = false;
    QString FCodCarg, FCodCcos, FCodCenp, FCodArea, FCodGpro, FCodTnom, FTipCont, FTipSala, FForPago,
        FCodArbo, FIdeArbo, FCodNiv1, FCodNiv2, FCodNiv3, FCodNiv4, FCodNiv5, FCodNiv6, FCodNiv7, FRmtNive,
        FFecCont;
    QString FNomEmpl, FApeEmpl, FTipDocu, FCodInte, FSexEmpl, FNaciona, FFecNaci, FEstCivi;
    QString FStTabla;
};

/// The columns of the contract and biodata filters, in the rows' order.
extern const std::array<const char*, 20> kColumnasContrato;
extern const std::array<const char*, 8> kColumnasEmpleado;
/// True when the value of the contract or biodata filter on `columna` is refused: written as
/// typed, it would not stay one condition.
bool QbeFiltroAdicionalRechazado(const QString& columna, const QString& valor);
