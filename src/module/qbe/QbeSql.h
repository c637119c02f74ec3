#pragma once
// How query-by-example criteria become SQL condition text. The dialog feeds its grid rows in;
// the engine uses the same checks for the additional contract and biodata filters.

#include "module/qbe/TArCampos.h"

#include <QStringList>

/// One row of the criteria grid: the criterion (column 1), type letter (2), SQL column (3) and
/// the description the user reads (0).
struct TQbeFila {
    QString Criterio;
    QString Tipo;
    QString Columna;
    QString Descripcion = {};
};

/// Text that goes into the statement as it was typed may only be a condition: no statement
/// separator, no comment, balanced quotes and parentheses, and no word that reads or changes
/// other data (SELECT, INSERT, DELETE, UPDATE, CREATE, ALTER, MODIFY, DROP, UNION).
bool QbeFragmentoSeguro(const QString& text);
/// A date criterion that still holds a mask: the date separator next to Y, M or D.
bool QbeEsMascaraFecha(const QString& criterio);
/// `text` between apostrophes, each apostrophe inside doubled.
QString QbeComillas(const QString& text);
/// The condition for criterion K of a row of type `tipo` on column F; empty when the row adds
/// nothing (blank, mask, or refused criterion). `pBoRechazado` tells a refused criterion (one that
/// would not stay a condition) from a blank one. Dates typed in `formatoFecha` (the short date
/// format when empty) are written as every backend compares them.
QString QbeCondicion(const QString& K, const QString& tipo, const QString& F, const QString& mascara,
                     bool* pBoRechazado = nullptr, const QString& formatoFecha = QString());
/// The rows whose criterion is refused, each as "description: criterion".
QStringList QbeRechazados(const QList<TQbeFila>& filas, const QString& mascara);
/// The criterion of a date row with every date between apostrophes that reads in `formatoFecha`
/// written as "'yyyy-mm-dd[ hh:nn:ss]'"; other text as it stands. `pBoNoEsFecha` tells that a
/// text between apostrophes is a date neither in that format nor as "yyyy-mm-dd[ hh:nn[:ss]]".
QString QbeFechasSql(const QString& criterio, const QString& formatoFecha, bool* pBoNoEsFecha = nullptr);
/// The table prefix for unqualified columns, from the dialog's table name.
QString QbePrefijo(const QString& tabla);
/// The whole condition text: the rows' conditions joined (opening with " where " when
/// `clauswhere`), then the ordering. Each row's criterion is stored in its field entry; ordering
/// items whose column is not one of the rows' columns are left out.
QString QbeComponer(TArCamposList& campos, bool clauswhere, const QList<TQbeFila>& filas,
                    const QStringList& orden, const QString& tabla, const QString& mascara,
                    const QString& formatoFecha = QString());
