/*
 * Classifies the value in a QVariant by the host's type codes and converts it under the host's
 * variant rules. VarType is the base: the VarIs... tests and the numeric conversions branch on its
 * code, while VarToStrDef and VarToDateTime look at the Qt type itself because they must tell
 * QDate, QTime and QDateTime apart. Text goes through textToFloat when no exact integer is found,
 * and conversions that cannot succeed end in castError, which names both types. VarAsType picks
 * the conversion for a requested code and wraps its result in a QVariant again.
 */
#include "platform/rtl/Variants.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

// An invalid variant is sorted out first; Null is a valid variant holding nullptr and gets its
// code in the switch. Several Qt types share one code, so the code alone does not tell which Qt
// type is stored.
TVarType VarType(const QVariant& v) {
    if (VarIsEmpty(v)) return varEmpty;
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return varNull;
    case QMetaType::Short:
        return varSmallint;
    case QMetaType::Int:
    case QMetaType::Long:
        return varInteger;
    case QMetaType::Float:
        return varSingle;
    case QMetaType::Double:
        return varDouble;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return varDate;
    case QMetaType::Bool:
        return varBoolean;
    case QMetaType::SChar:
    case QMetaType::Char:
        return varShortInt;
    case QMetaType::UChar:
        return varByte;
    case QMetaType::UShort:
        return varWord;
    case QMetaType::UInt:
    case QMetaType::ULong:
        return varLongWord;
    case QMetaType::LongLong:
        return varInt64;
    case QMetaType::ULongLong:
        return varUInt64;
    case QMetaType::QString:
    case QMetaType::QChar:
        return varUString;
    case QMetaType::QVariantList:
        // Array codes are a flag combined with the element code, so a test for varVariant alone
        // does not match a list.
        return varArray | varVariant;
    case QMetaType::QByteArray:
        return varArray | varByte;
    default:
        return varVariant;
    }
}

// The mask strips the array flag before the name is looked up, and the flag comes back as a
// prefix: 0x2011 has element code 0x0011 and gives "Array Byte". A code without a name is shown in
// hexadecimal after a "$".
QString VarTypeAsText(TVarType type) {
    QString name;
    switch (type & varTypeMask) {
    case varEmpty:
        name = QStringLiteral("Empty");
        break;
    case varNull:
        name = QStringLiteral("Null");
        break;
    case varSmallint:
        name = QStringLiteral("Smallint");
        break;
    case varInteger:
        name = QStringLiteral("Integer");
        break;
    case varSingle:
        name = QStringLiteral("Single");
        break;
    case varDouble:
        name = QStringLiteral("Double");
        break;
    case varCurrency:
        name = QStringLiteral("Currency");
        break;
    case varDate:
        name = QStringLiteral("Date");
        break;
    case varOleStr:
        name = QStringLiteral("OleStr");
        break;
    case varBoolean:
        name = QStringLiteral("Boolean");
        break;
    case varVariant:
        name = QStringLiteral("Variant");
        break;
    case varShortInt:
        name = QStringLiteral("ShortInt");
        break;
    case varByte:
        name = QStringLiteral("Byte");
        break;
    case varWord:
        name = QStringLiteral("Word");
        break;
    case varLongWord:
        name = QStringLiteral("LongWord");
        break;
    case varInt64:
        name = QStringLiteral("Int64");
        break;
    case varUInt64:
        name = QStringLiteral("UInt64");
        break;
    case varString:
        name = QStringLiteral("String");
        break;
    case varUString:
        name = QStringLiteral("UnicodeString");
        break;
    default:
        name = QStringLiteral("$%1").arg(IntToHex(type & varTypeMask, 4));
        break;
    }
    return (type & varArray) ? QStringLiteral("Array ") + name : name;
}

