#pragma once
// The parameters of a command text, in order of appearance.

#include "platform/db/TParam.h"

#include <QList>
#include <QStringList>

class TComponent;

class TParams {
public:
    /// `owner` names the errors ("<owner>: Parameter 'X' not found").
    explicit TParams(const TComponent* owner = nullptr) : FOwner(owner) {}

    int Count() const { return int(FItems.size()); }
    TParam& operator[](int index) { return FItems[index]; }
    const TParam& operator[](int index) const { return FItems[index]; }
    QList<TParam>& Items() { return FItems; }
    const QList<TParam>& Items() const { return FItems; }

    TParam& CreateParam(TFieldType dataType, const QString& name, TParamType paramType = ptInput);
    void Clear() { FItems.clear(); }
    /// Raises EDatabaseError "Parameter 'X' not found".
    TParam& ParamByName(const QString& name);
    const TParam& ParamByName(const QString& name) const;
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    /// The value of a parameter by name, as the host's ParamValues.
    QVariant ParamValues(const QString& name) const { return ParamByName(name).Value(); }

    /// The ":NAME" parameters of `sql` (string literals, quoted identifiers, comments and "::"
    /// casts skipped; names of letters, digits and underscores; each name once). With `doCreate`,
    /// the list becomes those parameters. Returns the text with each parameter replaced by "?".
    QString ParseSQL(const QString& sql, bool doCreate);
    /// The parameter names of `sql`, as ParseSQL finds them.
    static QStringList ParamNames(const QString& sql);
    /// Copies the values (and types) of same-named parameters of `source`.
    void AssignValues(const TParams& source);
    void Assign(const TParams& source) { FItems = source.FItems; }
    QList<TParamValue> ToParamValues() const;

private:
    const TComponent* FOwner;
    QList<TParam> FItems;
};
