#pragma once
// The in-memory string list: optional sorting with a duplicates rule, case-insensitive unless
// CaseSensitive, and change notices (OnChanging before, OnChange after) that an update bracket
// folds into one pair at its outermost level (sent even when nothing changed inside, as the host
// platform does).

#include "platform/rtl/TStrings.h"

#include <QList>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
    TStringList() = default;
    /// Copies keep the strings, objects, sorting and comparison rules (not the handlers).
    TStringList(const TStringList& other) : TStrings() { CopyFrom(other); }
    TStringList& operator=(const TStringList& other) {
        if (&other != this) CopyFrom(other);
        return *this;
    }
    explicit TStringList(const QStringList& items) { AddStrings(items); }

    int Count() const override { return int(FItems.size()); }
    QString Strings(int index) const override;
    /// Raises EStringListError "Operation not allowed on sorted list" when Sorted.
    void SetStrings(int index, const QString& s) override;
    QVariant Objects(int index) const override;
    void SetObjects(int index, const QVariant& object) override;
    /// Raises EStringListError "Operation not allowed on sorted list" when Sorted.
    void Insert(int index, const QString& s) override;
    void Delete(int index) override;
    void Clear() override;

    /// In a sorted list: skips (dupIgnore) or refuses (dupError: "String list does not allow
    /// duplicates") a string already present; returns its position.
    int Add(const QString& s) override;
    int IndexOf(const QString& s) const override;
    /// Binary search of a sorted list: true when found; `index` = its position or where it goes.
    bool Find(const QString& s, int& index) const;
    void Sort();
    /// Stable sort with a comparison (< 0, 0, > 0) on positions of this list.
    void CustomSort(const std::function<int(TStringList& list, int a, int b)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    TDuplicates Duplicates = TDuplicates::dupIgnore;

    std::function<void(TStringList* sender)> OnChange;
    std::function<void(TStringList* sender)> OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString& a, const QString& b) const override;
    void Changing();
    void Changed();

private:
    struct Item {
        QString text;
        QVariant object;
    };
    void CheckIndex(int index) const;
    void CopyFrom(const TStringList& other);
    void InsertItem(int index, const QString& s, const QVariant& object);

    QList<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
};
