/*
 * Declares the number field that keeps its value in 64 bits and takes its formatting from the
 * numeric base.
 */
#pragma once
// A 64-bit integer.

#include "platform/db/TNumericField.h"

class TLargeintField : public TNumericField {
    Q_OBJECT

public:
    explicit TLargeintField(TComponent* AOwner = nullptr);

    QString AsString() const override;
    void SetAsString(const QString& value) override;
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 AsLargeInt() const override;
    // The other setters pass their converted numbers through here, so an override of this method
    // sees them too.
    void SetAsLargeInt(qint64 value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    bool IsValidChar(QChar ch) const override;

protected:
    QString GetText(bool displayText) const override;
};
