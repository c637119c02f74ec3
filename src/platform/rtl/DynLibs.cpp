/*
 * Maps a Windows library name to a Linux one, loads it through dlopen and looks up symbols in the
 * returned handle. LoadLibrary walks an ordered list of folders and leaves the rest to the
 * system's search. Failure texts go into one per-thread string, which loading and symbol lookup
 * clear on entry, so it describes the latest of those calls.
 */
#include "platform/rtl/DynLibs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <link.h>

namespace {

thread_local QString tLastError;

QString programFolder() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QString();
}

// Asks the loader which module contains this function's own address, so the answer follows the
// binary this code is linked into.
QString thisLibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&thisLibraryFolder), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void* openFile(const QString& path, QString& reason) {
    // RTLD_NOW resolves undefined symbols here, so a missing one fails the load instead of a later
    // call. RTLD_LOCAL keeps the library's symbols from satisfying libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        reason = why ? QString::fromLocal8Bit(why) : QStringLiteral("%1: cannot be loaded").arg(path);
    }
    return handle;
}

} // namespace

// "bin\ZelParams.dll" becomes "bin/libZelParams.so". Without a slash, lastIndexOf gives -1, so the
// folder is empty and the base is the whole name. Names such as "libx.so.2" stay as they are.
QString LibraryFileName(const QString& name) {
    QString file = name;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    QString folder = file.left(slash + 1);
    QString base = file.mid(slash + 1);
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) base.chop(4);
    if (base.endsWith(QLatin1String(".so")) || base.contains(QLatin1String(".so."))) return folder + base;
    if (!base.startsWith(QLatin1String("lib"))) base.prepend(QLatin1String("lib"));
    return folder + base + QLatin1String(".so");
}

HMODULE LoadLibrary(const QString& name) {
    tLastError.clear();
    if (name.trimmed().isEmpty()) {
        tLastError = QStringLiteral("No library name given");
        return nullptr;
    }
    const QString file = LibraryFileName(name);
    QString reason;
    if (file.contains(QLatin1Char('/'))) {
        void* handle = openFile(file, reason);
        if (!handle) tLastError = reason;
        return handle;
    }
    QStringList folders = qEnvironmentVariable("TESMAR_LIB_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << programFolder() << thisLibraryFolder();
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo::exists(path)) continue;
        // A file that exists but does not load is reported rather than passed over.
        if (void* handle = openFile(path, reason)) return handle;
        tLastError = reason;
        return nullptr;
    }
    // The name has no slash here, which is what makes dlopen use the system's search.
    if (void* handle = openFile(file, reason)) return handle;
    tLastError = reason.isEmpty() ? QStringLiteral("%1: cannot open shared object file").arg(file) : reason;
    return nullptr;
}

void* GetProcAddress(HMODULE module, const char* name) {
    tLastError.clear();
    if (!module || !name) {
        tLastError = QStringLiteral("No library or no symbol name given");
        return nullptr;
    }
    // Drops any older loader error, so the text read after a null symbol belongs to this lookup.
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) {
        const char* why = dlerror();
        tLastError =
            why ? QString::fromLocal8Bit(why) : QStringLiteral("%1: symbol is null").arg(QLatin1String(name));
    }
    return symbol;
}

bool FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}

QString GetLoadLibraryError() {
    return tLastError;
}

QString GetModuleFileName(HMODULE module) {
    if (!module) return QString();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return QString();
    return QString::fromLocal8Bit(map->l_name);
}
