/*
 * Declares an edit control whose text, read-only state and selection are read from the QLineEdit,
 * while its limit, case, password character, digits-only and modified settings are fields. Setters
 * of the first four settings push them into the line edit as well, so changing such a field
 * directly would leave the two out of step.
 */
#pragma once
// A one-line text box.

#include "platform/ui/TWinControl.h"

class QLineEdit;

class TEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(QString PasswordChar READ PasswordCharText WRITE SetPasswordCharText)
    Q_PROPERTY(bool NumbersOnly READ NumbersOnly WRITE SetNumbersOnly)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)

public:
    explicit TEdit(TComponent* AOwner = nullptr);

    int MaxLength() const { return FMaxLength; }
    /// 0 means no limit.
    void SetMaxLength(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    int CharCase() const { return FCharCase; }
    /// ecUpperCase / ecLowerCase convert what is typed and what is set.
    void SetCharCase(int value);
    QChar PasswordChar() const { return FPasswordChar; }
    /// Any character but #0 hides the text.
    void SetPasswordChar(QChar value);
    // Gives the property system a string form of the character: a null character reads as an empty
    // string.
    QString PasswordCharText() const { return FPasswordChar.isNull() ? QString() : QString(FPasswordChar); }
    void SetPasswordCharText(const QString& value) {
        // Only the first character counts, so "*#" stores '*', and an empty string stores the null
        // character, which shows the text again.
        SetPasswordChar(value.isEmpty() ? QChar() : value.at(0));
    }
    bool NumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool value);
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    void SelectAll();
    void Clear() { SetText(QString()); }
    bool Modified() const { return FModified; }
    // Only typing sets the flag by itself, so a caller that loads or saves the text must reset it
    // here.
    void SetModified(bool value) { FModified = value; }

    QLineEdit* LineEdit() const;

    /// Runs after every change of the text, typed or set.
    TNotifyEvent OnChange;

protected:
    // Lets a derived control supply its own line edit, which LineEdit() later returns by an
    // unchecked cast.
    TEdit(TComponent* AOwner, QLineEdit* edit);
    QString GetText() const override;
    void TextChanged() override;
    // Qt paints the background of text fields with the Base role, not with Window.
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    void Construct();
    QString Cased(const QString& text) const;

    int FMaxLength = 0;
    int FCharCase = ecNormal;
    QChar FPasswordChar;
    bool FNumbersOnly = false;
    bool FModified = false;
};
