#pragma once
// The indexes of a dataset. Primary and unique ones are enforced by the storage at Post.

#include "platform/db/TIndexDef.h"

#include <QList>

class TIndexDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TIndexDef& operator[](int index) const { return FItems[index]; }
    const QList<TIndexDef>& Items() const { return FItems; }
    void Add(const QString& name, const QString& fields, TIndexOptions options) {
        FItems.append(TIndexDef(name, fields, options));
    }
    void Clear() { FItems.clear(); }
    /// The index of that name (any case), or nullptr.
    const TIndexDef* Find(const QString& name) const;

private:
    QList<TIndexDef> FItems;
};
