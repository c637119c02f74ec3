#pragma once
// A code-to-name table read whole with one statement, so that showing the names of many records
// costs one query instead of one per record and code.

#include <QHash>
#include <QString>
#include <QVariantList>

class TClientDataSet;

class TTablaNombres {
public:
    /// Runs `pStSQL` through `pDataSet` (closed and cleared afterwards): the first `pInClaves`
    /// columns of each row are the code, the others what it names. The first row of a code wins,
    /// as a look-up of that one code reading its first row would find.
    void Cargar(TClientDataSet& pDataSet, const QString& pStSQL, int pInClaves);
    bool Cargada() const { return FCargada; }
    /// Starts the table again as read: the caller adds what it read itself with Recordar.
    void Iniciar();
    void Olvidar();
    /// What the code names; nullptr when the table does not know the code.
    const QVariantList* Buscar(const QString& pStCodigo) const;
    /// Keeps what a look-up of one code outside the table found (an empty list for nothing).
    void Recordar(const QString& pStCodigo, const QVariantList& pArValores);

    /// The text a code is kept under: numbers in decimal whatever their type, texts without
    /// trailing blanks (fixed-width columns compare so), several values joined.
    static QString Codigo(const QVariantList& pArValores);

private:
    QHash<QString, QVariantList> FValores;
    bool FCargada = false;
};