// Compares the exact code: an Int matches varInteger but not varInt64, even when the number would
// fit both.
bool VarIsType(const QVariant& v, TVarType type) {
    return VarType(v) == type;
}
bool VarIsStr(const QVariant& v) {
    return VarType(v) == varUString;
}

bool VarIsOrdinal(const QVariant& v) {
    switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

bool VarIsFloat(const QVariant& v) {
    const TVarType t = VarType(v);
    return t == varSingle || t == varDouble || t == varCurrency;
}

bool VarIsNumeric(const QVariant& v) {
    return VarIsOrdinal(v) || VarIsFloat(v);
}

QString VarToStr(const QVariant& v) {
    return VarToStrDef(v, QString());
}

QString VarToStrDef(const QVariant& v, const QString& defaultValue) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return defaultValue;
    // QVariant's own toString would give lower-case "true" and "false", and ISO text for dates, so
    // these types are formatted here before the default is reached.
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDateTime:
        return DateTimeToStr(v.toDateTime());
    case QMetaType::QDate:
        return DateToStr(v.toDate());
    case QMetaType::QTime:
        return TimeToStr(v.toTime());
    default:
        return v.toString();
    }
}

namespace {

// Being noreturn, it lets the Null cases below end without a return or break; if it could return,
// they would fall into the next case.
[[noreturn]] void castError(const QVariant& v, TVarType target) {
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(VarType(v)), VarTypeAsText(target)));
}

// Tries the text as a float, then as an integer for forms only that parser takes, then as a
// boolean word. `target` does not affect parsing; it only names the wanted type in the error.
double textToFloat(const QVariant& v, TVarType target) {
    double d = 0;
    const QString text = v.toString();
    if (TryStrToFloat(text, d)) return d;
    qint64 i = 0;
    if (TryStrToInt64(Trim(text), i)) return double(i);
    if (SameText(Trim(text), QStringLiteral("True"))) return -1;
    if (SameText(Trim(text), QStringLiteral("False"))) return 0;
    castError(v, target);
}

} // namespace

// Unlike VarToFloat, this keeps integers apart from floating point as long as it can, and rounds
// only what has a fraction or comes as a float or date.
qint64 VarToInt64(const QVariant& v) {
    switch (VarType(v)) {
    case varEmpty:
        return 0;
    case varNull:
        castError(v, varInt64);
    case varBoolean:
        return v.toBool() ? -1 : 0;
    case varUString: {
        qint64 i = 0;
        // The integer parser goes first because a double holds whole numbers exactly only up to
        // 2^53: "9007199254740993" would come back as 9007199254740992 through textToFloat. Text
        // such as "2.5" fails here and is rounded below, to 2, while "3.5" gives 4.
        if (TryStrToInt64(Trim(v.toString()), i)) return i;
        const double d = textToFloat(v, varInt64);
        if (std::fabs(d) >= 9.2e18) castError(v, varInt64);
        return qint64(std::nearbyint(d));
    }
    case varDate:
        // VarToDateTime first brings QDate and QTime to a full date and time, so the three date
        // types share one path to a number.
        return qint64(std::nearbyint(DateTimeToFloat(VarToDateTime(v))));
    default:
        if (VarIsFloat(v)) {
            const double d = v.toDouble();
            // The limit 9.2e18 lies a little below 2^63, about 9.223e18, so the cast to qint64
            // cannot overflow. NaN needs the isfinite test, as it compares false with any limit.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) castError(v, varInt64);
            return qint64(std::nearbyint(d)); // the default rounding mode: half to even
        }
        if (VarIsOrdinal(v)) return v.toLongLong();
        castError(v, varInt64);
    }
}

