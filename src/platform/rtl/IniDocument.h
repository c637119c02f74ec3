#pragma once
// The lines of an INI file, kept as read, so that rewriting it leaves every other section, key,
// comment and blank line where it was. Sections and keys match without regard to case; the first
// of duplicates wins; lines before the first section and lines without '=' are kept but ignored.
// Keys and values are trimmed of surrounding blanks and otherwise taken verbatim.

#include "platform/rtl/TextFiles.h"

#include <QString>
#include <QStringList>

class IniDocument {
public:
    /// Parses text split at CR, LF or CR LF; remembers the line-break style.
    void Parse(const QString& text);
    QString ToText() const;
    /// Reads the file; a missing file is an empty document. Raises EFOpenError when unreadable.
    void Load(const QString& path);
    /// Writes the file atomically, creating its folder. Raises EIniFileException
    /// "Unable to write to <path>".
    void Save(const QString& path) const;

    bool HasSection(const QString& section) const { return FindSection(section) >= 0; }
    bool HasKey(const QString& section, const QString& key) const;
    /// The value, or `defaultValue` when the section or key is missing.
    QString Read(const QString& section, const QString& key, const QString& defaultValue) const;
    /// Replaces the value in place, or appends the key after the last entry of its section, or
    /// appends the section at the end. Raises EIniFileException for text that cannot be stored: a
    /// line break anywhere, an empty key, a key with '=' or starting with '[' or ';', a section
    /// name with ']'.
    void Write(const QString& section, const QString& key, const QString& value);
    void AddSection(const QString& section);
    QStringList Keys(const QString& section) const;
    QStringList KeyValues(const QString& section) const;
    QStringList Sections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    void Clear() { FLines.clear(); }

    TTextEncoding Encoding = TTextEncoding::UTF8;
    QString LineBreak = QStringLiteral("\r\n");

private:
    // Index of the section's header line, -1 when absent.
    int FindSection(const QString& section) const;
    // One past the last line of the section that starts at `header`.
    int SectionEnd(int header) const;
    int FindKey(int header, const QString& key) const;
    static bool ParseHeader(const QString& line, QString& name);
    static bool ParseEntry(const QString& line, QString& key, QString& value);

    QStringList FLines;
};
