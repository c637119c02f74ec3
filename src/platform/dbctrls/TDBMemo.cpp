/*
 * Binds a plain-text editor to one field through FDataLink. DataChange brings the field's text in,
 * typing marks the link as modified, and UpdateData writes the text back when the link asks for
 * it. The event filter requests edit mode before a key reaches the editor and updates the record
 * when focus leaves.
 */
#include "platform/dbctrls/TDBMemo.h"

#include "platform/db/TField.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

TDBMemo::TDBMemo(TComponent* AOwner) : TMemo(AOwner) {
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, this, [this] {
        // Only changes made in the editor count; text set by DataChange must not mark the record
        // as modified.
        if (!FShowing) FDataLink.Modified();
    });
    EditingChange();
}

void TDBMemo::SetReadOnly(bool value) {
    FDataLink.SetReadOnly(value);
    EditingChange();
}

void TDBMemo::DataChange() {
    TField* field = FDataLink.Field();
    FShowing = true;
    SetText(field ? field->AsString() : QString());
    FShowing = false;
}

void TDBMemo::EditingChange() {
    // Outside edit mode the editor refuses input, so the filter has to call Edit() before it
    // passes the first key on.
    Editor()->setReadOnly(!FDataLink.Editing() || !FDataLink.CanModify());
}

void TDBMemo::UpdateData() {
    // The memo's text as the host's memo gives it: lines joined by CR LF, no terminator after the last.
    QString text = Editor()->toPlainText();
    // Qt separates the lines with a bare LF, so "a\nb" is stored as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FDataLink.Field()->SetAsString(text);
}

bool TDBMemo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Widget() || watched == Editor() || watched == Editor()->viewport()) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Escape) {
                FDataLink.Reset();
                return true;
            }
            const QString text = ke->text();
            const bool typing =
                !text.isEmpty() && (text.at(0).unicode() >= 32 || ke->key() == Qt::Key_Return ||
                                    ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Tab);
            if (typing || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Backspace ||
                ke->matches(QKeySequence::Paste) || ke->matches(QKeySequence::Cut))
                SafeCall([this] { FDataLink.Edit(); });
        } else if (event->type() == QEvent::FocusOut) {
            SafeCall([this] {
                try {
                    FDataLink.UpdateRecord();
                } catch (...) {
                    // Focus returns to the memo so that the rejected text can be corrected; the
                    // rethrow still hands the error to SafeCall.
                    if (Editor()->window()->isVisible()) Editor()->setFocus();
                    throw;
                }
            });
        }
    }
    return TMemo::eventFilter(watched, event);
}
