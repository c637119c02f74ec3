#pragma once
// TZsSelectorCampos: the two-list column chooser of the user-report and Word-merge builders and of
// the exports.
// "Campos Disponibles" offers the fields of a dataset, "Campos Seleccionados" holds the chosen ones
// in the order chosen; ">" / ">>" move the selected (or all) entries across, "<" / "<<" move them
// back, and a double click moves one. Its parts are owned by the form that owns the chooser, so
// the form finds and translates them by name as it always has.

#include "platform/ui/TPanel.h"

#include <functional>

class TDataSet;
class TField;
class TLabel;
class TSpeedButton;
class TZsListCodigo;

/// The chooser's parts by name, for the chooser and for the forms that show one.
struct TPartesSelectorCampos {
    TLabel* LblDisponibles = nullptr;
    TLabel* LblSeleccionados = nullptr;
    TZsListCodigo* ZLCDisp = nullptr;
    TZsListCodigo* ZLCSele = nullptr;
    TSpeedButton* SpdBttnAsociaUno = nullptr;
    TSpeedButton* SpdBttnAsociaTodo = nullptr;
    TSpeedButton* SpdBttnDisponerUno = nullptr;
    TSpeedButton* SpdBttnDisponerTodo = nullptr;
};

class TZsSelectorCampos : public TPanel, public TPartesSelectorCampos {
    Q_OBJECT

public:
    static constexpr int kAnchoLista = 210;

    /// The lists are `anchoLista` wide and `alto` high below their captions; the buttons sit
    /// centred between them.
    explicit TZsSelectorCampos(TComponent* AOwner, TWinControl* parent, int alto, int anchoLista = kAnchoLista);

    /// Whether a field moved back is offered again; all are when unset.
    std::function<bool(const QString& codigo)> OnOfrecible;

    /// Offers the fields of `pDataset` (only the visible ones when asked) but the record's
    /// concurrency column and, unless `pBoAuditor`, the audit columns; nothing is selected.
    void CargarCampos(TDataSet* pDataset, bool pBoAuditor, bool pBoSoloVisibles);
    /// Offers the fields of `pDataset` that `ofrecido` accepts, in field order; nothing is selected.
    void CargarCampos(TDataSet* pDataset, const std::function<bool(const TField*)>& ofrecido);
    /// Moves available entry `pSmItem` to the end of the chosen ones.
    void SeleccionarCampo(int pSmItem);
    /// Moves chosen entry `pSmItem` back to the end of the available ones (or drops it when it is
    /// not to be offered again).
    void DisponerCampo(int pSmItem);
    /// Empties the chosen list.
    void LimpiarSeleccion();

private:
    void Mover(bool pBoSeleccionar, bool pBoTodos);
};
