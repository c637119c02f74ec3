#pragma once
// The e-mail about the data on screen: recipients, subject, text and whether the data go along
// as a CSV file; sent through the suite's mail server or handed to the desktop's mail program.

#include "platform/ui/TForm.h"

class TLabel;
class TEdit;
class TMemo;
class TCheckBox;
class TButton;

/// The modal result of "Programa de correo".
constexpr int mrProgramaCorreo = mrYes;

class TFrmCorreo : public TForm {
    Q_OBJECT

public:
    explicit TFrmCorreo(TComponent* AOwner = nullptr);

    /// Prefills the message for `program` and the query `commandText`; `sender` is shown as the
    /// sender ("" when the user has no mailbox).
    void Preparar(const QString& program, const QString& commandText, const QString& sender);
    /// The recipients typed, split at ';' and ',' and trimmed.
    QStringList Destinatarios() const;
    /// What the user must still correct; "" when the message can go.
    QString Validar() const;

    TLabel* LblDe;
    TEdit* EdtPara;
    TEdit* EdtAsunto;
    TMemo* MemMensaje;
    TCheckBox* ChkAdjuntar;
    TButton* BtnEnviar;
    TButton* BtnProgramaCorreo;
    TButton* BtnCancelar;
};

/// The command text on one line, cut to `length` characters ("..." marks the cut).
QString ResumenConsulta(const QString& commandText, int length = 160);
