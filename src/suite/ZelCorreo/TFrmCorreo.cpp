/*
 * Builds the mail dialog in code, fills it for a given program and query, and checks what the user
 * typed. Preparar sets the sender, subject and message; Destinatarios turns the recipient box into
 * a list, and Validar checks that list and the subject. Nothing here sends mail.
 */
#include "TFrmCorreo.h"

#include "platform/ui/TButtonRow.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"

#include <QRegularExpression>

namespace {
// Drops the caption 4 pixels below the row's top, so that it lines up with the text of the taller
// edit box beside it: row 44 puts the label at 48.
TLabel* NewLabel(TForm* form, const QString& caption, int top) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(16, top + 4, 70, 20);
    label->SetCaption(caption);
    return label;
}

} // namespace

// Collapses line breaks and runs of spaces first, so the limit counts the one-line text. The dots
// are part of the limit: with length 10, a 15-character query keeps 7 characters plus "...".
QString ResumenConsulta(const QString& commandText, int length) {
    const QString line = commandText.simplified();
    return line.size() <= length ? line : line.left(length - 3) + QStringLiteral("...");
}

TFrmCorreo::TFrmCorreo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmCorreo"));
    SetCaption(QStringLiteral("Enviar correo"));
    SetClientWidth(560);
    SetClientHeight(448);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    NewLabel(this, QStringLiteral("De:"), 14);
    LblDe = new TLabel(this);
    LblDe->SetName(QStringLiteral("LblDe"));
    LblDe->SetParent(this);
    LblDe->SetBounds(90, 18, 454, 20);

    NewLabel(this, QStringLiteral("Para:"), 44);
    EdtPara = new TEdit(this);
    EdtPara->SetName(QStringLiteral("EdtPara"));
    EdtPara->SetParent(this);
    EdtPara->SetBounds(90, 44, 454, 26);
    EdtPara->SetHint(QStringLiteral("Varias direcciones se separan con punto y coma"));

    NewLabel(this, QStringLiteral("Asunto:"), 78);
    EdtAsunto = new TEdit(this);
    EdtAsunto->SetName(QStringLiteral("EdtAsunto"));
    EdtAsunto->SetParent(this);
    EdtAsunto->SetBounds(90, 78, 454, 26);

    MemMensaje = new TMemo(this);
    MemMensaje->SetName(QStringLiteral("MemMensaje"));
    MemMensaje->SetParent(this);
    MemMensaje->SetBounds(16, 114, 528, 244);

    ChkAdjuntar = new TCheckBox(this);
    ChkAdjuntar->SetName(QStringLiteral("ChkAdjuntar"));
    ChkAdjuntar->SetParent(this);
    ChkAdjuntar->SetCaption(QStringLiteral("Adjuntar los datos en un archivo CSV"));
    ChkAdjuntar->SetBounds(16, 368, 400, 24);

    TButtonRow buttons(this, this, 16, 404, 100, 28);
    BtnEnviar = buttons.Ok(QStringLiteral("BtnEnviar"), QStringLiteral("&Enviar"));
    BtnProgramaCorreo = buttons.Width(170).Other(QStringLiteral("BtnProgramaCorreo"),
                                                 QStringLiteral("&Programa de correo..."), mrProgramaCorreo);
    BtnCancelar = buttons.Skip(146).Width(100).Cancel(QStringLiteral("BtnCancelar"));
}

// Replaces the subject and the whole message, but leaves the recipients and the attachment box as
// they were.
void TFrmCorreo::Preparar(const QString& program, const QString& commandText, const QString& sender) {
    LblDe->SetCaption(
        sender.isEmpty() ? QStringLiteral("(el usuario no tiene un buzón de correo configurado)") : sender);
    EdtAsunto->SetText(QStringLiteral("Datos del programa ") + program);
    QStringList lines;
    lines << QStringLiteral("Programa: ") + program;
    // A blank command adds no query line, so the message then has just the program line and the
    // empty one.
    if (!commandText.trimmed().isEmpty())
        lines << QStringLiteral("Consulta: ") + ResumenConsulta(commandText);
    lines << QString();
    MemMensaje->Lines()->Assign(lines);
}

// Accepts commas as well as the semicolons the hint mentions, and drops blank pieces: "uno; dos,,"
// gives "uno" and "dos".
QStringList TFrmCorreo::Destinatarios() const {
    QStringList result;
    for (const QString& part : EdtPara->Text().split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!part.trimmed().isEmpty()) result << part.trimmed();
    return result;
}

// Returns the message for the first problem found, or an empty string when the fields pass.
QString TFrmCorreo::Validar() const {
    // Wants one @ with a dot somewhere after it, and no spaces, quotes or angle brackets, so a
    // name followed by an address in brackets is refused. Being static, the pattern is built once.
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>\"]+@[^@\\s<>\"]+\\.[^@\\s<>\"]+$"));
    const QStringList to = Destinatarios();
    if (to.isEmpty()) return QStringLiteral("Escriba la dirección de correo del destinatario.");
    for (const QString& one : to)
        if (!address.match(one).hasMatch())
            return QStringLiteral("La dirección \"%1\" no es válida.").arg(one);
    if (EdtAsunto->Text().trimmed().isEmpty()) return QStringLiteral("Escriba el asunto del correo.");
    return QString();
}
