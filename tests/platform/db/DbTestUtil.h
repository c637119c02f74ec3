#pragma once
// Shared helpers of the dataset tests: a client dataset with a few columns, and a recorder of the
// events a dataset fires.

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"

#include <QStringList>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

/// A dataset "Cds" with ID integer (key), NAME string(20) and AMOUNT float, created in memory
/// with the given rows, change log merged.
inline std::unique_ptr<TClientDataSet> MakePeople(const QList<QVariantList>& rows,
                                                  TComponent* owner = nullptr) {
    auto ds = std::make_unique<TClientDataSet>(owner);
    ds->SetName(QStringLiteral("Cds"));
    ds->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    ds->CreateDataSet();
    for (const QVariantList& r : rows)
        ds->AppendRecord(r);
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

/// Appends the name of every dataset event as it fires.
struct EventLog {
    QStringList Events;

    void Attach(TDataSet* ds) {
        auto rec = [this](const char* name) {
            return [this, name](TDataSet*) { Events << QString::fromLatin1(name); };
        };
        ds->BeforeOpen = rec("BeforeOpen");
        ds->AfterOpen = rec("AfterOpen");
        ds->BeforeClose = rec("BeforeClose");
        ds->AfterClose = rec("AfterClose");
        ds->BeforeInsert = rec("BeforeInsert");
        ds->AfterInsert = rec("AfterInsert");
        ds->BeforeEdit = rec("BeforeEdit");
        ds->AfterEdit = rec("AfterEdit");
        ds->BeforePost = rec("BeforePost");
        ds->AfterPost = rec("AfterPost");
        ds->BeforeCancel = rec("BeforeCancel");
        ds->AfterCancel = rec("AfterCancel");
        ds->BeforeDelete = rec("BeforeDelete");
        ds->AfterDelete = rec("AfterDelete");
        ds->BeforeScroll = rec("BeforeScroll");
        ds->AfterScroll = rec("AfterScroll");
        ds->BeforeRefresh = rec("BeforeRefresh");
        ds->AfterRefresh = rec("AfterRefresh");
        ds->OnNewRecord = rec("OnNewRecord");
    }
    QString Take() {
        const QString s = Events.join(QLatin1Char(','));
        Events.clear();
        return s;
    }
};

/// Runs `f` and returns the message of the EDatabaseError it raised (empty when none).
template <typename F> QString DbError(F f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}
