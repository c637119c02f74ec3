#pragma once
// The report's variables, each in a category (" Globales"). A variable's Value is an expression
// evaluated when a memo names the variable; a blank value leaves the answer to the report's
// OnGetValue handler.

#include <QList>
#include <QString>

struct TfrxVariable {
    QString Category;
    QString Name;
    QString Value;
};

class TfrxVariables {
public:
    /// Adds the variable, or replaces the value and category of the one of that name.
    void Add(const QString& category, const QString& name, const QString& value = QString());
    /// Index of the variable (case-insensitive), -1 when there is none.
    int IndexOf(const QString& name) const;
    const TfrxVariable* Find(const QString& name) const;
    void Remove(const QString& name);
    void Clear() { FItems.clear(); }
    /// The categories in order of first appearance.
    QStringList Categories() const;
    const QList<TfrxVariable>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }

private:
    QList<TfrxVariable> FItems;
};
