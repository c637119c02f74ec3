/*
 * Keeps the strings and their objects in two parallel lists, where index i in one belongs to index
 * i in the other. Edits end in Changed(), which calls OnChange at once or, inside an update
 * bracket, only notes that something changed. SetUpdateState() then sends that one call when the
 * bracket closes.
 */
#include "platform/ui/TItemStrings.h"

#include <algorithm>
#include <numeric>

void TItemStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Error(index);
}

QString TItemStrings::Strings(int index) const {
    CheckIndex(index);
    return FStrings.at(index);
}

void TItemStrings::SetStrings(int index, const QString& value) {
    CheckIndex(index);
    FStrings[index] = value;
    Changed();
}

QVariant TItemStrings::Objects(int index) const {
    CheckIndex(index);
    return FObjects.at(index);
}

void TItemStrings::SetObjects(int index, const QVariant& value) {
    CheckIndex(index);
    FObjects[index] = value;
}

int TItemStrings::Add(const QString& s) {
    if (!FSorted) return TStrings::Add(s);
    // Equal strings go after those already there: adding "b" to a, b, b, c gives index 3.
    auto it =
        std::upper_bound(FStrings.begin(), FStrings.end(), s,
                         [this](const QString& a, const QString& b) { return CompareStrings(a, b) < 0; });
    const int index = int(it - FStrings.begin());
    Insert(index, s);
    return index;
}

void TItemStrings::Insert(int index, const QString& s) {
    // Count() itself is allowed here, unlike in CheckIndex(), and means append.
    if (index < 0 || index > Count()) Error(index);
    FStrings.insert(index, s);
    FObjects.insert(index, QVariant());
    Changed();
}

void TItemStrings::Delete(int index) {
    CheckIndex(index);
    FStrings.removeAt(index);
    FObjects.removeAt(index);
    Changed();
}

void TItemStrings::Clear() {
    if (FStrings.isEmpty()) return;
    FStrings.clear();
    FObjects.clear();
    Changed();
}

void TItemStrings::Assign(const TStrings& source) {
    if (&source == this) return;
    BeginUpdate();
    TStrings::Assign(source);
    if (FSorted) Sort();
    EndUpdate();
}

void TItemStrings::Assign(const QStringList& strings) {
    FStrings = strings;
    // Null objects, one per string, must exist before Sort(), which reads both lists at each
    // index.
    FObjects = QVariantList(strings.size());
    if (FSorted) Sort();
    Changed();
}

void TItemStrings::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    if (FSorted) {
        Sort();
        Changed();
    }
}

// Sorts indexes instead of strings so that each object moves with its string: b, a, c gives the
// order 1, 0, 2. Equal strings keep their order. Callers must report the change themselves.
void TItemStrings::Sort() {
    std::vector<int> order(FStrings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return CompareStrings(FStrings.at(a), FStrings.at(b)) < 0; });
    QStringList strings;
    QVariantList objects;
    for (int i : order) {
        strings << FStrings.at(i);
        objects << FObjects.at(i);
    }
    FStrings = strings;
    FObjects = objects;
}

void TItemStrings::SetFromWidget(const QStringList& strings) {
    if (strings == FStrings) return;
    FStrings = strings;
    FObjects.resize(strings.size());
}

void TItemStrings::SetUpdateState(bool updating) {
    if (updating || !FChangedInUpdate) return;
    FChangedInUpdate = false;
    if (OnChange) OnChange();
}

void TItemStrings::Changed() {
    if (UpdateCount() > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnChange) OnChange();
}
