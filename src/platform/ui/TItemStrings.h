#pragma once
// The item list of a list control (Items of a combo, list box or radio group; Lines of a memo):
// a TStrings that tells its control after every change (once per outermost update bracket).

#include "platform/rtl/TStrings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TItemStrings : public TStrings {
public:
    int Count() const override { return int(FStrings.size()); }
    QString Strings(int index) const override;
    void SetStrings(int index, const QString& value) override;
    QVariant Objects(int index) const override;
    void SetObjects(int index, const QVariant& value) override;
    void Insert(int index, const QString& s) override;
    void Delete(int index) override;
    void Clear() override;
    /// Appends, or in a sorted list inserts in order (case-insensitive).
    int Add(const QString& s) override;
    void Assign(const TStrings& source) override;
    using TStrings::AddStrings;

    /// Replaces the strings (objects cleared).
    void Assign(const QStringList& strings);
    QStringList ToStringList() const { return FStrings; }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);

    /// Told after each change (the owning control re-reads the list).
    std::function<void()> OnChange;

    /// Updates the list from the widget side without telling the control back.
    void SetFromWidget(const QStringList& strings);

protected:
    void SetUpdateState(bool updating) override;

private:
    void CheckIndex(int index) const;
    void Changed();
    void Sort();

    QStringList FStrings;
    QVariantList FObjects;
    bool FSorted = false;
    bool FChangedInUpdate = false;
};
