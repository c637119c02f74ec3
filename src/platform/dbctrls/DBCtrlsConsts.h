#pragma once
// Texts of the data-aware controls, as the host platform shows them.

#include <QString>

/// The navigator's and the grid's question before a delete.
inline const QString SDeleteRecordQuestion = QStringLiteral("¿Borrar registro?");
