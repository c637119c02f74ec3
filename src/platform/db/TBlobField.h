#pragma once
// Binary data of any length. Shown as "(BLOB)", or "(blob)" when empty, as the host shows it.

#include "platform/db/TField.h"

class TBlobField : public TField {
    Q_OBJECT

public:
    explicit TBlobField(TComponent* AOwner = nullptr);

    bool IsBlob() const override { return true; }
    QString AsString() const override;
    /// Empty text clears.
    void SetAsString(const QString& value) override;
    QByteArray AsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

protected:
    QString GetText(bool displayText) const override;
    /// The upper-case word between the brackets of the display text.
    virtual QString TypeWord() const { return QStringLiteral("BLOB"); }
};
