#include "platform/db/TFieldDefs.h"

#include "platform/db/DBConsts.h"

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required) {
    return AddDef(TFieldDef(name, dataType, size, required));
}

TFieldDef& TFieldDefs::AddDef(const TFieldDef& def) {
    if (def.Name.trimmed().isEmpty()) DatabaseErrorFmt(DBConsts::SFieldNameMissing);
    if (IndexOf(def.Name) >= 0)
        DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {def.Name});
    FItems.append(def);
    FItems.last().FieldNo = int(FItems.size());
    return FItems.last();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &FItems[i];
}

QStringList TFieldDefs::Names() const {
    QStringList names;
    for (const auto& d : FItems)
        names << d.Name;
    return names;
}
