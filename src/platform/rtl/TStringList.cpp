/*
 * Stores each string together with its object and keeps the list in order when sorting is on.
 * Changes run between Changing and Changed, which stay silent inside an update bracket;
 * SetUpdateState sends the notices at its two ends. In a sorted list Add and IndexOf rely on the
 * binary search in Find, which works only while the items are ordered by CompareStrings. That is
 * why placing text at a chosen position is refused there, and why a new case rule sorts again.
 */
#include "platform/rtl/TStringList.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

void TStringList::CopyFrom(const TStringList& other) {
    BeginUpdate();
    // With sorting off, Assign appends each string as it comes, so the order is copied exactly and
    // no duplicates are skipped or refused.
    FSorted = false;
    Assign(other);
    Duplicates = other.Duplicates;
    FCaseSensitive = other.FCaseSensitive;
    FSorted = other.FSorted; // the copied order is already sorted by the same rule
    EndUpdate();
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= FItems.size()) Error(index);
}

QString TStringList::Strings(int index) const {
    CheckIndex(index);
    return FItems[index].text;
}

void TStringList::SetStrings(int index, const QString& s) {
    if (FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    Changing();
    FItems[index].text = s;
    Changed();
}

QVariant TStringList::Objects(int index) const {
    CheckIndex(index);
    return FItems[index].object;
}

// Allowed on a sorted list too, since objects play no part in the order.
void TStringList::SetObjects(int index, const QVariant& object) {
    CheckIndex(index);
    Changing();
    FItems[index].object = object;
    Changed();
}

// Checks neither the range nor the sorting; callers pass an index that is already valid.
void TStringList::InsertItem(int index, const QString& s, const QVariant& object) {
    Changing();
    FItems.insert(index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const QString& s) {
    if (FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > FItems.size()) Error(index);
    InsertItem(index, s, QVariant());
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    FItems.removeAt(index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list sends no notices.
    if (FItems.isEmpty()) return;
    Changing();
    FItems.clear();
    Changed();
}

// The Duplicates rule applies only while the list is sorted; otherwise the string is appended.
// With "a" and "c" in a sorted list, adding "b" makes Find return false with index 1, and "b" goes
// in there. Under dupAccept an equal string goes in front of those already present.
int TStringList::Add(const QString& s) {
    if (!FSorted) {
        const int index = Count();
        InsertItem(index, s, QVariant());
        return index;
    }
    int index = 0;
    if (Find(s, index)) {
        if (Duplicates == TDuplicates::dupIgnore) return index;
        if (Duplicates == TDuplicates::dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s, QVariant());
    return index;
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
    return a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int TStringList::IndexOf(const QString& s) const {
    if (!FSorted) return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString& s, int& index) const {
    // Lower bound, so that with duplicates the first equal string is found.
    int low = 0, high = Count();
    while (low < high) {
        const int mid = (low + high) / 2;
        // Moving `high` down on equality leads to the first match: searching "b" in a, b, b, c
        // tries positions 2, 1 and 0 and ends at 1.
        if (CompareStrings(FItems[mid].text, s) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low;
    return low < Count() && CompareStrings(FItems[low].text, s) == 0;
}

void TStringList::Sort() {
    CustomSort([](TStringList& list, int a, int b) {
        return list.CompareStrings(list.FItems[a].text, list.FItems[b].text);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList& list, int a, int b)>& compare) {
    if (FItems.size() < 2) return;
    Changing();
    // Sort positions against the untouched list, then rearrange once.
    QList<int> order(FItems.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // The comparison receives positions in FItems, so the items must stay put until the order is
    // known. For c, a, b the order becomes 1, 2, 0, and the loop below builds a, b, c with their
    // objects.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.append(FItems[i]);
    FItems = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (value == FSorted) return;
    // Sorts before the flag is set, so the search never meets an unordered list. Duplicates
    // already present stay, and turning sorting off leaves the order as it is.
    if (value) Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == FCaseSensitive) return;
    FCaseSensitive = value;
    // The old order may not fit the new comparison, and Find would then miss strings.
    if (FSorted) Sort();
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    // Called while the count is still (or already) non-zero, so notify directly.
    if (updating) {
        if (OnChanging) OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}
