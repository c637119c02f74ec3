#pragma once
// The chart's definition as the user chooses it: name, grouping column, measure and chart type.

#include "TDefGrafica.h"

#include "platform/ui/TForm.h"

class TLabel;
class TEdit;
class TComboBox;
class TRadioGroup;
class TButton;

class TFrmDefGrafica : public TForm {
    Q_OBJECT

public:
    explicit TFrmDefGrafica(TComponent* AOwner = nullptr);

    /// Shows `def` (its Campos and CamposNumericos fill the column lists).
    void Cargar(const TDefGrafica& def);
    /// The definition as the controls hold it now.
    TDefGrafica Leer() const;
    /// What the user must still correct; "" when the definition is complete.
    QString Validar() const;

    TEdit* EdtNombre;
    TComboBox* CmbGrupo;
    TComboBox* CmbFuncion;
    TComboBox* CmbValor;
    TRadioGroup* RgTipo;
    TButton* BtnAceptar;
    TButton* BtnCancelar;

private:
    void FuncionChange();
    TDefGrafica FDef;
};
