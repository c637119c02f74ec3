#pragma once
// One index of a dataset: a name, the fields ("A;B") and its options (primary, unique ...).

#include "platform/db/DBTypes.h"

#include <QString>

class TIndexDef {
public:
    TIndexDef() = default;
    TIndexDef(const QString& name, const QString& fields, TIndexOptions options)
        : Name(name), Fields(fields), Options(options) {}

    QString Name;
    QString Fields;
    TIndexOptions Options;
};
