#pragma once
// True or false, shown through DisplayValues ("True;False" by default).

#include "platform/db/TField.h"

class TBooleanField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)

public:
    explicit TBooleanField(TComponent* AOwner = nullptr);

    const QString& DisplayValues() const { return FDisplayValues; }
    /// "true text;false text"; either part may be empty.
    void SetDisplayValues(const QString& value);

    QString AsString() const override;
    /// Empty text clears; otherwise a leading part of the true or false text, in any case.
    void SetAsString(const QString& value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    int AsInteger() const override;
    void SetAsLargeInt(qint64 value) override;

private:
    QString FDisplayValues;
    QString FTrueText, FFalseText;
};
