#pragma once
// Variants of the host platform on QVariant. Unassigned (an invalid QVariant) and Null
// (a QVariant holding nullptr) are different values; variant arrays are QVariantList.

#include <QVariant>
#include <QVariantList>

inline QVariant Unassigned() { return QVariant(); }
inline QVariant Null() { return QVariant::fromValue(nullptr); }

inline bool VarIsEmpty(const QVariant& v) { return !v.isValid(); }
inline bool VarIsNull(const QVariant& v) { return v.typeId() == QMetaType::Nullptr; }
/// Null or Unassigned.
inline bool VarIsClear(const QVariant& v) { return VarIsEmpty(v) || VarIsNull(v); }
inline bool VarIsArray(const QVariant& v) { return v.typeId() == QMetaType::QVariantList; }

/// A variant array with the given elements (low bound 0).
inline QVariant VarArrayOf(const QVariantList& items) { return QVariant(items); }
/// An array of high - low + 1 Unassigned elements; the low bound is always 0 here.
inline QVariant VarArrayCreate(int low, int high) { return QVariant(QVariantList(qMax(0, high - low + 1))); }
inline int VarArrayLowBound(const QVariant&) { return 0; }
/// The high bound of a variant array: count - 1, so -1 when empty.
inline int VarArrayHighBound(const QVariant& v) { return int(v.toList().size()) - 1; }
