#include "platform/db/FieldValues.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Variants.h"

bool IsTextFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftGuid:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsIntegerFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsFloatFieldType(TFieldType t) {
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
           t == TFieldType::ftFMTBcd;
}

bool IsDateTimeFieldType(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
           t == TFieldType::ftTimeStamp;
}

// The families overlap: memo types are also text according to IsTextFieldType, so code that
// branches on both must decide which test comes first.
bool IsBlobFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return true;
    default:
        return false;
    }
}

QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

// Lifts dates, times and ISO texts to a full QDateTime. A date gets midnight and a time gets the
// zero date, so 10:30 becomes 1899-12-30 10:30. An invalid result means "not convertible", which
// the caller tests.
static QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(ZeroDate(), v.toTime());
    case QMetaType::QString: {
        QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        // A text that does not parse as a date with time gets a second try as a bare ISO date at
        // midnight.
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
        return dt;
    }
    default:
        return QDateTime();
    }
}

QVariant CanonicalFieldValue(TFieldType type, const QVariant& v) {
    if (VarIsClear(v)) return v;
    const int id = v.typeId();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
        if (id == QMetaType::Int) return v;
        if (v.canConvert<int>()) {
            bool ok = false;
            int i = v.toInt(&ok);
            if (ok) return i;
        }
        return v;
    case TFieldType::ftLargeint:
        if (id == QMetaType::LongLong) return v;
        if (v.canConvert<qlonglong>()) {
            bool ok = false;
            qlonglong i = v.toLongLong(&ok);
            if (ok) return i;
        }
        return v;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        if (VarIsBcd(v)) return v;
        if (const auto decimal = VarToBcd(v)) return VarFromBcd(*decimal);
        return v;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        if (id == QMetaType::Double) return v;
        if (v.canConvert<double>()) {
            bool ok = false;
            double d = v.toDouble(&ok);
            if (ok) return d;
        }
        return v;
    case TFieldType::ftBoolean:
        if (id == QMetaType::Bool) return v;
        if (id == QMetaType::Int || id == QMetaType::LongLong) return v.toLongLong() != 0;
        return v;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        if (id == QMetaType::QDateTime) return v;
        QDateTime dt = toDateTime(v);
        return dt.isValid() ? QVariant(dt) : v;
    }
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        if (id == QMetaType::QByteArray) return v;
        if (id == QMetaType::QString) return v.toString().toUtf8();
        return v;
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftGuid:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
        if (id == QMetaType::QString) return v;
        if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return v.toString();
    default:
        return v;
    }
}

// Bool counts as a number, so in SameFieldValue true equals 1 and false equals 0.
static bool isNumber(int id) {
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
           id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::Short ||
           id == QMetaType::UShort || id == QMetaType::Float || id == QMetaType::Bool;
}

bool SameFieldValue(const QVariant& a, const QVariant& b) {
    const bool aClear = VarIsClear(a), bClear = VarIsClear(b);
    if (aClear || bClear) return aClear && bClear;
    const int ia = a.typeId(), ib = b.typeId();
    if (ia == ib) {
        if (ia == QMetaType::QString) return a.toString() == b.toString();
        if (ia == QMetaType::Int) return a.toInt() == b.toInt();
        if (ia == QMetaType::Double) return a.toDouble() == b.toDouble();
        return a == b;
    }
    const int decimal = qMetaTypeId<TBcd>();
    if ((ia == decimal && isNumber(ib)) || (ib == decimal && isNumber(ia))) {
        const auto x = VarToBcd(a), y = VarToBcd(b);
        return x && y && *x == *y;
    }
    if (isNumber(ia) && isNumber(ib)) {
        if (ia != QMetaType::Double && ib != QMetaType::Double && ia != QMetaType::Float &&
            ib != QMetaType::Float)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}
