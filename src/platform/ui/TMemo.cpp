/*
 * Keeps a plain text editor and a list of lines in step, in both directions. Edits in the editor
 * raise textChanged, which copies the text into FLines; changes to FLines run LinesChanged, which
 * writes them back to the editor. FSyncing marks the text that the memo itself writes, so that the
 * textChanged it raises does not go back into FLines. OnChange runs in both cases.
 */
#include "platform/ui/TMemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QPlainTextEdit>()) {
    QPlainTextEdit* editor = Editor();
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setTabChangesFocus(true);
    WatchWidget(editor->viewport());
    QObject::connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSyncing) {
            QString text = Editor()->toPlainText();
            // The limit counts a line break as one character and cuts the end of the whole text,
            // wherever the edit was: with a limit of 5, "ab\ncdef" becomes "ab\ncd".
            if (FMaxLength > 0 && text.size() > FMaxLength) {
                FSyncing = true;
                text.truncate(FMaxLength);
                Editor()->setPlainText(text);
                Editor()->moveCursor(QTextCursor::End);
                FSyncing = false;
            }
            // Splitting an empty string would give one empty line, so an empty editor is passed on
            // as no lines.
            FLines.SetFromWidget(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
        }
        if (OnChange) SafeCall([this] { OnChange(this); });
    });
    FLines.OnChange = [this] { LinesChanged(); };
    SetColor(clWindow);
    SetScrollBars(ssNone);
    SetWordWrap(true);
    SetBounds(0, 0, 185, 89);
}

QPlainTextEdit* TMemo::Editor() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

void TMemo::LinesChanged() {
    FSyncing = true;
    Editor()->setPlainText(FLines.ToStringList().join(QLatin1Char('\n')));
    FSyncing = false;
}

QString TMemo::GetText() const {
    return FLines.Text();
}

void TMemo::SetScrollBars(int value) {
    FScrollBars = value;
    Editor()->setVerticalScrollBarPolicy(value == ssVertical || value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                : Qt::ScrollBarAlwaysOff);
    Editor()->setHorizontalScrollBarPolicy(value == ssHorizontal || value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool value) {
    FWordWrap = value;
    Editor()->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::ReadOnly() const {
    return Editor()->isReadOnly();
}
void TMemo::SetReadOnly(bool value) {
    Editor()->setReadOnly(value);
}
