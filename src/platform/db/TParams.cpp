/*
 * Finds the ":NAME" parameters of a command text and keeps the list of their values. ParamNames
 * and ParseSQL both run on scanParams, so they agree on what a parameter is. Lookup by name
 * ignores case and returns the first match.
 */
#include "platform/db/TParams.h"

#include "platform/db/DBConsts.h"

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks `sql`, calling found(start, length, name) for each parameter (start at the colon).
template <typename F> void scanParams(const QString& sql, F found) {
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            int j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c)
                        ++j; // a doubled quote inside
                    else
                        break;
                }
            }
            // An unclosed quote leaves j at n, so i moves past the end and the walk stops.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                // Both colons are passed at once; otherwise the second one in "A::int" would start
                // a parameter "int".
                i += 2;
            } else {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                // In "WHERE ID = :ID" this reports start 11, length 3 and the name "ID". A colon
                // with no name after it is passed over.
                if (j > i + 1) found(i, j - i, sql.mid(i + 1, j - i - 1));
                i = j;
            }
        } else {
            ++i;
        }
    }
}
} // namespace

TParam& TParams::CreateParam(TFieldType dataType, const QString& name, TParamType paramType) {
    FItems.append(TParam(name, dataType, paramType));
    // The reference holds until the list next changes, as an append may move the items.
    return FItems.last();
}

TParam* TParams::FindParam(const QString& name) {
    for (TParam& p : FItems)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const {
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name) {
    TParam* p = FindParam(name);
    // The dereference below relies on this call raising.
    if (!p) DatabaseErrorFmt(DBConsts::SParameterNotFound, {name}, FOwner);
    return *p;
}

const TParam& TParams::ParamByName(const QString& name) const {
    return const_cast<TParams*>(this)->ParamByName(name);
}

QStringList TParams::ParamNames(const QString& sql) {
    QStringList names;
    scanParams(sql, [&](int, int, const QString& name) {
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    });
    return names;
}

QString TParams::ParseSQL(const QString& sql, bool doCreate) {
    QString out;
    int last = 0;
    QStringList names;
    scanParams(sql, [&](int start, int length, const QString& name) {
        // Each occurrence gets its own marker, while a name is noted once: "A=:X OR B=:x" gives
        // "A=? OR B=?" and the one name "X".
        out += sql.mid(last, start - last) + QLatin1Char('?');
        last = start + length;
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    });
    out += sql.mid(last);
    if (doCreate) {
        // The former values go with the old items; AssignValues can bring them back from a copy.
        FItems.clear();
        for (const QString& name : names)
            CreateParam(TFieldType::ftUnknown, name, ptInput);
    }
    return out;
}

void TParams::AssignValues(const TParams& source) {
    for (TParam& p : FItems)
        if (const TParam* s = source.FindParam(p.Name())) {
            // Assign overwrites the name as well, so this list's own spelling is saved and
            // restored.
            const QString name = p.Name();
            p.Assign(*s);
            p.SetName(name);
        }
}

QList<TParamValue> TParams::ToParamValues() const {
    QList<TParamValue> list;
    for (const TParam& p : FItems)
        list << p.ToParamValue();
    return list;
}
