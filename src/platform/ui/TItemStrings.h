#pragma once
// The item list of a list control (Items of a combo, list box or radio group; Lines of a memo):
// a list of strings with an object per string, that tells its control after every change
// (once per outermost BeginUpdate/EndUpdate).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TItemStrings {
public:
    int Count() const { return int(FStrings.size()); }
    /// The i-th string; raises EStringListError "List index out of bounds (i)" outside 0..Count-1.
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& value);
    QVariant Objects(int index) const;
    void SetObjects(int index, const QVariant& value);

    int Add(const QString& s);
    int AddObject(const QString& s, const QVariant& object);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, const QVariant& object);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    /// Case-insensitive search, -1 when absent.
    int IndexOf(const QString& s) const;
    int IndexOfObject(const QVariant& object) const;

    /// Lines joined with CR LF, each line terminated.
    QString Text() const;
    /// Splits on CR, LF or CR LF.
    void SetText(const QString& value);
    QString CommaText() const;
    void SetCommaText(const QString& value);

    QStringList ToStringList() const { return FStrings; }
    void Assign(const QStringList& strings);
    void Assign(const TItemStrings& source);
    void AddStrings(const QStringList& strings);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    void Sort();

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    /// Told after each change (the owning control re-reads the list).
    std::function<void()> OnChange;

    /// Updates the list from the widget side without telling the control back.
    void SetFromWidget(const QStringList& strings);

private:
    void CheckIndex(int index) const;
    void Changed();
    int SortedInsertIndex(const QString& s) const;

    QStringList FStrings;
    QVariantList FObjects;
    bool FSorted = false;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};
