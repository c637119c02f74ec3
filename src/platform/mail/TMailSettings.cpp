/*
 * Turns the text values of the mail section into typed settings, taking a flag as set only for "S"
 * in either case, blanks around it ignored.
 */
#include "platform/mail/TMailSettings.h"

namespace {

bool IsYes(const QString& flag) {
    return flag.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

} // namespace

TMailSettings FromCorreoSection(const QString& host, const QString& port, const QString& useassl,
                                const QString& useaexchange, const QString& usetls, const QString& user,
                                const QString& password) {
    TMailSettings settings;
    settings.Host = host.trimmed();
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    // An unreadable or out-of-range port reads as the section's default, 0.
    settings.Port = ok && number > 0 && number <= 65535 ? number : 0;
    settings.UseTLS = IsYes(usetls);
    settings.UseSSL = IsYes(useassl) && !settings.UseTLS;
    settings.Authenticate = !IsYes(useaexchange);
    settings.User = user;
    settings.Password = password;
    return settings;
}
