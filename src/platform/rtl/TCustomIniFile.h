#pragma once
// The INI file interface of the host platform. Values are strings kept verbatim; the typed
// readers fall back to the default when the text does not convert.

#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TStrings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TCustomIniFile {
public:
    /// A suite path ("c:\Tesmar\Version\textos.ini") is mapped below the suite root.
    explicit TCustomIniFile(const QString& fileName) : FFileName(SuitePath(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    /// The local path of the file.
    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    /// Key names of the section, in file order.
    virtual void ReadSection(const QString& section, TStrings& strings) = 0;
    virtual void ReadSections(TStrings& strings) = 0;
    /// "name=value" lines of the section, in file order.
    virtual void ReadSectionValues(const QString& section, TStrings& strings) = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    /// Writes pending changes to the file.
    virtual void UpdateFile() = 0;

    /// Decimal or hexadecimal ("$1F", "0x1F").
    int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    void WriteInteger(const QString& section, const QString& ident, int value);
    /// Any integer but 0 is true; written as "1" / "0".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    void WriteBool(const QString& section, const QString& ident, bool value);
    /// With the decimal separator of the format settings.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue);
    void WriteFloat(const QString& section, const QString& ident, double value);
    /// In the short date format of the format settings.
    QDate ReadDate(const QString& section, const QString& ident, const QDate& defaultValue);
    void WriteDate(const QString& section, const QString& ident, const QDate& value);
    QDateTime ReadDateTime(const QString& section, const QString& ident, const QDateTime& defaultValue);
    void WriteDateTime(const QString& section, const QString& ident, const QDateTime& value);

    /// True when the section holds at least one key.
    virtual bool SectionExists(const QString& section);
    virtual bool ValueExists(const QString& section, const QString& ident);

private:
    QString FFileName;
};
