/*
 * Keeps one process-wide list of report dataset classes, matched by exact class name. Registering
 * a name again overwrites its entry in place, so the first entry, which the designer uses for new
 * queries, keeps its position.
 */
#include "platform/report/TfrxCustomQuery.h"

namespace {
QList<TfrxDataSetClass>& Registered() {
    static QList<TfrxDataSetClass> classes;
    return classes;
}
} // namespace

void frxRegisterDataSetClass(const TfrxDataSetClass& dataSetClass) {
    for (TfrxDataSetClass& existing : Registered())
        if (existing.ClassName == dataSetClass.ClassName) {
            existing = dataSetClass;
            return;
        }
    Registered().append(dataSetClass);
}

const QList<TfrxDataSetClass>& frxDataSetClasses() {
    return Registered();
}

const TfrxDataSetClass* frxFindDataSetClass(const QString& className) {
    for (const TfrxDataSetClass& c : Registered())
        if (c.ClassName == className) return &c;
    return nullptr;
}
