/*
 * Puts file access around the in-memory INI methods. The reads and changes here first call Reload,
 * which loads FPath into FDocument, then run the TMemIniFile method on that fresh document.
 * Changes finish by saving FDocument back to FPath.
 */
#include "platform/rtl/TIniFile.h"

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    Reload();
    return TMemIniFile::ReadString(section, ident, defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    // Loading first keeps entries that another program has written since the last call; saving an
    // older copy of the document would drop them.
    Reload();
    TMemIniFile::WriteString(section, ident, value);
    FDocument.Save(FPath);
}

void TIniFile::ReadSection(const QString& section, TStrings& strings) {
    Reload();
    TMemIniFile::ReadSection(section, strings);
}

void TIniFile::ReadSections(TStrings& strings) {
    Reload();
    TMemIniFile::ReadSections(strings);
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& strings) {
    Reload();
    TMemIniFile::ReadSectionValues(section, strings);
}

void TIniFile::EraseSection(const QString& section) {
    Reload();
    // Taken after the reload, so the comparison shows only what the erase changed. When the text
    // comes out the same, the file is not rewritten.
    const QString before = FDocument.ToText();
    TMemIniFile::EraseSection(section);
    if (FDocument.ToText() != before) FDocument.Save(FPath);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
    Reload();
    const QString before = FDocument.ToText();
    TMemIniFile::DeleteKey(section, ident);
    if (FDocument.ToText() != before) FDocument.Save(FPath);
}
