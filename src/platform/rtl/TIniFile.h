#pragma once
// An INI file read and written on every call, as the system's profile functions do: each read sees
// the file as it is now, each write is on disk (through a temporary file and a rename) when the
// call returns. A missing file reads as empty; writing creates the file and its folder.

#include "platform/rtl/TMemIniFile.h"

class TIniFile : public TMemIniFile {
public:
    explicit TIniFile(const QString& fileName) : TMemIniFile(fileName) {}

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) override;
    /// Raises EIniFileException "Unable to write to <file>" when the file cannot be written.
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, TStrings& strings) override;
    void ReadSections(TStrings& strings) override;
    void ReadSectionValues(const QString& section, TStrings& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    /// Nothing is pending: every write is already in the file.
    void UpdateFile() override {}

private:
    void Reload() { FDocument.Load(FPath); }
};
