/*
 * Words a failed connection and a failed sending in Spanish; only the second text names the class
 * of the error.
 */
#include "platform/mail/MailExceptions.h"

QString ConnectFailureText(const QString& host, const Exception& error) {
    return QStringLiteral("Imposible conectar con el servidor ") + QLatin1Char('"') + host +
           QLatin1Char('"') + QLatin1Char('\r') + error.Message();
}

QString SendFailureText(const Exception& error) {
    return QStringLiteral("Error enviando correo electrónico. \r\n") + error.ClassName() +
           QStringLiteral(": ") + error.Message();
}
