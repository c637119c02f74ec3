#pragma once
// An INI file read once into memory; changes stay there until UpdateFile writes them back.

#include "platform/rtl/IniDocument.h"
#include "platform/rtl/TCustomIniFile.h"

class TMemIniFile : public TCustomIniFile {
public:
    /// Reads the file now; a missing file is empty.
    explicit TMemIniFile(const QString& fileName);

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TStrings& strings) override;
    void ReadSections(TStrings& strings) override;
    void ReadSectionValues(const QString& section, TStrings& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

    /// Points UpdateFile at another file; with `reload`, reads it, dropping unsaved changes.
    void Rename(const QString& fileName, bool reload);
    void Clear() { FDocument.Clear(); }
    void GetStrings(TStrings& strings) const;
    void SetStrings(const TStrings& strings);

protected:
    IniDocument FDocument;
    QString FPath;
};
