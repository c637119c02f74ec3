#include "TFrmMostrarError.h"

#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"

#include <QClipboard>
#include <QGuiApplication>

QString SignificadoTipoError(const QString& kind) {
    // Blanks and letter case do not matter: " d " counts as "D". An empty kind falls through to
    // the plain "Error".
    const QString letter = kind.trimmed().toUpper();
    if (letter == u"R") return QStringLiteral("Recursos del sistema insuficientes");
    if (letter == u"D") return QStringLiteral("Error de base de datos");
    if (letter == u"C") return QStringLiteral("Error de conversión de datos");
    if (letter == u"X") return QStringLiteral("Error de la aplicación");
    if (letter == u"G") return QStringLiteral("Error sin información adicional");
    return QStringLiteral("Error");
}

TFrmMostrarError::TFrmMostrarError(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmMostrarError"));
    // A dialog border fixes the window at the size it has then, so the size comes first.
    SetClientWidth(460);
    SetClientHeight(280);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblTipo = new TLabel(this);
    LblTipo->SetName(QStringLiteral("LblTipo"));
    LblTipo->SetParent(this);
    LblTipo->SetBounds(16, 12, 428, 20);
    LblTipo->Font()->SetStyle(fsBold);

    LblMensaje = new TLabel(this);
    LblMensaje->SetName(QStringLiteral("LblMensaje"));
    LblMensaje->SetParent(this);
    LblMensaje->SetAutoSize(false);
    LblMensaje->SetWordWrap(true);
    LblMensaje->SetBounds(16, 38, 428, 62);

    MemDetalle = new TMemo(this);
    MemDetalle->SetName(QStringLiteral("MemDetalle"));
    MemDetalle->SetParent(this);
    MemDetalle->SetReadOnly(true);
    MemDetalle->SetBounds(16, 106, 428, 120);

    TButtonRow buttons(this, this, 16, 240, 120, 28);
    BtnCopiar = buttons.Other(QStringLiteral("BtnCopiar"), QStringLiteral("&Copiar detalle"));
    BtnCopiar->OnClick = [this](TComponent*) { QGuiApplication::clipboard()->setText(Detalle()); };
    BtnAceptar = buttons.Skip(202).Width(100).Close(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"));
}

void TFrmMostrarError::Mostrar(const QString& title, const QString& kind, const QString& message) {
    SetCaption(title.trimmed().isEmpty() ? QStringLiteral("Error") : title);
    LblTipo->SetCaption(SignificadoTipoError(kind));
    LblMensaje->SetCaption(message.isEmpty() ? QStringLiteral("No hay más información sobre el error.")
                                             : message);
    QStringList lines;
    lines << QStringLiteral("Tipo: %1 - %2").arg(kind.trimmed().toUpper(), SignificadoTipoError(kind));
    lines << QStringLiteral("Mensaje: ") + message;
    MemDetalle->Lines()->SetText(lines.join(u'\n'));
}

QString TFrmMostrarError::Detalle() const {
    return MemDetalle->Lines()->Text();
}
