#pragma once
// A time of day, stored on the platform's day zero.

#include "platform/db/TDateTimeField.h"

class TTimeField : public TDateTimeField {
    Q_OBJECT

public:
    explicit TTimeField(TComponent* AOwner = nullptr);

protected:
    QString DefaultText(const QDateTime& value) const override;
    QDateTime ParseText(const QString& text) const override;
    QDateTime Normalize(const QDateTime& value) const override;
};
