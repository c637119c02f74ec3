#pragma once
// Variants of the host platform on QVariant. Unassigned (an invalid QVariant) and Null
// (a QVariant holding nullptr) are different values; variant arrays are QVariantList.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

inline QVariant Unassigned() {
    return QVariant();
}
inline QVariant Null() {
    return QVariant::fromValue(nullptr);
}

/// Whether the variant holds a T. Read from the variant's own header: QVariant::metaType() is
/// not inline, and this runs for every field value read.
template <typename T>
bool VarHolds(const QVariant& v) {
    const QMetaType held(v.data_ptr().typeInterface());
    if constexpr (QMetaTypeId2<T>::IsBuiltIn)
        return held.iface() && held.id() == QMetaTypeId2<T>::MetaType;
    else
        return held == QMetaType::fromType<T>();
}
inline bool VarIsEmpty(const QVariant& v) {
    return v.data_ptr().typeInterface() == nullptr;
}
inline bool VarIsNull(const QVariant& v) {
    return VarHolds<std::nullptr_t>(v);
}
/// Null or Unassigned.
inline bool VarIsClear(const QVariant& v) {
    return VarIsEmpty(v) || VarIsNull(v);
}
/// The value held when it is a T, read in place without any conversion; nullptr otherwise.
template <typename T>
const T* VarPeek(const QVariant& v) {
    return VarHolds<T>(v) ? static_cast<const T*>(v.constData()) : nullptr;
}
inline bool VarIsArray(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList;
}

/// A variant array with the given elements (low bound 0).
inline QVariant VarArrayOf(const QVariantList& items) {
    return QVariant(items);
}
/// An array of high - low + 1 Unassigned elements; the low bound is always 0 here.
inline QVariant VarArrayCreate(int low, int high) {
    return QVariant(QVariantList(qMax(0, high - low + 1)));
}
inline int VarArrayLowBound(const QVariant&) {
    return 0;
}
/// The high bound of a variant array: count - 1, so -1 when empty.
inline int VarArrayHighBound(const QVariant& v) {
    return int(v.toList().size()) - 1;
}

// Type codes of the host platform's variants, as VarType reports them.
using TVarType = int;
enum : TVarType {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varArray = 0x2000,
    varTypeMask = 0x0FFF
};

/// The host type code of the value: text is varUString, QDate/QDateTime/QTime varDate, a
/// QVariantList varArray | varVariant, a QByteArray varArray | varByte; anything else varVariant.
TVarType VarType(const QVariant& v);
/// "Empty", "Null", "Integer", "Double", "Date", "Boolean", "UnicodeString" ...
QString VarTypeAsText(TVarType type);
bool VarIsType(const QVariant& v, TVarType type);
bool VarIsStr(const QVariant& v);
/// Integers and booleans.
bool VarIsOrdinal(const QVariant& v);
bool VarIsFloat(const QVariant& v);
/// Ordinal or floating point.
bool VarIsNumeric(const QVariant& v);
inline int VarArrayDimCount(const QVariant& v) {
    return VarIsArray(v) ? 1 : 0;
}

/// Text of the value: Null and Unassigned give ""; numbers with the decimal separator; dates in
/// the short date (and long time) format; booleans "True"/"False".
QString VarToStr(const QVariant& v);
/// As VarToStr, with `defaultValue` for Null and Unassigned.
QString VarToStrDef(const QVariant& v, const QString& defaultValue);

// The conversions below follow the host's variant rules: Unassigned converts to 0 (or the zero
// date), Null raises EVariantTypeCastError "Could not convert variant of type (Null) into type
// (Integer)", True is -1, floats round half to even, text is read with the format settings.
int VarToInt(const QVariant& v);
qint64 VarToInt64(const QVariant& v);
double VarToFloat(const QVariant& v);
bool VarToBool(const QVariant& v);
QDateTime VarToDateTime(const QVariant& v);
/// The value converted to the host type (varInteger, varDouble, varUString, varDate, varBoolean,
/// varInt64, varSmallint ...); Null and Unassigned convert to themselves for varNull/varEmpty.
QVariant VarAsType(const QVariant& v, TVarType type);
