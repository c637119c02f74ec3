#pragma once
// A number with a fractional part: the common body of the floating-point and the decimal fields,
// which differ in their data type, size and default precision, and in what they hold: a double,
// or (the decimal types) an exact decimal, so that no digit of a money column is lost.

#include "platform/db/TNumericField.h"

class TFractionalField : public TNumericField {
    Q_OBJECT
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)

public:
    /// Shown as money (currency symbol, currency decimals) when no display format is set.
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }

    QString AsString() const override;
    /// Empty text clears; other text must read as a number (decimal separator of the settings).
    void SetAsString(const QString& value) override;
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 AsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    /// A decimal field converts to and from the nearest double (from its 15 digits).
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    TBcd AsBCD() const override;
    void SetAsBCD(const TBcd& value) override;
    bool IsValidChar(QChar ch) const override;

protected:
    TFractionalField(TComponent* AOwner, TFieldType dataType, int precision);
    QString GetText(bool displayText) const override;
    /// The decimal as this field keeps it.
    virtual TBcd Kept(const TBcd& value) const { return value; }

private:
    /// Holds an exact decimal rather than a double.
    bool IsDecimal() const;

    bool FCurrency = false;
    int FPrecision;
};
