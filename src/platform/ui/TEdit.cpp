/*
 * Wraps a QLineEdit that holds the live text, while the control remembers the case, password and
 * digit settings. Typing arrives through textEdited, which marks the text modified and converts
 * its case; text set by code passes through TextChanged and leaves the modified flag alone. Both
 * routes end in textChanged, which raises OnChange.
 */
#include "platform/ui/TEdit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

TEdit::TEdit(TComponent* AOwner) : TEdit(AOwner, NewWidget<QLineEdit>()) {}

TEdit::TEdit(TComponent* AOwner, QLineEdit* edit) : TWinControl(AOwner, edit) {
    Construct();
}

void TEdit::Construct() {
    QLineEdit* edit = LineEdit();
    edit->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        FModified = true;
        if (FCharCase == ecNormal) return;
        const QString cased = Cased(text);
        if (cased != text) {
            // setText moves the cursor to the end, so the old position is put back for typing in
            // mid-text. It does not emit textEdited, so this handler is not entered again.
            const int cursor = LineEdit()->cursorPosition();
            LineEdit()->setText(cased);
            LineEdit()->setCursorPosition(cursor);
        }
    });
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] {
        if (OnChange) SafeCall([this] { OnChange(this); });
    });
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

QLineEdit* TEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Widget());
}

QString TEdit::GetText() const {
    return LineEdit()->text();
}

void TEdit::TextChanged() {
    LineEdit()->setText(Cased(FText));
}

QString TEdit::Cased(const QString& text) const {
    switch (FCharCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

void TEdit::SetMaxLength(int value) {
    FMaxLength = qMax(0, value);
    // Zero and negative values are stored as 0 and give the line edit 32767, its default limit.
    LineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

bool TEdit::ReadOnly() const {
    return LineEdit()->isReadOnly();
}
void TEdit::SetReadOnly(bool value) {
    LineEdit()->setReadOnly(value);
}

void TEdit::SetCharCase(int value) {
    FCharCase = value;
    const QString cased = Cased(LineEdit()->text());
    // The original spelling is not kept, so going back to ecNormal leaves converted text as it is.
    if (cased != LineEdit()->text()) LineEdit()->setText(cased);
}

void TEdit::SetPasswordChar(QChar value) {
    FPasswordChar = value;
    LineEdit()->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TEdit::SetNumbersOnly(bool value) {
    FNumbersOnly = value;
    if (value)
        LineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), LineEdit()));
    else {
        // The line edit does not delete a validator when another is set, so it is deleted here;
        // deleting null is harmless.
        delete LineEdit()->validator();
        LineEdit()->setValidator(nullptr);
    }
}

int TEdit::SelStart() const {
    QLineEdit* e = LineEdit();
    // selectionStart() is -1 without a selection, hence the fall back to the cursor.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TEdit::SetSelStart(int value) {
    LineEdit()->deselect();
    LineEdit()->setCursorPosition(value);
}

int TEdit::SelLength() const {
    return int(LineEdit()->selectedText().size());
}

void TEdit::SetSelLength(int value) {
    // Set SelStart before SelLength, because SetSelStart drops the selection: start 2, then length
    // 3, selects positions 2 to 4.
    const int start = SelStart();
    LineEdit()->setSelection(start, value);
}

QString TEdit::SelText() const {
    return LineEdit()->selectedText();
}
void TEdit::SelectAll() {
    LineEdit()->selectAll();
}
