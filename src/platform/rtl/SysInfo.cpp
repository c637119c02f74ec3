/*
 * Answers questions about the environment, user, host, addresses and version from POSIX calls and
 * Qt. GetEnvironmentVariable falls back on the user and computer name functions for the Windows
 * names, and HostIPv4Addresses resolves the name that GetComputerName returns. The two address
 * functions differ in source: one asks the resolver, the other reads the interfaces. Both return
 * an empty list when their system call fails.
 */
#include "platform/rtl/SysInfo.h"

#include <QDir>
#include <QSysInfo>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef TESMAR_VERSION
// Used only when the build does not define the version itself.
#define TESMAR_VERSION "1.0.0"
#endif

QString GetEnvironmentVariable(const QString& name) {
    // A variable that is set but empty still counts as set and returns "", without reaching the
    // fallbacks. This lookup follows the platform's case rules, whereas the fallback names below
    // match in any case.
    if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
        return qEnvironmentVariable(name.toLocal8Bit().constData());
    const QString upper = name.toUpper();
    if (upper == QLatin1String("COMPUTERNAME")) return GetComputerName();
    if (upper == QLatin1String("USERNAME")) return GetUserName();
    if (upper == QLatin1String("USERPROFILE")) return QDir::homePath();
    if (upper == QLatin1String("TEMP") || upper == QLatin1String("TMP")) return QDir::tempPath();
    return QString();
}

void SetEnvironmentVariable(const QString& name, const QString& value) {
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

QString GetUserName() {
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // The strings of the entry live in the local buffer, so the name is copied into a QString
    // before returning. The effective user id decides the account.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString();
}

QString GetComputerName() {
    return QSysInfo::machineHostName();
}

QStringList HostIPv4Addresses() {
    QStringList addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Fixing one socket type keeps the resolver from repeating each address for every type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    if (getaddrinfo(GetComputerName().toLocal8Bit().constData(), nullptr, &hints, &raw) != 0)
        return addresses;
    // Ownership is taken only after success; the list is then freed on every way out.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(raw, &freeaddrinfo);
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            const QString address = QString::fromLatin1(text);
            if (!addresses.contains(address)) addresses.append(address);
        }
    }
    return addresses;
}

QStringList LocalIPv4Addresses() {
    QStringList addresses, loopback;
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return addresses;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
    for (const ifaddrs* i = list.get(); i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        QStringList& target = (i->ifa_flags & IFF_LOOPBACK) ? loopback : addresses;
        if (!target.contains(QLatin1String(text))) target.append(QString::fromLatin1(text));
    }
    // Loopback addresses are gathered apart and appended, so the first entry is a non-loopback one
    // whenever there is any.
    return addresses + loopback;
}

QString GetFileVersion() {
    QStringList parts = QString::fromLatin1(TESMAR_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 4).join(QLatin1Char('.'));
}
