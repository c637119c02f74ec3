/*
 * Turns Windows-style suite paths into local ones and supplies file-name and file-system helpers.
 * SuitePath normalises the slashes, recognises the suite prefix and hands the remaining parts to
 * resolveBelow, which walks down from TesmarRoot and checks the disk at each step. The name
 * helpers work on text alone and share lastDelimiter, while the file operations take a path as
 * given, so a suite path has to go through SuitePath first.
 */
#include "platform/rtl/SuitePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TesmarRoot() {
    const QString root = qEnvironmentVariable("TESMAR_ROOT");
    // The environment is read on every call, so a changed variable takes effect at once.
    if (!root.isEmpty()) return QDir::cleanPath(root);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Tesmar"));
}

// Joins `parts` below `base`, taking the spelling of entries that already exist. ".." steps
// back within the sub-path but never above `base`.
static QString resolveBelow(const QString& base, const QStringList& rawParts) {
    QStringList parts;
    for (const QString& part : rawParts) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString current = base;
    bool exists = QFileInfo(current).isDir();
    for (const QString& part : parts) {
        QString name = part;
        // An exact match wins; the folder is listed only when that spelling is missing. A part
        // with no match in any case keeps the caller's spelling, so paths for new files work too.
        if (exists && !QFileInfo::exists(current + QLatin1Char('/') + part)) {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
        }
        current += QLatin1Char('/') + name;
        // After the first part that is missing or is not a folder, the rest is appended without
        // looking at the disk.
        exists = exists && QFileInfo(current).isDir();
    }
    return current;
}

QString SuitePath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QLatin1String prefix("c:/tesmar");
    // The prefix must be a whole path step: "C:\Tesmar\a" is mapped, but "c:\tesmar2\a" only has
    // its slashes changed.
    if (p.startsWith(prefix, Qt::CaseInsensitive) &&
        (p.size() == prefix.size() || p[prefix.size()] == QLatin1Char('/'))) {
        const QString rest = p.mid(prefix.size());
        QString mapped = resolveBelow(TesmarRoot(), rest.split(QLatin1Char('/'), Qt::SkipEmptyParts));
        // Splitting with SkipEmptyParts loses a final slash, so it is put back here.
        if (rest.endsWith(QLatin1Char('/'))) mapped += QLatin1Char('/');
        return mapped;
    }
    return p;
}

// Returns -1 when there is no delimiter. Callers rely on this: adding 1 gives 0, so the file path
// is empty and the file name is the whole text.
static qsizetype lastDelimiter(const QString& path) {
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString IncludeTrailingPathDelimiter(const QString& path) {
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
    return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
    // The length check keeps a lone "/" from becoming an empty path.
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        return path.chopped(1);
    return path;
}

QString ExtractFilePath(const QString& path) {
    return path.left(lastDelimiter(path) + 1);
}

QString ExtractFileDir(const QString& path) {
    const qsizetype at = lastDelimiter(path);
    // For "/file" the delimiter is at 0 and the result is "/", not an empty text.
    return at == 0 ? path.left(1) : path.left(qMax<qsizetype>(at, 0));
}

QString ExtractFileName(const QString& path) {
    return path.mid(lastDelimiter(path) + 1);
}

QString ExtractFileExt(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must follow the last delimiter: in "/a.d/file" the dot is at 2 and the delimiter at
    // 4, so there is no extension.
    return dot > lastDelimiter(path) ? path.mid(dot) : QString();
}

QString ChangeFileExt(const QString& path, const QString& extension) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > lastDelimiter(path) ? path.left(dot) : path) + extension;
}

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
bool ForceDirectories(const QString& path) {
    return !path.isEmpty() && QDir().mkpath(path);
}
bool DeleteFile(const QString& path) {
    return FileExists(path) && QFile::remove(path);
}
bool RenameFile(const QString& from, const QString& to) {
    // QFile::rename does not overwrite: it returns false when the target already exists.
    return QFile::rename(from, to);
}
QString GetTempDir() {
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}
