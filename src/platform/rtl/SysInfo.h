#pragma once
// The machine and the session as the suite asks for them: environment variables, the user and
// computer names, the machine's addresses and the program's file version.

#include <QString>
#include <QStringList>

/// The variable's value. When it is not set, the Windows names the suite reads are answered from
/// this system: COMPUTERNAME (host name), USERNAME (user name), USERPROFILE (home folder),
/// TEMP and TMP (temporary folder). Otherwise "".
QString GetEnvironmentVariable(const QString& name);
void SetEnvironmentVariable(const QString& name, const QString& value);
/// $USER, else $LOGNAME, else the account of the process.
QString GetUserName();
/// The host name.
QString GetComputerName();
/// The IPv4 addresses the host name resolves to, in resolver order (may ask the resolver).
QStringList HostIPv4Addresses();
/// The IPv4 addresses of the machine's interfaces that are up, loopback last.
QStringList LocalIPv4Addresses();
/// The program's file version, "major.minor.release.build" ("1.0.0.0").
QString GetFileVersion();
