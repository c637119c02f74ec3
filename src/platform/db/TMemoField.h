/*
 * Declares a blob field read and written as text, with its byte form derived from that text.
 */
#pragma once
// Text of any length.

#include "platform/db/TBlobField.h"

class TMemoField : public TBlobField {
    Q_OBJECT

public:
    explicit TMemoField(TComponent* AOwner = nullptr);

    QString AsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray AsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;

protected:
    // Virtual so that a derived memo type can supply its own word.
    QString TypeWord() const override { return QStringLiteral("MEMO"); }
};
