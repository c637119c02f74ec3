/*
 * Keeps one UTF-8 text per machine user in a file under the suite root. Reading and writing both
 * take the path from LaunchParametersFile, so they meet at the same file; one that cannot be
 * opened reads as empty text.
 */
#include "LaunchParameters.h"

#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/SysInfo.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString LaunchParametersFile() {
    QString user = GetUserName();
    // The user name becomes a file name: keep it to safe characters.
    for (QChar& c : user)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.') c = u'_';
    // An empty name gives "_.txt", and ".ana" becomes "_.ana", so the file name never starts with
    // a dot.
    if (user.isEmpty() || user.startsWith(u'.')) user.prepend(u'_');
    return IncludeTrailingPathDelimiter(TesmarRoot()) + QStringLiteral("zdblocal/Parametros/") + user +
           QStringLiteral(".txt");
}

QString ReadLaunchParameters() {
    QFile f(LaunchParametersFile());
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

void WriteLaunchParameters(const QString& text) {
    const QString path = LaunchParametersFile();
    if (text.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(ExtractFileDir(path));
    // QSaveFile replaces the old file on commit, so a reader does not find a half-written text.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}
