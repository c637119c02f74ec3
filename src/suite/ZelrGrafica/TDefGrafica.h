#pragma once
// A stored chart: which column groups the rows, what is measured per group, and how it is drawn.
// It is kept in GN_DGRAF.DEF_DGRA as a small JSON document, with the columns the dataset offered
// when the chart was made, so that it can be edited without the dataset at hand.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

enum class TFuncionGrafica { Contar, Sumar, Promedio };
enum class TTipoGrafica { Barras, Torta, Lineas };

struct TDefGrafica {
    QString Nombre;
    QString CampoGrupo;
    TFuncionGrafica Funcion = TFuncionGrafica::Contar;
    /// The measured column; not used by Contar.
    QString CampoValor;
    TTipoGrafica Tipo = TTipoGrafica::Barras;
    QStringList Campos;
    QStringList CamposNumericos;

    QByteArray ToJson() const;
    /// Raises EConvertError "La definición de la gráfica no es válida." for a text that is not one.
    static TDefGrafica FromJson(const QByteArray& json);
    /// "Cantidad por COD_ZONA", "Suma de CAS_CONT por COD_ZONA" ...
    QString Descripcion() const;
};

/// One bar, slice or point: the group's text and its value.
struct TPuntoGrafica {
    QString Grupo;
    double Valor = 0;
};

/// Captions of the functions and types, in the order of the enums.
QStringList NombresFunciones();
QStringList NombresTipos();

/// The series of `def` over every row of `data`, groups in ascending order (numerically when every
/// group is a number); at most `maxGroups` points, the rest gathered as "Otros". The dataset's
/// position is kept. Raises Exception when a column of the chart is not in the dataset.
QList<TPuntoGrafica> CalcularSerie(const TDefGrafica& def, TDataSet* data, int maxGroups = 24);