// Converts through VarToInt64 and then checks the range. An error raised there would name Int64 as
// the target, so it is caught and raised again with Integer, the type the caller asked for.
int VarToInt(const QVariant& v) {
    if (VarIsNull(v)) castError(v, varInteger);
    qint64 i = 0;
    try {
        i = VarToInt64(v);
    } catch (const EVariantTypeCastError&) {
        castError(v, varInteger);
    }
    // The test runs on the 64-bit value, before anything is cut off. A varLongWord of 4294967295
    // becomes -1, while the same number held as varInt64 raises.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
        // Larger unsigned 32-bit values wrap as the host does; anything else does not fit.
        if (VarType(v) == varLongWord) return int(qint32(quint32(i)));
        castError(v, varInteger);
    }
    return int(i);
}

// Booleans are taken out before the numeric default because QVariant would turn true into 1,
// whereas the host's value is -1.
double VarToFloat(const QVariant& v) {
    switch (VarType(v)) {
    case varEmpty:
        return 0;
    case varNull:
        castError(v, varDouble);
    case varBoolean:
        return v.toBool() ? -1 : 0;
    case varUString:
        return textToFloat(v, varDouble);
    case varDate:
        return DateTimeToFloat(VarToDateTime(v));
    default:
        if (VarIsNumeric(v)) return v.toDouble();
        castError(v, varDouble);
    }
}

// Text is judged by its number, so "True" (-1) and "0.5" give true and "0" gives false; text that
// is no number raises. Dates and arrays are not numeric and raise as well.
bool VarToBool(const QVariant& v) {
    switch (VarType(v)) {
    case varEmpty:
        return false;
    case varNull:
        castError(v, varBoolean);
    case varBoolean:
        return v.toBool();
    case varUString:
        return textToFloat(v, varBoolean) != 0;
    default:
        if (VarIsNumeric(v)) return v.toDouble() != 0;
        castError(v, varBoolean);
    }
}

// Switches on the Qt type, since varDate covers three of them and each needs its own completion: a
// QDate gets midnight, a QTime gets the zero date.
QDateTime VarToDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return ZeroDateTime();
    case QMetaType::Nullptr:
        castError(v, varDate);
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(ZeroDateTime().date(), v.toTime());
    case QMetaType::QString: {
        QDateTime dt;
        if (TryStrToDateTime(v.toString(), dt)) return dt;
        castError(v, varDate);
    }
    default:
        // A boolean counts as numeric for VarIsNumeric, so it has to be excluded by name to raise
        // instead of becoming a date.
        if (VarIsNumeric(v) && VarType(v) != varBoolean) return FloatToDateTime(v.toDouble());
        castError(v, varDate);
    }
}

// The code asked for need not be the code VarType reports for the result, because several targets
// share one storage type.
QVariant VarAsType(const QVariant& v, TVarType type) {
    if (VarIsClear(v) && (type == varNull || type == varEmpty))
        return type == varNull ? Null() : Unassigned();
    switch (type) {
    case varEmpty:
        return Unassigned();
    case varNull:
        return Null();
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger:
        // The smaller integer targets share the range check of VarToInt and are stored as an int,
        // so VarType reports varInteger for the result.
        return QVariant(VarToInt(v));
    case varLongWord:
        // Keeps the low 32 bits of the 64-bit value: -1 becomes 4294967295.
        return QVariant(uint(quint32(VarToInt64(v))));
    case varInt64:
        return QVariant(qlonglong(VarToInt64(v)));
    case varUInt64:
        return QVariant(qulonglong(VarToInt64(v)));
    case varSingle:
    case varDouble:
    case varCurrency:
        // Single and Currency are held as a double too, so the result reports varDouble.
        return QVariant(VarToFloat(v));
    case varDate:
        return QVariant(VarToDateTime(v));
    case varBoolean:
        return QVariant(VarToBool(v));
    case varOleStr:
    case varString:
    case varUString:
        // VarToStr would turn Null into "", so Null is refused here first; Unassigned still gives
        // "".
        if (VarIsNull(v)) castError(v, type);
        return QVariant(VarToStr(v));
    case varVariant:
        return v;
    // Array codes end here as well, because the flag makes them differ from every case above.
    default:
        castError(v, type);
    }
}
