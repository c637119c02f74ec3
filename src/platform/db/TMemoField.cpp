/*
 * Keeps text in a blob field, where the stored value may be a string or UTF-8 bytes. The byte
 * accessors work through the text ones, so both views agree on the encoding.
 */
#include "platform/db/TMemoField.h"

#include "platform/rtl/Variants.h"

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(TFieldType::ftMemo);
}

QString TMemoField::AsString() const {
    const QVariant& v = Data();
    if (VarIsClear(v)) return QString();
    // Bytes are decoded explicitly as UTF-8; other types use the variant's own text conversion.
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

void TMemoField::SetAsString(const QString& value) {
    if (value.isEmpty())
        Clear();
    else
        SetData(value);
}

QByteArray TMemoField::AsBytes() const {
    return AsString().toUtf8();
}
void TMemoField::SetAsBytes(const QByteArray& value) {
    SetAsString(QString::fromUtf8(value));
}
