/*
 * Searches indexes in order; Add accepts duplicates, so the first match wins.
 */
#include "platform/db/TIndexDefs.h"

const TIndexDef* TIndexDefs::Find(const QString& name) const {
    for (const auto& d : FItems)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}
