#pragma once
// A record the application server refused, as the reconcile handler sees it: the server's message
// and the record's old, new and current (server) values in field-definition order.

#include "platform/rtl/Exceptions.h"

#include <QVariantList>

class EReconcileError : public EDatabaseError {
public:
    EReconcileError(const QString& message, int errorCode, const QVariantList& oldValues,
                    const QVariantList& newValues, const QVariantList& curValues)
        : EDatabaseError(message), ErrorCode(errorCode), OldValues(oldValues), NewValues(newValues),
          CurValues(curValues) {}
    QString ClassName() const override { return QStringLiteral("EReconcileError"); }

    int ErrorCode;
    /// The values as fetched (empty for an insert).
    QVariantList OldValues;
    /// The values sent: Unassigned where a modification left a field unchanged. A handler that
    /// answers raCorrect may change them; the changed ones are kept for the next apply.
    QVariantList NewValues;
    /// The row as the server holds it now; empty when the server has none.
    QVariantList CurValues;
};
