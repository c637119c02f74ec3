#pragma once
// A 32-bit integer; MinValue/MaxValue (both 0: none) limit what may be stored.

#include "platform/db/TNumericField.h"

class TIntegerField : public TNumericField {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)

public:
    explicit TIntegerField(TComponent* AOwner = nullptr);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }

    QString AsString() const override;
    /// Empty text clears; other text must read as an integer.
    void SetAsString(const QString& value) override;
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 AsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    bool IsValidChar(QChar ch) const override;

protected:
    QString GetText(bool displayText) const override;
    /// The range of the storage type, used when MinValue and MaxValue are both 0.
    void SetRange(qint64 low, qint64 high) {
        FMinRange = low;
        FMaxRange = high;
    }

private:
    void CheckRange(qint64 value) const;
    int FMinValue = 0;
    int FMaxValue = 0;
    qint64 FMinRange = INT_MIN;
    qint64 FMaxRange = INT_MAX;
};
