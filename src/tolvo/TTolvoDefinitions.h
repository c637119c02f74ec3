#pragma once
// The folder of translation definitions: DIR/<language>/<program>.json. Language and program ids
// are checked before they become part of a path, so no request reads outside the folder.

#include <QList>
#include <QString>
#include <optional>

/// One entry of a definition's dictionary.
struct TTolvoEntry {
    QString Kind; ///< "texto", "etiqueta" or "campo"
    QString Original;
    QString Traducido;
};

class TTolvoDefinitions {
public:
    /// The kinds of a definition, in the order translations are looked up.
    static const QStringList Kinds;

    explicit TTolvoDefinitions(const QString& folder);

    /// Letters, digits, "_" and "-", 1 to 64 characters.
    static bool ValidId(const QString& id);

    /// The definition file's text; nullopt when an id is invalid or the file does not exist.
    std::optional<QByteArray> Read(const QString& language, const QString& program) const;

    /// The definition's entries, one per kind and key (key = "original" trimmed in upper case; a
    /// later entry replaces an earlier one in place). Raises Exception when the file is missing
    /// or is not a JSON object.
    QList<TTolvoEntry> Entries(const QString& language, const QString& program) const;

    /// The programs that have a definition in this language, in name order.
    QStringList Programs(const QString& language) const;

    /// The translation of `text` in the entries: by kind in Kinds order; nullopt when unknown.
    static std::optional<QString> Lookup(const QList<TTolvoEntry>& entries, const QString& text);

private:
    QString FilePath(const QString& language, const QString& program) const;

    QString FFolder;
};
