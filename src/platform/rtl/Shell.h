#pragma once
// Opening documents and addresses with the desktop's default application, and starting programs,
// without waiting for them. Failures are reported, not thrown: the functions return false and put
// the reason in *error (when given), because callers decide whether a user sees it.
//
// The opener is the program named by $TESMAR_OPENER (tests point it at a script), else xdg-open
// found on PATH.

#include <QString>
#include <QStringList>

/// Opens a file or folder (a Windows suite path such as "c:\Tesmar\Ayuda\x.html" is mapped below
/// the suite root) or an address with a scheme ("https:", "mailto:", "file:"). A file that does
/// not exist is refused with "El sistema no puede encontrar el archivo especificado: <path>".
bool ShellOpen(const QString& target, QString* error = nullptr);

/// Starts `program` (found on PATH unless it has a folder; "winword.exe" is also tried as
/// "winword") with `commandLine` split as a shell would (double quotes group words).
/// A missing program is refused with "El sistema no puede encontrar el archivo especificado: <program>".
bool ShellExecuteProgram(const QString& program, const QString& commandLine, QString* error = nullptr,
                         const QString& workingDirectory = QString());

/// Starts `program` (found as ShellExecuteProgram finds it) with `arguments` handed over one by
/// one as they are: nothing in them is split, quoted or read by a shell, so text taken from data
/// stays a single argument (an empty one included).
bool ShellStartProgram(const QString& program, const QStringList& arguments, QString* error = nullptr,
                       const QString& workingDirectory = QString());
