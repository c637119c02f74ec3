#pragma once
// The UI driver of tests: every dialog is answered from a script, in order, and recorded.
// An entry is a value (a modal result, a file name, a colour, an input text) or a callback that
// receives the dialog (the modal form, or the message with its caption and flags) and returns
// the answer. A dialog the script does not expect is a failure: it is recorded, reported through
// OnFailure (a test fixture turns it into a test failure) and raised as EUIScriptError.

#include "platform/ui/TUIDriver.h"

#include <QList>
#include <QVariant>
#include <deque>

class TTestUIDriver : public TUIDriver {
public:
    using TModalAnswer = std::function<int(TCustomForm& form)>;
    using TMessageAnswer = std::function<int(const TUIInteraction& message)>;

    /// A modal form: the callback may set controls and click buttons; it returns the modal
    /// result, or mrNone to keep the one the form has. `formClass` (optional) must match.
    TTestUIDriver& AnswerModal(TModalAnswer answer, const QString& formClass = QString());
    TTestUIDriver& AnswerModal(int modalResult, const QString& formClass = QString());
    /// A message box, MessageDlg or ShowMessage: the ID / modal result to answer.
    TTestUIDriver& AnswerMessage(int result = mrOk);
    TTestUIDriver& AnswerMessage(TMessageAnswer answer);
    /// InputQuery: confirm with `text`, or cancel.
    TTestUIDriver& AnswerInput(const QString& text);
    TTestUIDriver& CancelInput();
    /// Open or save dialog: confirm with the file name (several for a multiple selection), or cancel.
    TTestUIDriver& AnswerFile(const QString& fileName);
    TTestUIDriver& AnswerFiles(const QStringList& fileNames);
    TTestUIDriver& CancelFile();
    TTestUIDriver& AnswerDirectory(const QString& directory);
    TTestUIDriver& CancelDirectory();
    TTestUIDriver& AnswerColor(TColor color);
    TTestUIDriver& CancelColor();
    /// Popup menu: choose the item of this name or caption (without '&'); empty closes it.
    TTestUIDriver& AnswerPopup(const QString& item);

    /// Everything the code under test showed, in order.
    const QList<TUIInteraction>& Met() const { return FMet; }
    /// The texts of the messages met (boxes, dialogs, ShowMessage), in order.
    QStringList Messages() const;
    int Pending() const { return int(FScript.size()); }
    QStringList Failures() const { return FFailures; }
    /// The failures met plus one for a script that was not used up; empty when all went as scripted.
    QStringList Verify() const;
    /// Forgets the script, the record and the failures.
    void Reset();

    /// Told at every failure (the fixture adds a test failure).
    std::function<void(const QString& message)> OnFailure;

    int ShowModal(TCustomForm* form) override;
    int MessageBox(const QString& text, const QString& caption, int flags) override;
    int MessageDlg(const QString& text, const QString& caption, TMsgDlgType type,
                   TMsgDlgButtons buttons) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool OpenFile(TFileDialogRequest& request) override;
    bool SaveFile(TFileDialogRequest& request) override;
    bool SelectDirectory(const QString& caption, const QString& root, QString& directory) override;
    bool ChooseColor(TColor& color) override;
    TMenuItem* PopupMenu(TPopupMenu* menu, int x, int y) override;

private:
    enum class Expect { Modal, Message, Input, File, Directory, Color, Popup };
    struct Entry {
        Expect expect;
        QVariant value; // invalid = cancel
        QString formClass;
        TModalAnswer modal;
        TMessageAnswer message;
    };
    Entry Next(Expect expect, TUIInteraction& met);
    [[noreturn]] void Fail(const QString& message);
    int AnswerOfMessage(TUIInteraction& met);
    bool AnswerOfFile(TFileDialogRequest& request, TDialogKind kind);

    std::deque<Entry> FScript;
    QList<TUIInteraction> FMet;
    QStringList FFailures;
};
