/*
 * Finds and reads translation files, one JSON document per language and program, and looks texts
 * up in them. FilePath turns the two names into a path inside the folder or refuses them; Read,
 * Entries and Programs all go through it. Entries flattens the document into one list without
 * duplicates, which the caller passes to Lookup. File contents are not kept between calls, so a
 * changed file takes effect at the next read, and a caller with many texts should reuse one list.
 */
#include "tolvo/TTolvoDefinitions.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// These are the section names in the JSON, and their order is also the precedence in Lookup: a
// "texto" entry wins over a "campo" entry for the same text.
const QStringList TTolvoDefinitions::Kinds = {QStringLiteral("texto"), QStringLiteral("etiqueta"),
                                              QStringLiteral("campo")};

namespace {

// Texts are compared without outer spaces or case: " Código " and "CÓDIGO" share one key.
QString Key(const QString& text) {
    return text.trimmed().toUpper();
}

} // namespace

// Made absolute once, so a later change of working directory does not move the folder.
TTolvoDefinitions::TTolvoDefinitions(const QString& folder) : FFolder(QFileInfo(folder).absoluteFilePath()) {}

bool TTolvoDefinitions::ValidId(const QString& id) {
    // Dots and slashes are not accepted, so a name such as ".." cannot climb to another folder.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

QString TTolvoDefinitions::FilePath(const QString& language, const QString& program) const {
    if (!ValidId(language) || !ValidId(program)) return QString();
    const QFileInfo file(QDir(FFolder).filePath(language + u'/' + program + QStringLiteral(".json")));
    if (!file.isFile()) return QString();
    // A link inside the folder must not lead out of it either.
    const QString root = QFileInfo(FFolder).canonicalFilePath();
    const QString target = file.canonicalFilePath();
    // The slash after the root matters: without it "/datos/idiomas2/x.json" would pass as lying
    // inside "/datos/idiomas". A root that does not exist has an empty canonical path and is
    // refused.
    if (root.isEmpty() || !target.startsWith(root + u'/')) return QString();
    return target;
}

// A refused name, a missing file and one that cannot be opened all give nullopt. An empty file
// gives an empty array, which Entries then rejects as not being a JSON object.
std::optional<QByteArray> TTolvoDefinitions::Read(const QString& language, const QString& program) const {
    const QString path = FilePath(language, program);
    if (path.isEmpty()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

QList<TTolvoEntry> TTolvoDefinitions::Entries(const QString& language, const QString& program) const {
    const std::optional<QByteArray> text = Read(language, program);
    // The names may have failed validation and be of any length, so the message cuts them to 64
    // characters.
    if (!text)
        throw Exception(QStringLiteral("No existe la definición del idioma \"%1\" para el programa \"%2\"")
                            .arg(language.left(64), program.left(64)));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
    if (!doc.isObject())
        throw Exception(
            QStringLiteral("La definición del idioma \"%1\" para el programa \"%2\" no es un objeto JSON")
                .arg(language, program));
    QList<TTolvoEntry> entries;
    QHash<QString, qsizetype> positions; // kind + key -> index in entries
    // A missing section, or one of another type, reads as an empty array and adds no entries.
    for (const QString& kind : Kinds) {
        const QJsonArray items =
            doc.object().value(kind).toObject().value(QStringLiteral("traducciones")).toArray();
        for (const QJsonValue& item : items) {
            const QString original = item.toObject().value(QStringLiteral("original")).toString().trimmed();
            const QString traducido = item.toObject().value(QStringLiteral("traducido")).toString().trimmed();
            if (original.isEmpty()) continue;
            // The kind is part of the identity, so the same text may have one translation as
            // "etiqueta" and another as "campo".
            const QString id = kind + u'\n' + Key(original);
            auto it = positions.constFind(id);
            if (it != positions.constEnd()) {
                // A repeated original replaces the earlier entry but keeps its place: "Zona"
                // followed by "ZONA" in one section leaves one entry, with the second translation.
                entries[*it] = {kind, original, traducido};
            } else {
                positions.insert(id, entries.size());
                entries.append({kind, original, traducido});
            }
        }
    }
    return entries;
}

QStringList TTolvoDefinitions::Programs(const QString& language) const {
    if (!ValidId(language)) return {};
    QStringList programs;
    const QDir dir(QDir(FFolder).filePath(language));
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString program = f.completeBaseName();
        // Lists only what Read could locate: "a.b.json" has the base name "a.b", whose dot is
        // refused, and a link leading out of the folder is left out.
        if (ValidId(program) && !FilePath(language, program).isEmpty()) programs.append(program);
    }
    return programs;
}

std::optional<QString> TTolvoDefinitions::Lookup(const QList<TTolvoEntry>& entries, const QString& text) {
    const QString key = Key(text);
    if (key.isEmpty()) return std::nullopt;
    // Kinds form the outer loop, so precedence does not depend on the order of the entries. A
    // match with an empty translation returns an empty string, which differs from nullopt for an
    // unknown text.
    for (const QString& kind : Kinds)
        for (const TTolvoEntry& e : entries)
            if (e.Kind == kind && Key(e.Original) == key) return e.Traducido;
    return std::nullopt;
}
