#include "platform/ui/TItemStrings.h"

#include "platform/rtl/Exceptions.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

void TItemStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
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

int TItemStrings::SortedInsertIndex(const QString& s) const {
    auto it = std::upper_bound(FStrings.begin(), FStrings.end(), s, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return int(it - FStrings.begin());
}

int TItemStrings::Add(const QString& s) { return AddObject(s, QVariant()); }

int TItemStrings::AddObject(const QString& s, const QVariant& object) {
    const int index = FSorted ? SortedInsertIndex(s) : Count();
    FStrings.insert(index, s);
    FObjects.insert(index, object);
    Changed();
    return index;
}

void TItemStrings::Insert(int index, const QString& s) { InsertObject(index, s, QVariant()); }

void TItemStrings::InsertObject(int index, const QString& s, const QVariant& object) {
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FStrings.insert(index, s);
    FObjects.insert(index, object);
    Changed();
}

void TItemStrings::Delete(int index) {
    CheckIndex(index);
    FStrings.removeAt(index);
    FObjects.removeAt(index);
    Changed();
}

void TItemStrings::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from);
    CheckIndex(to);
    FStrings.move(from, to);
    FObjects.move(from, to);
    Changed();
}

void TItemStrings::Clear() {
    if (FStrings.isEmpty()) return;
    FStrings.clear();
    FObjects.clear();
    Changed();
}

int TItemStrings::IndexOf(const QString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (FStrings.at(i).compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TItemStrings::IndexOfObject(const QVariant& object) const { return int(FObjects.indexOf(object)); }

QString TItemStrings::Text() const {
    QString text;
    for (const QString& s : FStrings) text += s + QStringLiteral("\r\n");
    return text;
}

void TItemStrings::SetText(const QString& value) {
    QStringList lines = value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    Assign(lines);
}

QString TItemStrings::CommaText() const {
    QStringList parts;
    for (const QString& s : FStrings) {
        const bool quote = s.isEmpty() || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char(' ')) ||
                           s.contains(QLatin1Char('"'));
        parts << (quote ? QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                              QLatin1Char('"')
                        : s);
    }
    return parts.join(QLatin1Char(','));
}

void TItemStrings::SetCommaText(const QString& value) {
    QStringList items;
    int i = 0;
    const int n = int(value.size());
    while (i < n) {
        while (i < n && value.at(i) == QLatin1Char(' ')) ++i;
        if (i >= n) break;
        QString item;
        if (value.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (value.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && value.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += value.at(i++);
            }
            while (i < n && value.at(i) != QLatin1Char(',') && value.at(i) != QLatin1Char(' ')) ++i;
        } else {
            while (i < n && value.at(i) != QLatin1Char(',') && value.at(i) != QLatin1Char(' ')) item += value.at(i++);
        }
        items << item;
        while (i < n && value.at(i) == QLatin1Char(' ')) ++i;
        if (i < n && value.at(i) == QLatin1Char(',')) ++i;
    }
    Assign(items);
}

void TItemStrings::Assign(const QStringList& strings) {
    FStrings = strings;
    FObjects = QVariantList(strings.size());
    if (FSorted) Sort();
    Changed();
}

void TItemStrings::Assign(const TItemStrings& source) {
    if (&source == this) return;
    FStrings = source.FStrings;
    FObjects = source.FObjects;
    if (FSorted) Sort();
    Changed();
}

void TItemStrings::AddStrings(const QStringList& strings) {
    BeginUpdate();
    for (const QString& s : strings) Add(s);
    EndUpdate();
}

void TItemStrings::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    if (FSorted) {
        Sort();
        Changed();
    }
}

void TItemStrings::Sort() {
    std::vector<int> order(FStrings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return FStrings.at(a).compare(FStrings.at(b), Qt::CaseInsensitive) < 0;
    });
    QStringList strings;
    QVariantList objects;
    for (int i : order) {
        strings << FStrings.at(i);
        objects << FObjects.at(i);
    }
    FStrings = strings;
    FObjects = objects;
}

void TItemStrings::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        if (OnChange) OnChange();
    }
}

void TItemStrings::SetFromWidget(const QStringList& strings) {
    if (strings == FStrings) return;
    FStrings = strings;
    FObjects.resize(strings.size());
}

void TItemStrings::Changed() {
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnChange) OnChange();
}
