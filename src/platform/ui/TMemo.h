/*
 * Declares a memo whose text lives twice, in the editor widget and in FLines, with FLines as the
 * copy that GetText, Lines and LineList read. Writing the lines or the control's text changes
 * FLines first, and the editor follows from there.
 */
#pragma once
// A multi-line text box; Lines is the text as a list of lines.

#include "platform/ui/TItemStrings.h"
#include "platform/ui/TWinControl.h"

class QPlainTextEdit;

class TMemo : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ LineList WRITE SetLineList)
    Q_PROPERTY(int ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)

public:
    explicit TMemo(TComponent* AOwner = nullptr);

    TItemStrings* Lines() { return &FLines; }
    QStringList LineList() const { return FLines.ToStringList(); }
    void SetLineList(const QStringList& lines) { FLines.Assign(lines); }
    int ScrollBars() const { return FScrollBars; }
    void SetScrollBars(int value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    int MaxLength() const { return FMaxLength; }
    // A negative limit becomes 0, which means no limit. Text already in the memo is not cut until
    // its next edit in the editor.
    void SetMaxLength(int value) { FMaxLength = qMax(0, value); }
    void Clear() { FLines.Clear(); }

    TNotifyEvent OnChange;

    QPlainTextEdit* Editor() const;

protected:
    /// The lines joined with CR LF, as the host's memo reports its text.
    QString GetText() const override;
    void TextChanged() override { FLines.SetText(FText); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    void LinesChanged();

    TItemStrings FLines;
    int FScrollBars = ssNone;
    bool FWordWrap = true;
    int FMaxLength = 0;
    // True while the memo writes to the editor itself; the textChanged handler then leaves FLines
    // alone.
    bool FSyncing = false;
};
