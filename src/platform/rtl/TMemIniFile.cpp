/*
 * Keeps an INI file as a document in memory. The constructor loads FDocument from FPath, the read
 * and change methods then touch only FDocument, and UpdateFile saves it to FPath.
 */
#include "platform/rtl/TMemIniFile.h"

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName), FPath(FileName()) {
    FDocument.Load(FPath);
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
    return FDocument.Read(section, ident, defaultValue);
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    FDocument.Write(section, ident, value);
}

// Replaces whatever the list held with the section's key names. The update bracket folds the
// clearing and the adding into one pair of change notices.
void TMemIniFile::ReadSection(const QString& section, TStrings& strings) {
    strings.BeginUpdate();
    strings.Clear();
    strings.AddStrings(FDocument.Keys(section));
    strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& strings) {
    strings.BeginUpdate();
    strings.Clear();
    strings.AddStrings(FDocument.Sections());
    strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(const QString& section, TStrings& strings) {
    strings.BeginUpdate();
    strings.Clear();
    strings.AddStrings(FDocument.KeyValues(section));
    strings.EndUpdate();
}

void TMemIniFile::EraseSection(const QString& section) {
    FDocument.EraseSection(section);
}
void TMemIniFile::DeleteKey(const QString& section, const QString& ident) {
    FDocument.DeleteKey(section, ident);
}
// Saves the whole document whether or not anything has changed since it was loaded.
void TMemIniFile::UpdateFile() {
    FDocument.Save(FPath);
}

// Without `reload` FDocument keeps its contents, so the next UpdateFile writes the old file's
// entries to the new path.
void TMemIniFile::Rename(const QString& fileName, bool reload) {
    FPath = SuitePath(fileName);
    if (reload) FDocument.Load(FPath);
}

void TMemIniFile::GetStrings(TStrings& strings) const {
    strings.SetText(FDocument.ToText());
}
void TMemIniFile::SetStrings(const TStrings& strings) {
    FDocument.Parse(strings.Text());
}
