#pragma once
// The error dialog: what kind of failure it was, its message, and a detail the user can copy into
// a report to the help desk.

#include "platform/ui/TForm.h"

class TLabel;
class TMemo;
class TButton;

class TFrmMostrarError : public TForm {
    Q_OBJECT

public:
    explicit TFrmMostrarError(TComponent* AOwner = nullptr);

    /// Fills the dialog. `kind` is the caller's kind letter; `className` is empty when the caller
    /// had no exception object.
    void Mostrar(const QString& title, const QString& kind, const QString& message);
    /// The detail text the copy button puts on the clipboard.
    QString Detalle() const;

    TLabel* LblTipo;
    TLabel* LblMensaje;
    TMemo* MemDetalle;
    TButton* BtnCopiar;
    TButton* BtnAceptar;
};

/// What a kind letter means to the user: "R" resources, "D" database, "C" conversion, "X" any
/// other failure, "G" a failure without details; an unknown letter is a plain error.
QString SignificadoTipoError(const QString& kind);
