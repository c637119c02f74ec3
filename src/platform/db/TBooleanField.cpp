/*
 * Keeps a boolean column's value and shows it as one of two words, which are split out of a single
 * text when that is set, so that reading and typing need no parsing.
 */
#include "platform/db/TBooleanField.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/Variants.h"

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(TFieldType::ftBoolean);
    SetDisplayValues(QString());
}

void TBooleanField::SetDisplayValues(const QString& value) {
    FDisplayValues = value;
    if (value.isEmpty()) {
        FTrueText = QStringLiteral("True");
        FFalseText = QStringLiteral("False");
        return;
    }
    // Only the first semicolon splits: "Yes;No;x" gives "Yes" and "No;x". Without one the false
    // text is empty.
    const int sep = int(value.indexOf(QLatin1Char(';')));
    FTrueText = sep < 0 ? value : value.left(sep);
    FFalseText = sep < 0 ? QString() : value.mid(sep + 1);
}

QString TBooleanField::AsString() const {
    const QVariant& v = Data();
    if (VarIsClear(v)) return QString();
    return v.toBool() ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // The true text is tried first: with "Yes;Yawn", "y" sets true and "ya" sets false.
    if (FTrueText.startsWith(value, Qt::CaseInsensitive))
        SetAsBoolean(true);
    else if (FFalseText.startsWith(value, Qt::CaseInsensitive))
        SetAsBoolean(false);
    else
        DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {value, DisplayName()});
}

bool TBooleanField::AsBoolean() const {
    return Data().toBool();
}
void TBooleanField::SetAsBoolean(bool value) {
    SetData(value);
}
int TBooleanField::AsInteger() const {
    return Data().toBool() ? 1 : 0;
}
void TBooleanField::SetAsLargeInt(qint64 value) {
    SetAsBoolean(value != 0);
}
