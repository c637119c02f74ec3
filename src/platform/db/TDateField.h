/*
 * Specializes TDateTimeField by overriding how a value becomes text, how text is parsed and how
 * values are normalized.
 */
#pragma once
// A date without time of day.

#include "platform/db/TDateTimeField.h"

class TDateField : public TDateTimeField {
    Q_OBJECT

public:
    explicit TDateField(TComponent* AOwner = nullptr);

protected:
    QString DefaultText(const QDateTime& value) const override;
    QDateTime ParseText(const QString& text) const override;
    QDateTime Normalize(const QDateTime& value) const override;
};
