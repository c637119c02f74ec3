/*
 * Holds content as bytes and treats text as their UTF-8 form. The text and file methods all go
 * through AsBytes and SetAsBytes, so empty input clears the field whichever way it arrives.
 */
#include "platform/db/TBlobField.h"

#include "platform/rtl/Variants.h"

#include <QFile>

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(TFieldType::ftBlob);
}

QString TBlobField::AsString() const {
    // Bytes that are not valid UTF-8 decode to replacement characters, so binary content does not
    // survive a round trip through text.
    return QString::fromUtf8(AsBytes());
}

void TBlobField::SetAsString(const QString& value) {
    SetAsBytes(value.toUtf8());
}

QByteArray TBlobField::AsBytes() const {
    const QVariant& v = Data();
    if (VarIsClear(v)) return QByteArray();
    // The stored value may be text; "ñ" then gives two bytes.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

void TBlobField::SetAsBytes(const QByteArray& value) {
    if (value.isEmpty())
        Clear();
    else
        SetData(value);
}

void TBlobField::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(fileName, f.errorString()));
    SetAsBytes(f.readAll());
}

void TBlobField::SaveToFile(const QString& fileName) const {
    QFile f(fileName);
    // Truncating drops any previous content, so a Null field leaves an empty file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\". %2").arg(fileName, f.errorString()));
    f.write(AsBytes());
}

QString TBlobField::GetText(bool displayText) const {
    if (!displayText) return AsString();
    const QString word = TypeWord();
    return QLatin1Char('(') + (IsNull() ? word.toLower() : word) + QLatin1Char(')');
}
