/*
 * Keeps the variables in a plain list in order of insertion, searched from the front without
 * regard to case.
 */
#include "platform/report/TfrxVariables.h"

#include <QStringList>

void TfrxVariables::Add(const QString& category, const QString& name, const QString& value) {
    const int i = IndexOf(name);
    if (i >= 0) {
        // The existing entry keeps its place and the spelling of its name.
        FItems[i].Category = category;
        FItems[i].Value = value;
    } else {
        FItems.append({category, name, value});
    }
}

int TfrxVariables::IndexOf(const QString& name) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const TfrxVariable* TfrxVariables::Find(const QString& name) const {
    const int i = IndexOf(name);
    // The pointer leads into the list, so adding or removing variables can invalidate it.
    return i < 0 ? nullptr : &FItems[i];
}

void TfrxVariables::Remove(const QString& name) {
    const int i = IndexOf(name);
    if (i >= 0) FItems.removeAt(i);
}

QStringList TfrxVariables::Categories() const {
    QStringList result;
    // Unlike names, categories are compared with exact case.
    for (const auto& v : FItems)
        if (!result.contains(v.Category)) result.append(v.Category);
    return result;
}
