/*
 * Starts programs and opens documents as detached processes, returning a bool and an optional
 * error text. ShellExecuteProgram splits its command line and hands over to ShellStartProgram,
 * which resolves the program name to a path before launching. ShellOpen checks a local target
 * first and then launches the opener with it. Refusals leave through fail and successes through
 * succeed, which clears an old message from *error. A true result says that the process started,
 * not that it later did its work.
 */
#include "platform/rtl/Shell.h"

#include "platform/rtl/SuitePaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString notFound(const QString& what) {
    return QStringLiteral("El sistema no puede encontrar el archivo especificado: %1").arg(what);
}

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

bool succeed(QString* error) {
    if (error) error->clear();
    return true;
}

// A scheme of two or more letters; one letter and ':' is a drive.
bool hasScheme(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

QString opener() {
    const QString configured = qEnvironmentVariable("TESMAR_OPENER");
    if (!configured.isEmpty()) return configured;
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

} // namespace

bool ShellOpen(const QString& target, QString* error) {
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty()) return fail(error, notFound(target));
    QString argument;
    if (hasScheme(trimmed)) {
        const QUrl url(trimmed);
        // Existence can be checked here only for file URLs; other schemes go to the opener
        // untested.
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            return fail(error, notFound(url.toLocalFile()));
        argument = trimmed;
    } else {
        argument = SuitePath(trimmed);
        // The mapped path, not the text passed in, is what gets tested, opened and named in
        // messages.
        if (!QFileInfo::exists(argument)) return fail(error, notFound(argument));
    }
    const QString program = opener();
    if (program.isEmpty())
        return fail(
            error,
            QStringLiteral("No hay una aplicación para abrir %1: xdg-open no está instalado").arg(argument));
    // The target travels as one list element, so spaces in it do not split it.
    if (!QProcess::startDetached(program, {argument}))
        return fail(error, QStringLiteral("No fue posible abrir %1 con %2").arg(argument, program));
    return succeed(error);
}

bool ShellExecuteProgram(const QString& program, const QString& commandLine, QString* error,
                         const QString& workingDirectory) {
    return ShellStartProgram(program, QProcess::splitCommand(commandLine), error, workingDirectory);
}

bool ShellStartProgram(const QString& program, const QStringList& arguments, QString* error,
                       const QString& workingDirectory) {
    QString path;
    // A name with a folder is mapped and must be an executable file; PATH is searched only for
    // bare names. An empty path afterwards means nothing was found.
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) {
        const QFileInfo info(SuitePath(program));
        if (info.isFile() && info.isExecutable()) path = info.absoluteFilePath();
    } else if (!program.trimmed().isEmpty()) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty() && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            path = QStandardPaths::findExecutable(program.chopped(4));
    }
    if (path.isEmpty()) return fail(error, notFound(program));
    if (!QProcess::startDetached(path, arguments, workingDirectory))
        return fail(error, QStringLiteral("No fue posible ejecutar %1").arg(path));
    return succeed(error);
}
