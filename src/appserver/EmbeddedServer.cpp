/*
 * Runs an application server inside this process on an SQLite file, which it builds on the first
 * start. StartEmbeddedServer takes the mutex, then a lock file, and calls CreateEmbeddedDatabase
 * only when the database is absent; that seeds a temporary file, writes the password file and
 * renames the database last. The mutex guards gCore and gCoreFile, which remember the running
 * server and its file until StopEmbeddedServer clears them.
 */
#include "appserver/EmbeddedServer.h"

#include "DemoData.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/InProcessTransport.h"
#include "appserver/PasswordHash.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SuitePaths.h"

#include <QFile>
#include <QLockFile>
#include <QMutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex gLock;
std::shared_ptr<AppServerCore> gCore;
// Path that gCore was started on. When the suite root changes, the paths differ and the next start
// installs a server on the new file.
QString gCoreFile;

// Long enough for a first start on a slow machine; a lock older than this was left by a crash.
constexpr int kCreateLockWaitMs = 120000;
constexpr int kStaleLockMs = 60000;

QString LocalFolder() {
    return IncludeTrailingPathDelimiter(TesmarRoot()) + QStringLiteral("zdblocal");
}

/// Writes the text to a new file that only its owner may read, then moves it into place.
void WritePrivateFile(const QString& path, const QByteArray& content) {
    const QString temp = path + QStringLiteral(".tmp-") + RandomHex(4);
    const QByteArray native = QFile::encodeName(temp);
    // O_EXCL refuses a name that already exists, so the content always goes to a new file created
    // with mode 0600.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EInOutError(QStringLiteral("No fue posible crear el archivo %1: %2")
                              .arg(temp, QString::fromLocal8Bit(std::strerror(errno))),
                          errno);
    qsizetype written = 0;
    // A write may take fewer bytes than asked, so the loop goes on from the count reached; an
    // interrupted call is simply repeated.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept at once, because close and unlink may overwrite errno.
            const int error = errno;
            ::close(fd);
            ::unlink(native.constData());
            throw EInOutError(QStringLiteral("No fue posible escribir el archivo %1").arg(temp), error);
        }
        written += n;
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        throw EInOutError(QStringLiteral("No fue posible escribir el archivo %1").arg(path), error);
    }
}

/// Builds the database under a temporary name and moves it into place, so that another process
/// never opens a half-built file.
void CreateEmbeddedDatabase(const QString& file) {
    const QString temp = file + QStringLiteral(".tmp-") + RandomHex(4);
    const QString password = RandomHex(8);
    try {
        {
            // The inner block destroys the backend before the file is renamed below.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + temp);
            SeedDemoDatabase(*db, password);
        }
        // The password file comes before the rename because StartEmbeddedServer tests only for the
        // database. If this write fails, no database appears and the next start begins again with
        // a new password.
        WritePrivateFile(EmbeddedPasswordFile(), password.toUtf8() + '\n');
        if (!RenameFile(temp, file))
            throw EInOutError(QStringLiteral("No fue posible crear la base de datos %1").arg(file));
    } catch (...) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            DeleteFile(temp + QLatin1String(suffix));
        throw;
    }
}

} // namespace

QString EmbeddedDatabaseFile() {
    return LocalFolder() + QStringLiteral("/tesmar.db");
}

QString EmbeddedPasswordFile() {
    return LocalFolder() + QStringLiteral("/clave-inicial.txt");
}

void SeedDemoDatabase(SqlBackend& db, const QString& password, int employees, int locations) {
    CreateSchema(db, ReadSchemaFile());
    EnsureServerSchema(db);
    const QList<DemoTable> tables = GenerateDemoData(DemoOptions{employees, 1, locations});
    LoadDemoTables(db, tables);
    // Passwords are set after the load, since the user codes are taken from the generated GN_USUAR
    // rows.
    for (const DemoTable& table : tables) {
        if (table.Name != QStringLiteral("GN_USUAR")) continue;
        const qsizetype column = table.Columns.indexOf(QStringLiteral("COD_USUA"));
        for (const QVariantList& row : table.Rows)
            SetUserPassword(db, row.at(column).toString(), password);
    }
}

std::shared_ptr<AppServerCore> StartEmbeddedServer() {
    QMutexLocker guard(&gLock);
    const QString file = EmbeddedDatabaseFile();
    if (gCore && gCoreFile == file) return gCore;

    if (!ForceDirectories(LocalFolder()))
        throw EInOutError(QStringLiteral("No fue posible crear la carpeta %1").arg(LocalFolder()));
    {
        QLockFile lock(file + QStringLiteral(".lock"));
        lock.setStaleLockTime(kStaleLockMs);
        if (!lock.tryLock(kCreateLockWaitMs))
            throw EInOutError(
                QStringLiteral("La base de datos %1 está bloqueada por otro programa").arg(file));
        // Tested under the lock: a process that waited for another one's creation finds the
        // finished file here and skips its own.
        if (!FileExists(file)) CreateEmbeddedDatabase(file);
    }
    AppServerOptions options;
    options.DatabaseUrl = QStringLiteral("sqlite:") + file;
    gCore = InstallInProcessServer(options);
    gCoreFile = file;
    return gCore;
}

void StopEmbeddedServer() {
    QMutexLocker guard(&gLock);
    if (!gCore) return;
    RemoveInProcessServer();
    // Drops only this reference; transports already handed out share the core and keep it alive
    // until they are gone.
    gCore.reset();
    gCoreFile.clear();
}
