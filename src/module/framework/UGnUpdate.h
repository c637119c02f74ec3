#pragma once
// The group update dialog: lists the updatable columns of the master dataset, lets the user type
// new values, and returns either the list of assignments ("FIELD=value,...") or an UPDATE
// statement for every row the dataset's command text selects. It touches no data itself.

#include "platform/remote/ProviderTypes.h"
#include "platform/ui/TForm.h"

#include <memory>
#include <vector>

class TDataSet;
class TClientDataSet;
class TStringGrid;
class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;

/// One updatable column: name, display label, type letter ("S", "N", "D" or empty) and value.
struct TArregloCampos {
    QString CAMPO;
    QString DESCRIPCION;
    QString TIPO;
    QString VALOR;
};

/// The columns of a master form (its `Lista`), one record each, in field order.
using TListaCampos = std::vector<std::unique_ptr<TArregloCampos>>;

class TFrmGnUpdate : public TForm {
    Q_OBJECT

public:
    explicit TFrmGnUpdate(TComponent* AOwner = nullptr);

    /// Appends a record for each data field of pQuery except the company, audit, attachment and
    /// case columns. pBoUpperCase is accepted for the callers and has no effect.
    void PLsGn_GenerarEstructura(TDataSet* pQuery, TListaCampos& pLstCampos, bool pBoUpperCase);
    /// Frees every record and empties the list.
    void PLsGn_LiberarEstructura(TListaCampos& pLstCampos);

    /// Row-by-row mode: true when the user confirmed with "Si"; pArCamposCambio then holds the
    /// assignments "FIELD=value" joined with ",".
    bool FboGn_EstructurarCambios(const TListaCampos& pArCamposUpdate, QString& pArCamposCambio,
                                  bool pBoUpperCase);
    /// Statement mode: on "Si", pSQL becomes the UPDATE statement for the table of pQuery's
    /// command text, with its WHERE clause and the three audit assignments as parameters
    /// (PST_COD_USUA, PDT_ACT_HORA, PST_ACT_ESTA). False on "No", when a typed value cannot be
    /// written, or when a row could not be filled. When pValores is given, the typed values become parameters
    /// named P_<FIELD>, returned there instead of literals in the text.
    bool FboGn_EstructurarUpdate(const TListaCampos& pArCamposUpdate, const QString& pArCamposBloqueo,
                                 bool pBoUpperCase, const QString& PStUsuario, QString& pSQL,
                                 TClientDataSet* pQuery, QList<TParamValue>* pValores = nullptr);

    /// The UPDATE statement for the values now in the grid and the command text `commandText`;
    /// false when a typed value cannot be written or the text names no table (`Rechazo` says why).
    bool ConstruirUpdate(const QString& commandText, QString& pSQL, QList<TParamValue>* pValores);

    /// Why the last confirmed statement was refused; empty when it was built or the user said "No".
    const QString& Rechazo() const { return FStRechazo; }

    // The form resource.
    TPanel* PnlPregunta;
    TLabel* LblPregunta;
    TLabel* LblBuscar;
    TEdit* EdtCampos;
    TStringGrid* StrngGrdUpdate;
    TPanel* PnlBotones;
    TSpeedButton* SpeedButton1; // "Si"
    TSpeedButton* SpeedButton2; // "No"

    /// The assignments of the last confirmation.
    const QString& CamposBloqueo() const { return FCAmposBloqueo; }

    void SpeedButton1Click(TComponent* Sender);
    void SpeedButton2Click(TComponent* Sender);
    void EdtCamposChange(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void StrngGrdUpdateSelectCell(TComponent* Sender, int ACol, int ARow, bool& CanSelect);

private:
    /// Fills the grid from the list; false when a record could not be shown (it is skipped).
    bool LlenarGrilla(const TListaCampos& pLista);

    QString FCAmposBloqueo;
    QString FStRechazo;
};
