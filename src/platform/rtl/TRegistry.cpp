/*
 * Answers registry calls from one INI file per root key. The object remembers only the root, the
 * open key's path and whether that key is read-only; no document is kept between calls. A method
 * that takes a key runs it through Resolve, loads the file and looks for the key with keyIn, while
 * the value methods work in the section of the open key. Changes are made to the freshly loaded
 * document and saved before the method returns.
 */
#include "platform/rtl/TRegistry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniDocument.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TStringList.h"

namespace {

// Values of the root itself live in this section.
const QString kRootSection = QStringLiteral("\\");

// An open path is empty at the root. Resolve drops empty parts, so it can't produce a lone
// backslash and no key can take the root section's name.
QString sectionOf(const QString& path) {
    return path.isEmpty() ? kRootSection : path;
}
// The default (unnamed) value is stored under this key.
QString valueKey(const QString& name) {
    return name.isEmpty() ? QStringLiteral("@") : name;
}

// A handle that matches none of the cases shares the HKEY_CURRENT_USER file.
QString rootName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    default:
        return QStringLiteral("HKEY_CURRENT_USER");
    }
}

IniDocument load(const QString& file) {
    IniDocument doc;
    doc.Load(file);
    return doc;
}

// A key also exists when only something below it has a section: "Software\Tesmar" alone makes
// "Software" exist. The backslash in the prefix keeps "Soft" from matching it. The root, an empty
// path, always exists.
bool keyIn(const IniDocument& doc, const QString& path) {
    if (path.isEmpty() || doc.HasSection(path)) return true;
    const QString prefix = path + QLatin1Char('\\');
    for (const QString& section : doc.Sections())
        if (section.startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

void TRegistry::SetRootKey(HKEY root) {
    // The open path belongs to the former root's file, so it must not carry over to the new one.
    CloseKey();
    FRootKey = root;
}

QString TRegistry::FileName() const {
    return TesmarRoot() + QStringLiteral("/Registro/") + rootName(FRootKey) + QStringLiteral(".ini");
}

// Turns a key into a full path without a leading backslash. With "Software\Tesmar" open,
// "Viewer/Fonts" becomes "Software\Tesmar\Viewer\Fonts", "\Other" becomes "Other", an empty key
// gives the open key itself and "\" gives the root.
QString TRegistry::Resolve(const QString& key) const {
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool absolute = path.startsWith(QLatin1Char('\\'));
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = Trim(part);
    // SkipEmptyParts ran before the trimming, so a part made only of spaces becomes empty here and
    // has to be removed separately.
    parts.removeAll(QString());
    const QString relative = parts.join(QLatin1Char('\\'));
    if (absolute || FCurrentPath.isEmpty()) return relative;
    return relative.isEmpty() ? FCurrentPath : FCurrentPath + QLatin1Char('\\') + relative;
}

bool TRegistry::KeyExists(const QString& key) const {
    return keyIn(load(FileName()), Resolve(key));
}

// The open path and the read-only flag change only at the end, so a call that returns false leaves
// the previous key open.
bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QString path = Resolve(key);
    IniDocument doc = load(FileName());
    // All the KEY_WRITE bits must be present. KEY_READ shares one of them (0x20019 & 0x20006 =
    // 0x20000), so a test for non-zero would take read access for write access.
    const bool writable = (Access & KEY_WRITE) == KEY_WRITE;
    if (!keyIn(doc, path)) {
        if (!canCreate || !writable) return false;
        doc.AddSection(path);
        try {
            doc.Save(FileName());
        } catch (const EIniFileException&) {
            return false;
        }
    }
    FCurrentPath = path;
    FReadOnly = !writable;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    const QString path = Resolve(key);
    if (!keyIn(load(FileName()), path)) return false;
    FCurrentPath = path;
    // Read-only whatever Access allows; WriteString and DeleteValue check this flag.
    FReadOnly = true;
    return true;
}

// Creates the key without opening it. A key that already exists counts as success and the file is
// not written.
bool TRegistry::CreateKey(const QString& key) {
    const QString path = Resolve(key);
    IniDocument doc = load(FileName());
    if (keyIn(doc, path)) return true;
    doc.AddSection(path);
    try {
        doc.Save(FileName());
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

bool TRegistry::DeleteKey(const QString& key) {
    const QString path = Resolve(key);
    // The root can't be deleted.
    if (path.isEmpty()) return false;
    IniDocument doc = load(FileName());
    if (!keyIn(doc, path)) return false;
    const QString prefix = path + QLatin1Char('\\');
    for (const QString& section : doc.Sections())
        if (section.compare(path, Qt::CaseInsensitive) == 0 ||
            section.startsWith(prefix, Qt::CaseInsensitive))
            doc.EraseSection(section);
    try {
        doc.Save(FileName());
    } catch (const EIniFileException&) {
        return false;
    }
    // Runs only after a successful save. If the open key was the deleted one or lay below it, the
    // object falls back to the root: with "A\B" open, deleting "\A" closes it.
    if (FCurrentPath.compare(path, Qt::CaseInsensitive) == 0 ||
        FCurrentPath.startsWith(prefix, Qt::CaseInsensitive))
        CloseKey();
    return true;
}

// Afterwards the value methods work on the root's own section.
void TRegistry::CloseKey() {
    FCurrentPath.clear();
    FReadOnly = false;
}

bool TRegistry::HasSubKeys() const {
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

QString TRegistry::ReadString(const QString& name) const {
    return load(FileName()).Read(sectionOf(FCurrentPath), valueKey(name), QString());
}

int TRegistry::ReadInteger(const QString& name) const {
    // One load serves both the check and the read, so they see the same state of the file.
    const IniDocument doc = load(FileName());
    int value = 0;
    if (!doc.HasKey(sectionOf(FCurrentPath), valueKey(name)) ||
        !TryStrToInt(doc.Read(sectionOf(FCurrentPath), valueKey(name), QString()), value))
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    const auto failed = [&name]() {
        return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    };
    // Checked before the file is loaded, so a refused write has no effect on it.
    if (FReadOnly) throw failed();
    IniDocument doc = load(FileName());
    try {
        doc.Write(sectionOf(FCurrentPath), valueKey(name), value);
        doc.Save(FileName());
    } catch (const EIniFileException&) {
        throw failed();
    }
}

void TRegistry::WriteInteger(const QString& name, int value) {
    // Stored as decimal text, which ReadInteger parses back.
    WriteString(name, IntToStr(value));
}

// Tells a missing value from an empty one; ReadString returns "" for both.
bool TRegistry::ValueExists(const QString& name) const {
    return load(FileName()).HasKey(sectionOf(FCurrentPath), valueKey(name));
}

// Returns false for a read-only key, a missing value and a failed save alike.
bool TRegistry::DeleteValue(const QString& name) {
    if (FReadOnly) return false;
    IniDocument doc = load(FileName());
    if (!doc.HasKey(sectionOf(FCurrentPath), valueKey(name))) return false;
    doc.DeleteKey(sectionOf(FCurrentPath), valueKey(name));
    try {
        doc.Save(FileName());
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

void TRegistry::GetValueNames(TStrings& names) const {
    QStringList keys = load(FileName()).Keys(sectionOf(FCurrentPath));
    // Turns the stored key of the default value back into its empty name, the reverse of valueKey.
    for (QString& key : keys)
        if (key == QLatin1String("@")) key.clear();
    names.BeginUpdate();
    names.Clear();
    names.AddStrings(keys);
    names.EndUpdate();
}

void TRegistry::GetKeyNames(TStrings& names) const {
    const QString prefix = FCurrentPath.isEmpty() ? QString() : FCurrentPath + QLatin1Char('\\');
    QStringList children;
    for (const QString& section : load(FileName()).Sections()) {
        if (section == kRootSection || !section.startsWith(prefix, Qt::CaseInsensitive) ||
            section.size() == prefix.size())
            continue;
        // Keeps the first part below the open key. With "Software" open, "Software\Tesmar\Viewer"
        // gives "Tesmar", even if "Software\Tesmar" has no section of its own.
        const QString child = section.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        bool seen = false;
        for (const QString& c : children)
            seen = seen || c.compare(child, Qt::CaseInsensitive) == 0;
        // Several sections can lead to the same child; it is listed once, in the spelling met
        // first.
        if (!seen) children.append(child);
    }
    names.BeginUpdate();
    names.Clear();
    names.AddStrings(children);
    names.EndUpdate();
}
