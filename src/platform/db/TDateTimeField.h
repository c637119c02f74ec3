#pragma once
// A date and time, stored as QDateTime. Days and fractions (AsFloat) count from 30/12/1899 as on
// the host platform.

#include "platform/db/TField.h"

class TDateTimeField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)

public:
    explicit TDateTimeField(TComponent* AOwner = nullptr);

    QString AsString() const override;
    /// Empty text clears; other text must read as this field's kind of value.
    void SetAsString(const QString& value) override;
    QDateTime AsDateTime() const override;
    void SetAsDateTime(const QDateTime& value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;

protected:
    QString GetText(bool displayText) const override;
    /// The text of a value without a display format.
    virtual QString DefaultText(const QDateTime& value) const;
    virtual QDateTime ParseText(const QString& text) const;
    /// Keeps what this kind stores (the date alone, the time alone, or both).
    virtual QDateTime Normalize(const QDateTime& value) const { return value; }
};
