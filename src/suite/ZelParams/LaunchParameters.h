#pragma once
// The launch parameters the host leaves for the next program it starts, one text per user of the
// machine, kept under the suite root so that host and module (separate processes or not) agree.

#include <QString>

/// "<root>/zdblocal/Parametros/<user>.txt".
QString LaunchParametersFile();
/// The stored text; "" when there is none.
QString ReadLaunchParameters();
/// Stores the text; the empty text removes the file, which consumes the parameters.
void WriteLaunchParameters(const QString& text);
