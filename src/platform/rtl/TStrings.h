#pragma once
// The abstract list of strings with the host platform's behaviour: Text, CommaText and
// DelimitedText, name=value pairs, a QVariant "object" beside each string, update brackets.
// Storage lives in descendants (TStringList, the item lists of controls).

#include "platform/rtl/TextFiles.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    /// Raises EStringListError "List index out of bounds (i)" outside 0..Count-1.
    virtual QString Strings(int index) const = 0;
    virtual void SetStrings(int index, const QString& s) = 0;
    virtual QVariant Objects(int index) const = 0;
    virtual void SetObjects(int index, const QVariant& object) = 0;
    virtual void Insert(int index, const QString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    QString operator[](int index) const { return Strings(index); }

    /// Appends (or, in a sorted list, inserts in order); the position of the new string.
    virtual int Add(const QString& s);
    int AddObject(const QString& s, const QVariant& object);
    void InsertObject(int index, const QString& s, const QVariant& object);
    void Append(const QString& s) { Add(s); }
    void AddStrings(const TStrings& other);
    void AddStrings(const QStringList& list);
    /// Copies strings, objects and the delimiter settings of `other`.
    virtual void Assign(const TStrings& other);
    void Move(int from, int to);
    void Exchange(int a, int b);

    /// Position of `s` (case-insensitive unless the list says otherwise), -1 when absent.
    virtual int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const QVariant& object) const;
    bool Contains(const QString& s) const { return IndexOf(s) >= 0; }

    /// The part before the first name-value separator; "" when the line has none.
    QString Names(int index) const;
    /// The part after the first name-value separator; "" when the line has none.
    QString ValueFromIndex(int index) const;
    /// Sets the value of line `index` (a new line when index < 0); "" removes the line.
    void SetValueFromIndex(int index, const QString& value);
    /// The value of the first line named `name`; "" when absent.
    QString Values(const QString& name) const;
    /// Replaces the value, adds "name=value" when absent, removes the line when `value` is "".
    void SetValues(const QString& name, const QString& value);

    /// Every line followed by CR LF.
    QString Text() const;
    /// Splits at CR, LF or CR LF; a final line break adds no empty line.
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    /// Items joined by Delimiter; items holding the delimiter, the quote character or (unless
    /// StrictDelimiter) blanks are quoted.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);

    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');
    QChar NameValueSeparator = QLatin1Char('=');
    bool StrictDelimiter = false;

    QStringList ToStringList() const;
    bool Equals(const TStrings& other) const;

    /// Update brackets: descendants notify once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    /// Reads a UTF-8, UTF-16 (with mark) or Windows-1252 file. Raises EFOpenError.
    void LoadFromFile(const QString& path);
    /// Writes Text as UTF-8 (or the given encoding), replacing the file atomically.
    void SaveToFile(const QString& path, TTextEncoding encoding = TTextEncoding::UTF8) const;

protected:
    /// Called with true when the outermost update starts and false when it ends.
    virtual void SetUpdateState(bool /*updating*/) {}
    /// How two strings compare for IndexOf and the name lookups.
    virtual int CompareStrings(const QString& a, const QString& b) const;
    [[noreturn]] void Error(int index) const;

private:
    QString JoinDelimited(QChar delimiter, QChar quoteChar, bool strict) const;
    void SplitDelimited(const QString& text, QChar delimiter, QChar quoteChar, bool strict);

    int FUpdateCount = 0;
};
