#include "platform/rtl/TStrings.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"

void TStrings::Error(int index) const {
    throw EStringListError(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
}

int TStrings::CompareStrings(const QString& a, const QString& b) const {
    return a.compare(b, Qt::CaseInsensitive);
}

int TStrings::Add(const QString& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString& s, const QVariant& object) {
    // Add decides the position, which in a sorted list need not be the end. If it returns the
    // index of a string already present, that string's object is replaced.
    const int index = Add(s);
    SetObjects(index, object);
    return index;
}

void TStrings::InsertObject(int index, const QString& s, const QVariant& object) {
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    TOnExit restore([&] { EndUpdate(); });
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Strings(i), other.Objects(i));
}

void TStrings::AddStrings(const QStringList& list) {
    BeginUpdate();
    TOnExit restore([&] { EndUpdate(); });
    for (const QString& s : list)
        Add(s);
}

void TStrings::Assign(const TStrings& other) {
    if (&other == this) return;
    BeginUpdate();
    TOnExit restore([&] { EndUpdate(); });
    Clear();
    Delimiter = other.Delimiter;
    QuoteChar = other.QuoteChar;
    NameValueSeparator = other.NameValueSeparator;
    StrictDelimiter = other.StrictDelimiter;
    AddStrings(other);
}

// `to` is the position after the removal: moving 0 to 2 in A, B, C first leaves B, C and then
// gives B, C, A.
void TStrings::Move(int from, int to) {
    if (from == to) return;
    BeginUpdate();
    const QString s = Strings(from);
    const QVariant o = Objects(from);
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

void TStrings::Exchange(int a, int b) {
    BeginUpdate();
    // Both parts of the first item are saved because the next steps overwrite them.
    const QString sa = Strings(a);
    const QVariant oa = Objects(a);
    SetStrings(a, Strings(b));
    SetObjects(a, Objects(b));
    SetStrings(b, sa);
    SetObjects(b, oa);
    EndUpdate();
}

int TStrings::IndexOf(const QString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Strings(i), s) == 0) return i;
    return -1;
}

// Only lines that contain the separator count, so a line "Color" is not found under the name
// "Color". The first match wins.
int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString line = Strings(i);
        const qsizetype sep = line.indexOf(NameValueSeparator);
        if (sep >= 0 && CompareStrings(line.left(sep), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const QVariant& object) const {
    for (int i = 0; i < Count(); ++i)
        if (Objects(i) == object) return i;
    return -1;
}

QString TStrings::Names(int index) const {
    const QString line = Strings(index);
    const qsizetype sep = line.indexOf(NameValueSeparator);
    return sep >= 0 ? line.left(sep) : QString();
}

// Splits at the first separator only: with "=" as separator, "a=b=c" has the name "a" and the
// value "b=c".
QString TStrings::ValueFromIndex(int index) const {
    const QString line = Strings(index);
    const qsizetype sep = line.indexOf(NameValueSeparator);
    return sep >= 0 ? line.mid(sep + 1) : QString();
}

// An empty value deletes the line instead of storing it. A negative index adds a new line, which
// has no name and so starts with the separator.
void TStrings::SetValueFromIndex(int index, const QString& value) {
    if (value.isEmpty()) {
        if (index >= 0) Delete(index);
        return;
    }
    if (index < 0) index = Add(QString());
    SetStrings(index, Names(index) + NameValueSeparator + value);
}

QString TStrings::Values(const QString& name) const {
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

// An empty value removes the entry, so a stored "name=" can't be made this way. An existing line
// keeps its position and its own spelling of the name.
void TStrings::SetValues(const QString& name, const QString& value) {
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0) Delete(index);
    } else if (index >= 0) {
        SetStrings(index, Names(index) + NameValueSeparator + value);
    } else {
        Add(name + NameValueSeparator + value);
    }
}

// Every line ends with a break, the last one too. SetText adds no extra line for a final break, so
// the two match.
QString TStrings::Text() const {
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += Strings(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStrings::SetText(const QString& text) {
    BeginUpdate();
    TOnExit restore([&] { EndUpdate(); });
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        Add(text.mid(start, end - start));
        if (end < n) {
            const bool cr = text[end] == QLatin1Char('\r');
            ++end;
            if (cr && end < n && text[end] == QLatin1Char('\n')) ++end;
        }
        start = end;
    }
}

QString TStrings::CommaText() const {
    return JoinDelimited(QLatin1Char(','), QLatin1Char('"'), false);
}

void TStrings::SetCommaText(const QString& text) {
    SplitDelimited(text, QLatin1Char(','), QLatin1Char('"'), false);
}

QString TStrings::DelimitedText() const {
    return JoinDelimited(Delimiter, QuoteChar, StrictDelimiter);
}

void TStrings::SetDelimitedText(const QString& text) {
    SplitDelimited(text, Delimiter, QuoteChar, StrictDelimiter);
}

QString TStrings::JoinDelimited(QChar delimiter, QChar quoteChar, bool strict) const {
    // A single empty string is written as two quote characters; as empty text it would read back
    // as a list with no items.
    if (Count() == 1 && Strings(0).isEmpty()) return QString(2, quoteChar);
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const QString s = Strings(i);
        bool quote = false;
        // Quotes are needed where SplitDelimited would break the item or misread it. Blanks and
        // control characters matter only when not strict, because only then do they separate
        // items.
        for (QChar c : s)
            if (c == quoteChar || c == delimiter || (!strict && c <= QLatin1Char(' '))) quote = true;
        if (i > 0) text += delimiter;
        if (quote) {
            QString inner = s;
            // Quote characters inside are doubled: with the usual double quote, a"b is written as
            // "a""b".
            inner.replace(QString(quoteChar), QString(2, quoteChar));
            text += quoteChar + inner + quoteChar;
        } else {
            text += s;
        }
    }
    return text;
}

void TStrings::SplitDelimited(const QString& text, QChar delimiter, QChar quoteChar, bool strict) {
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c <= QLatin1Char(' '); };
    BeginUpdate();
    TOnExit restore([&] { EndUpdate(); });
    Clear();
    qsizetype p = 0;
    const qsizetype n = text.size();
    if (!strict)
        while (p < n && blank(text[p]))
            ++p;
    while (p < n) {
        QString item;
        if (text[p] == quoteChar) {
            // A quoted item ends at the first single quote character; doubled ones stand for one.
            ++p;
            while (p < n) {
                if (text[p] == quoteChar) {
                    if (p + 1 < n && text[p + 1] == quoteChar) {
                        item += quoteChar;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != delimiter && (strict || text[p] > QLatin1Char(' ')))
                ++p;
            item = text.mid(start, p - start);
        }
        Add(item);
        if (!strict)
            while (p < n && blank(text[p]))
                ++p;
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n) Add(QString());
            ++p;
            if (!strict)
                while (p < n && blank(text[p]))
                    ++p;
        }
    }
}

// Copies the strings only; the objects are left behind.
QStringList TStrings::ToStringList() const {
    QStringList list;
    for (int i = 0; i < Count(); ++i)
        list.append(Strings(i));
    return list;
}

// Compares strings position by position and exactly, so case counts here even where IndexOf
// ignores it. Objects are not compared.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) != other.Strings(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // The count is already 1 when SetUpdateState runs, and inner levels only raise it.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count can't go below zero.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const QString& path) {
    // The file is read before SetText clears anything, so a read that throws leaves the list as it
    // was.
    SetText(ReadTextFile(path));
}

void TStrings::SaveToFile(const QString& path, TTextEncoding encoding) const {
    WriteTextFile(path, Text(), encoding);
}
