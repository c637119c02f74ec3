#pragma once
// The column definitions of a dataset, in order.

#include "platform/db/TFieldDef.h"

#include <QList>
#include <QStringList>

class TFieldDefs {
public:
    int Count() const { return int(FItems.size()); }
    TFieldDef& operator[](int index) { return FItems[index]; }
    const TFieldDef& operator[](int index) const { return FItems[index]; }
    const QList<TFieldDef>& Items() const { return FItems; }

    /// Appends a definition; raises EDatabaseError for a blank or duplicate name.
    TFieldDef& Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    TFieldDef& AddDef(const TFieldDef& def);
    void Clear() { FItems.clear(); }
    /// Index of the definition (name in any case), or -1.
    int IndexOf(const QString& name) const;
    const TFieldDef* Find(const QString& name) const;
    QStringList Names() const;

private:
    QList<TFieldDef> FItems;
};
