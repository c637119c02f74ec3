#pragma once
// Amounts of money as upper-case Spanish words, as printed on payment documents.

#include <QString>

class TDataSet;

/// The text of an amount: integer words, currency word, cents, closing word and " *****".
/// Raises EConvertError when the integer part reaches 10^15.
QString MontoEnLetras(long double amount);

/// Fills the five currency words from the company table (when a dataset is given) or else from
/// the suite's textos.ini; when neither can be read the words keep their values.
void CargarTextosMoneda(int company, TDataSet* dataset = nullptr);

/// A column's text, or the default when it is null. Raises "DataSet No Asignado" without a
/// dataset and "Campo No Asignado" when the dataset has no such column.
QString LeerCampo(TDataSet* dataset, const QString& column, const QString& defaultValue);

/// The section of textos.ini read for the currency words: 1 is "MONTO", n is "MONTO<n>".
qint16 VarianteMoneda();
void SetVarianteMoneda(qint16 value);

/// The five currency words currently loaded (unit, units, cents word, closing word, cents format).
struct TTextosMoneda {
    QString Unidad, Unidades, Centavos, Terminal, FormatoCentavo;
};
TTextosMoneda TextosMoneda();
/// Forgets the loaded words, as when the module is unloaded.
void LiberarTextosMoneda();
