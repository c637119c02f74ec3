/*
 * Keeps an INI file as its list of lines and edits that list in place, so comments, blank lines
 * and unrecognised text survive a load and save. There is no index: each lookup parses lines
 * again, going from the section header to the section's end and then to the key. The line numbers
 * passed between the Find methods hold only until a line is inserted or removed. Load and Save
 * share the encoding and line break, so a file is written back in the form it was read.
 */
#include "platform/rtl/IniDocument.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void IniDocument::Parse(const QString& text) {
    FLines.clear();
    // Only text with "\n" and no "\r\n" keeps "\n". Empty text, a single line and mixed breaks all
    // get "\r\n" on output.
    LineBreak = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                    ? QStringLiteral("\r\n")
                    : QStringLiteral("\n");
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Accepts "\r\n", "\n" and a lone "\r" as breaks. "a\r\n\r\nb" gives "a", "" and "b"; a break
    // at the very end adds no empty line, since ToText puts one after every line.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        FLines.append(text.mid(start, end - start));
        if (end < n) {
            const bool cr = text[end] == QLatin1Char('\r');
            ++end;
            if (cr && end < n && text[end] == QLatin1Char('\n')) ++end;
        }
        start = end;
    }
}

QString IniDocument::ToText() const {
    QString text;
    for (const QString& line : FLines)
        text += line + LineBreak;
    return text;
}

void IniDocument::Load(const QString& path) {
    // A missing file counts as an empty document, not an error; the line break and encoding keep
    // their current values.
    if (!QFileInfo::exists(path)) {
        FLines.clear();
        return;
    }
    Parse(ReadTextFile(path, &Encoding));
}

void IniDocument::Save(const QString& path) const {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
    // Callers see a file that cannot be created as the same exception as a folder that cannot be
    // made; other exceptions pass through.
    try {
        WriteTextFile(path, ToText(), Encoding);
    } catch (const EFCreateError&) {
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
    }
}

// Text after the first "]" is ignored, so "[ Main ] x" names "Main". A line with "[" but no "]" is
// no header and does not end a section.
bool IniDocument::ParseHeader(const QString& line, QString& name) {
    const QString t = Trim(line);
    if (!t.startsWith(QLatin1Char('['))) return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    name = Trim(t.mid(1, close - 1));
    return true;
}

// Splits at the first "=", so "path = a=b" gives key "path" and value "a=b". An empty key returns
// false after both outputs have been overwritten, so use them only on true.
bool IniDocument::ParseEntry(const QString& line, QString& key, QString& value) {
    const QString t = TrimLeft(line);
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('['))) return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    key = Trim(t.left(eq));
    value = Trim(t.mid(eq + 1));
    return !key.isEmpty();
}

// Ignores case and returns the first match, so when a name occurs twice, lookups see only the
// first section.
int IniDocument::FindSection(const QString& section) const {
    QString name;
    for (int i = 0; i < FLines.size(); ++i)
        if (ParseHeader(FLines[i], name) && name.compare(Trim(section), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int IniDocument::SectionEnd(int header) const {
    QString name;
    int i = header + 1;
    while (i < FLines.size() && !ParseHeader(FLines[i], name))
        ++i;
    return i;
}

int IniDocument::FindKey(int header, const QString& key) const {
    // Lets callers pass the result of FindSection straight in, with -1 for a missing section.
    if (header < 0) return -1;
    const int end = SectionEnd(header);
    const QString wanted = Trim(key);
    QString k, v;
    for (int i = header + 1; i < end; ++i)
        if (ParseEntry(FLines[i], k, v) && k.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IniDocument::HasKey(const QString& section, const QString& key) const {
    return FindKey(FindSection(section), key) >= 0;
}

QString IniDocument::Read(const QString& section, const QString& key, const QString& defaultValue) const {
    const int line = FindKey(FindSection(section), key);
    // The default is for a missing key only; "key=" yields an empty string.
    if (line < 0) return defaultValue;
    QString k, v;
    ParseEntry(FLines[line], k, v);
    return v;
}

// Sets the new header off with a blank line unless the document is empty or already ends in one.
// The header becomes the last line, which Write relies on to find it.
void IniDocument::AddSection(const QString& section) {
    if (FindSection(section) >= 0) return;
    if (!FLines.isEmpty() && !Trim(FLines.last()).isEmpty()) FLines.append(QString());
    FLines.append(QLatin1Char('[') + Trim(section) + QLatin1Char(']'));
}

void IniDocument::Write(const QString& section, const QString& key, const QString& value) {
    // Text that would read back as another line, section or key cannot be stored.
    const auto breaksLine = [](const QString& t) {
        return t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n'));
    };
    const QString k = Trim(key);
    if (breaksLine(value) || breaksLine(key) || breaksLine(section) || k.isEmpty() ||
        k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) ||
        section.contains(QLatin1Char(']')))
        throw EIniFileException(
            QStringLiteral("Unable to write to %1").arg(section + QLatin1Char('\\') + key));
    int header = FindSection(section);
    if (header < 0) {
        AddSection(section);
        header = int(FLines.size()) - 1;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        // Keep the key as spelled in the file.
        QString k, v;
        ParseEntry(FLines[line], k, v);
        FLines[line] = k + QLatin1Char('=') + value;
        return;
    }
    // Steps back over trailing blank lines so the new key joins the section's body. With "[A]",
    // "x=1", "", "[B]" the section ends at 3 and the key goes in at 2, keeping the gap before
    // "[B]".
    int insertAt = SectionEnd(header);
    while (insertAt > header + 1 && Trim(FLines[insertAt - 1]).isEmpty())
        --insertAt;
    FLines.insert(insertAt, Trim(key) + QLatin1Char('=') + value);
}

QStringList IniDocument::Keys(const QString& section) const {
    QStringList keys;
    const int header = FindSection(section);
    if (header < 0) return keys;
    QString k, v;
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (ParseEntry(FLines[i], k, v)) keys.append(k);
    return keys;
}

// Rebuilds each entry from its trimmed parts, so "a = 1" comes out as "a=1"; comments and other
// lines are left out.
QStringList IniDocument::KeyValues(const QString& section) const {
    QStringList lines;
    const int header = FindSection(section);
    if (header < 0) return lines;
    QString k, v;
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (ParseEntry(FLines[i], k, v)) lines.append(k + QLatin1Char('=') + v);
    return lines;
}

QStringList IniDocument::Sections() const {
    QStringList sections;
    QString name;
    for (const QString& line : FLines)
        if (ParseHeader(line, name)) sections.append(name);
    return sections;
}

// Repeats because FindSection yields one match at a time, so sections with a repeated name all go,
// along with their comments and blank lines. Each pass removes at least the header, so the loop
// ends.
void IniDocument::EraseSection(const QString& section) {
    int header;
    while ((header = FindSection(section)) >= 0)
        FLines.remove(header, SectionEnd(header) - header);
}

void IniDocument::DeleteKey(const QString& section, const QString& key) {
    const int line = FindKey(FindSection(section), key);
    if (line >= 0) FLines.removeAt(line);
}
