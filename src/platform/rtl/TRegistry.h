#pragma once
// The registry class of the host platform over settings files: each root key is one INI file
// under the suite root ("<root>/Registro/HKEY_CURRENT_USER.ini" ...), each key a section named by
// its full path ("Software\Tesmar"), each value a line of it. Every call reads the file as it is
// now and every write is on disk when it returns, so two programs see each other's values.

#include "platform/rtl/TStrings.h"

#include <QString>
#include <cstdint>

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr unsigned KEY_READ = 0x20019;
constexpr unsigned KEY_WRITE = 0x20006;
constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

class TRegistry {
public:
    explicit TRegistry(unsigned access = KEY_ALL_ACCESS) : Access(access) {}

    HKEY RootKey() const { return FRootKey; }
    /// Changing the root closes the open key.
    void SetRootKey(HKEY root);
    /// The settings file of the current root.
    QString FileName() const;

    /// Opens `key` (relative to the open key unless it starts with '\'); with `canCreate` a
    /// missing key is created, otherwise false. Opened for writing unless Access lacks KEY_WRITE.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    bool CreateKey(const QString& key);
    /// Removes the key with its values and subkeys.
    bool DeleteKey(const QString& key);
    bool KeyExists(const QString& key) const;
    void CloseKey();
    /// The open key's path without a leading '\'; "" at the root.
    const QString& CurrentPath() const { return FCurrentPath; }
    bool HasSubKeys() const;

    /// The value's text; "" when the value does not exist.
    QString ReadString(const QString& name) const;
    /// Raises ERegistryException "Invalid data type for 'name'" when missing or not an integer.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const { return ReadInteger(name) != 0; }
    /// Raises ERegistryException "Failed to set data for 'name'" on a read-only key or when the
    /// file cannot be written.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    void GetValueNames(TStrings& names) const;
    /// Names of the direct subkeys of the open key.
    void GetKeyNames(TStrings& names) const;

    unsigned Access;

private:
    QString Resolve(const QString& key) const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    QString FCurrentPath;
    bool FReadOnly = false;
};
