#pragma once
// The rows of a query as a CSV file a spreadsheet opens: UTF-8 with a byte-order mark, a header
// of column names, ';' between values (the list separator of Spanish-language systems), values
// quoted when they hold a separator, a quote or a line break.

#include "platform/remote/ProviderTypes.h"

#include <QString>

/// The CSV text of `data`.
QByteArray DatosCsv(const TDataPacketData& data);
/// Writes it to `fileName`; raises EFCreateError "No se puede crear el archivo <name>" when it cannot.
void GuardarDatosCsv(const TDataPacketData& data, const QString& fileName);
