#pragma once
// Text of at most Size characters; FixedChar marks a fixed-width (CHAR) column.

#include "platform/db/TField.h"

class TStringField : public TField {
    Q_OBJECT
    Q_PROPERTY(bool FixedChar READ FixedChar WRITE SetFixedChar)

public:
    explicit TStringField(TComponent* AOwner = nullptr);

    bool FixedChar() const { return FFixedChar; }
    void SetFixedChar(bool value);

    QString AsString() const override;
    /// Cuts the text at Size characters; empty text stores Null.
    void SetAsString(const QString& value) override;
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    qint64 AsLargeInt() const override;
    void SetAsLargeInt(qint64 value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    QDateTime AsDateTime() const override;
    void SetAsDateTime(const QDateTime& value) override;

private:
    bool FFixedChar = false;
};
