// Entry point of libZelCorreo.so, with the C calling convention. Texts are COM wide strings.

#include "DatosCsv.h"
#include "TFrmCorreo.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/mail/MailExceptions.h"
#include "platform/mail/TMailSender.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TUIDriver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

ZEL_DEFINE_UI_DRIVER_HOOK()

namespace {

const QString kCaption = QStringLiteral("Enviar correo");

// The sender as stored in GN_USUAR. An empty Buzon means that the user cannot send through the
// suite's server, whether the row is missing or the column is blank.
struct TRemitente {
    QString Nombre;
    QString Buzon;
    QString Clave; // a secret: never shown or logged
};

// Finds the user in any letter case, because both sides of the comparison go through UPPER. The
// code travels as a parameter and not as part of the SQL text. An unknown user gives an empty
// TRemitente, while a failing query raises to the caller.
TRemitente LeerRemitente(TCustomRemoteServer* server, const QString& user) {
    const TDataPacketData data =
        ZelOpenQuery(server,
                     QStringLiteral("SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER "
                                    "(COD_USUA) = UPPER (:P_COD_USUA))"),
                     {ZelTextParam(QStringLiteral("P_COD_USUA"), user)});
    TRemitente sender;
    if (data.Rows.isEmpty()) return sender;
    // A column that is absent from the packet has index -1, for which value() gives an invalid
    // QVariant and ZelValueText an empty string.
    sender.Nombre =
        ZelValueText(data.Rows[0].value(ZelFieldIndex(data, QStringLiteral("NOM_USUA")))).trimmed();
    sender.Buzon =
        ZelValueText(data.Rows[0].value(ZelFieldIndex(data, QStringLiteral("USU_MBOX")))).trimmed();
    sender.Clave =
        ZelValueText(data.Rows[0].value(ZelFieldIndex(data, QStringLiteral("PAS_MBOX")))).trimmed();
    return sender;
}

// Joins two sources: the server data from the ini file, and the mailbox and its password from the
// sender. Missing keys fall back to an empty server name, port "0" and "N" for each switch. Enviar
// takes a blank Host in the result to mean that no server is configured.
TMailSettings LeerServidorCorreo(const TRemitente& sender) {
    TIniFile ini(QStringLiteral("c:\\Tesmar\\Version\\textos.ini"));
    const QString section = QStringLiteral("CORREO");
    return FromCorreoSection(ini.ReadString(section, QStringLiteral("SERVIDOR"), QString()),
                             ini.ReadString(section, QStringLiteral("PORT"), QStringLiteral("0")),
                             ini.ReadString(section, QStringLiteral("USEASSL"), QStringLiteral("N")),
                             ini.ReadString(section, QStringLiteral("USEAEXCHANGE"), QStringLiteral("N")),
                             ini.ReadString(section, QStringLiteral("USETLS"), QStringLiteral("N")),
                             sender.Buzon, sender.Clave);
}

/// Writes the rows of the command text to "<folder>/<program>.csv" and returns the file.
QString EscribirDatos(TCustomRemoteServer* server, const QString& program, const QString& commandText,
                      const QString& folder) {
    // Raised before any query runs; both callers catch it and show its text as the reason why the
    // data could not be attached.
    if (commandText.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("La pantalla no tiene una consulta de datos."));
    QString name = program.isEmpty() ? QStringLiteral("datos") : program;
    // Separators and dots in the program code must not reach the file name: "VT/01.a" becomes
    // "VT_01_a".
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-') c = u'_';
    // The name depends on the program alone, so in a folder that is kept, a later export of the
    // same program replaces the earlier file.
    const QString file = QDir(folder).filePath(name + QStringLiteral(".csv"));
    GuardarDatosCsv(ZelOpenQuery(server, commandText), file);
    return file;
}

void Aviso(const QString& text) {
    ZelShowMessage(text, kCaption, MB_OK | MB_ICONWARNING);
}

/// Sends the message through the suite's mail server; true once it has gone.
bool Enviar(TFrmCorreo& form, const TRemitente& sender, TCustomRemoteServer* server, const QString& program,
            const QString& commandText) {
    if (sender.Buzon.isEmpty()) {
        Aviso(
            QStringLiteral("El usuario no tiene un buzón de correo configurado; use el programa de correo."));
        return false;
    }
    const TMailSettings settings = LeerServidorCorreo(sender);
    if (settings.Host.trimmed().isEmpty()) {
        Aviso(QStringLiteral("No se ha configurado el servidor de correo; use el programa de correo."));
        return false;
    }
    TMailMessage message;
    message.Subject = form.EdtAsunto->Text().trimmed();
    message.FromAddress = sender.Buzon;
    message.FromName = sender.Nombre;
    message.To = form.Destinatarios();
    message.BodyLines = form.MemMensaje->Lines()->ToStringList();
    QTemporaryDir folder;
    if (form.ChkAdjuntar->Checked()) {
        try {
            message.Attachments << EscribirDatos(server, program, commandText, folder.path());
        } catch (const Exception& e) {
            Aviso(QStringLiteral("No fue posible adjuntar los datos: ") + e.Message());
            return false;
        }
    }
    // Talking to the mail server takes a moment: the user sees that the program is busy.
    TScreenCursor waitCursor;
    std::unique_ptr<TMailSender> mail = CreateMailSender();
    try {
        mail->Connect(settings);
    } catch (const Exception& e) {
        mail->Disconnect();
        ZelShowMessage(ConnectFailureText(settings.Host, e), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    try {
        mail->Send(message);
    } catch (const Exception& e) {
        mail->Disconnect();
        ZelShowMessage(SendFailureText(e), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    mail->Disconnect();
    ZelShowMessage(QStringLiteral("El correo fue enviado."), kCaption, MB_OK | MB_ICONINFORMATION);
    return true;
}

/// Hands the message to the desktop's mail program. A mail address cannot carry files, so the
/// data file is kept in the suite's folder and named in the text for the user to attach.
bool EntregarAlProgramaCorreo(TFrmCorreo& form, TCustomRemoteServer* server, const QString& program,
                              const QString& commandText) {
    // A copy of the memo's lines: the file name is added here only, so a second attempt does not
    // find the line from the first one in the text.
    QStringList body = form.MemMensaje->Lines()->ToStringList();
    if (form.ChkAdjuntar->Checked()) {
        try {
            const QString folder = SuitePath(QStringLiteral("c:\\Tesmar\\zdblocal\\Correo"));
            // The folder has to exist first, as QSaveFile does not create missing directories.
            ForceDirectories(folder);
            body << QStringLiteral("Archivo de datos: ") +
                        EscribirDatos(server, program, commandText, folder);
        } catch (const Exception& e) {
            Aviso(QStringLiteral("No fue posible adjuntar los datos: ") + e.Message());
            return false;
        }
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // A mailto address separates recipients with commas, whichever of the two separators the user
    // typed.
    url.setPath(form.Destinatarios().join(u','));
    QUrlQuery query;
    // Subject and body are encoded before QUrlQuery gets them, since it would take a bare & as the
    // start of another item. "A & B" travels as "A%20%26%20B".
    query.addQueryItem(QStringLiteral("subject"),
                       QString::fromUtf8(QUrl::toPercentEncoding(form.EdtAsunto->Text())));
    query.addQueryItem(QStringLiteral("body"),
                       QString::fromUtf8(QUrl::toPercentEncoding(body.join(QStringLiteral("\r\n")))));
    url.setQuery(query);
    QString error;
    if (!ShellOpen(url.toString(QUrl::FullyEncoded), &error)) {
        Aviso(QStringLiteral("No fue posible abrir el programa de correo: ") + error);
        return false;
    }
    // True means only that the mail program was opened; whether the user sends the message there
    // is not known here.
    return true;
}

} // namespace

/// Lets user `user` of `program` write an e-mail about the rows of `commandText`, read through
/// `server`, and send it. `password` (the user's suite password) is not needed: the mailbox's own
/// password is read from GN_USUAR.
ZEL_EXPORT void FGenerarCorreo(WId handle, TCustomRemoteServer* server, BSTR program, BSTR user,
                               BSTR password, BSTR commandText) {
    (void)password;
    // Has to come first: the message box for a failed lookup below already needs the application
    // object.
    ZelEnsureApplication();
    const QString programCode = BSTRToQString(program).trimmed();
    const QString sql = BSTRToQString(commandText);
    TRemitente sender;
    try {
        // Read before the form exists, because its sender line depends on the result. If the
        // lookup fails, the call ends without opening the dialog.
        sender = LeerRemitente(server, BSTRToQString(user).trimmed());
    } catch (const Exception& e) {
        ZelShowMessage(QStringLiteral("No fue posible leer el buzón del usuario: ") + e.Message(), kCaption,
                       MB_OK | MB_ICONERROR);
        return;
    }
    TFrmCorreo form;
    // An empty text tells Preparar that there is no mailbox, even if the user has a name.
    // Otherwise the line shows "name <mailbox>", or the mailbox alone when the name is blank.
    form.Preparar(programCode, sql,
                  sender.Buzon.isEmpty()
                      ? QString()
                      : (sender.Nombre.isEmpty()
                             ? sender.Buzon
                             : QStringLiteral("%1 <%2>").arg(sender.Nombre, sender.Buzon)));
    ZelAttachToParent(&form, handle);
    // The same form is shown again after a failed check or delivery, so what the user typed is
    // kept. The loop ends when a delivery function returns true or the dialog closes with any
    // result other than the two send buttons'.
    for (;;) {
        const int result = form.ShowModal();
        if (result != mrOk && result != mrProgramaCorreo) return;
        const QString missing = form.Validar();
        if (!missing.isEmpty()) {
            Aviso(missing);
            continue;
        }
        const bool done = result == mrOk ? Enviar(form, sender, server, programCode, sql)
                                         : EntregarAlProgramaCorreo(form, server, programCode, sql);
        if (done) return;
    }
}
