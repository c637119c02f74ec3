#pragma once
// The base of number fields: right-aligned, with display and edit formats ("#,##0.00").

#include "platform/db/TField.h"

class TNumericField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)

public:
    explicit TNumericField(TComponent* AOwner = nullptr);

protected:
    /// The value as text through the format of the purpose (display or edit) when one is set.
    QString FormatNumber(double value, bool displayText, const QString& plain) const;
    QString FormatNumber(const TBcd& value, bool displayText, const QString& plain) const;
    /// Reads a number of the user's text; raises the host's "not a valid floating point value".
    double ParseFloat(const QString& text) const;
    bool IsValidFloatChar(QChar ch) const;

private:
    /// The format of the purpose; empty when the plain text stands.
    QString Picture(bool displayText) const;
};
