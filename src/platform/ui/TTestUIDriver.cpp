/*
 * Stands in for the user in tests: dialogs are answered from a queue of scripted entries instead
 * of being shown and waited on. The Answer and Cancel methods append entries, so they have to be
 * called in the order in which the dialogs will open, and before them. Each dialog method
 * describes itself in a TUIInteraction and passes it to Next(), which logs it, takes the front
 * entry and checks its kind. A mismatch goes through Fail(), which records it and throws. Verify()
 * at the end reports those failures and any answers left over.
 */
#include "platform/ui/TTestUIDriver.h"

#include "platform/ui/TCustomForm.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"

namespace {

QString KindName(TDialogKind kind) {
    switch (kind) {
    case TDialogKind::Modal:
        return QStringLiteral("modal form");
    case TDialogKind::MessageBox:
        return QStringLiteral("message box");
    case TDialogKind::MessageDlg:
        return QStringLiteral("message dialog");
    case TDialogKind::ShowMessage:
        return QStringLiteral("message");
    case TDialogKind::InputQuery:
        return QStringLiteral("input query");
    case TDialogKind::OpenFile:
        return QStringLiteral("open dialog");
    case TDialogKind::SaveFile:
        return QStringLiteral("save dialog");
    case TDialogKind::SelectDirectory:
        return QStringLiteral("folder dialog");
    case TDialogKind::Color:
        return QStringLiteral("colour dialog");
    case TDialogKind::PopupMenu:
        return QStringLiteral("popup menu");
    }
    return QString();
}

// Builds the text used in failures, leaving out empty parts, for example: message box caption
// "Save" text "Overwrite?". The form name appears only together with a form class.
QString Describe(const TUIInteraction& met) {
    QString d = KindName(met.Kind);
    if (!met.FormClass.isEmpty()) d += QStringLiteral(" %1 (%2)").arg(met.FormClass, met.FormName);
    if (!met.Caption.isEmpty()) d += QStringLiteral(" caption \"%1\"").arg(met.Caption);
    if (!met.Text.isEmpty()) d += QStringLiteral(" text \"%1\"").arg(met.Text);
    return d;
}

} // namespace

// --- script ------------------------------------------------------------------------------------

TTestUIDriver& TTestUIDriver::AnswerModal(TModalAnswer answer, const QString& formClass) {
    FScript.push_back({Expect::Modal, QVariant(), formClass, std::move(answer), {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerModal(int modalResult, const QString& formClass) {
    return AnswerModal([modalResult](TCustomForm&) { return modalResult; }, formClass);
}

// Also needed for each ShowMessage(), which takes an entry from the script like the other message
// dialogs, though it drops the result.
TTestUIDriver& TTestUIDriver::AnswerMessage(int result) {
    FScript.push_back({Expect::Message, result, {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerMessage(TMessageAnswer answer) {
    FScript.push_back({Expect::Message, QVariant(), {}, {}, std::move(answer)});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerInput(const QString& text) {
    FScript.push_back({Expect::Input, text, {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::CancelInput() {
    // An invalid QVariant means cancelled. An empty string is still a valid QVariant, so
    // AnswerInput("") accepts the dialog with empty text. The file, directory and colour entries
    // follow the same rule.
    FScript.push_back({Expect::Input, QVariant(), {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerFile(const QString& fileName) {
    return AnswerFiles({fileName});
}

TTestUIDriver& TTestUIDriver::AnswerFiles(const QStringList& fileNames) {
    FScript.push_back({Expect::File, fileNames, {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::CancelFile() {
    FScript.push_back({Expect::File, QVariant(), {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerDirectory(const QString& directory) {
    FScript.push_back({Expect::Directory, directory, {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::CancelDirectory() {
    FScript.push_back({Expect::Directory, QVariant(), {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::AnswerColor(TColor color) {
    FScript.push_back({Expect::Color, color, {}, {}, {}});
    return *this;
}

TTestUIDriver& TTestUIDriver::CancelColor() {
    FScript.push_back({Expect::Color, QVariant(), {}, {}, {}});
    return *this;
}

// An empty item closes the menu without a choice, so PopupMenu() returns null.
TTestUIDriver& TTestUIDriver::AnswerPopup(const QString& item) {
    FScript.push_back({Expect::Popup, item, {}, {}, {}});
    return *this;
}

// Lists texts in the order the messages came up, including one that failed in Next(), because
// logging comes before the checks.
QStringList TTestUIDriver::Messages() const {
    QStringList texts;
    for (const TUIInteraction& m : FMet)
        if (m.Kind == TDialogKind::MessageBox || m.Kind == TDialogKind::MessageDlg ||
            m.Kind == TDialogKind::ShowMessage)
            texts << m.Text;
    return texts;
}

QStringList TTestUIDriver::Verify() const {
    QStringList problems = FFailures;
    // With three answers scripted and two asked for, this adds "1 scripted answer(s) were never
    // asked for". An entry of the wrong kind has already left the queue, so it shows up as a
    // failure and not in this count.
    if (!FScript.empty())
        problems << QStringLiteral("%1 scripted answer(s) were never asked for").arg(FScript.size());
    return problems;
}

void TTestUIDriver::Reset() {
    FScript.clear();
    FMet.clear();
    FFailures.clear();
}

void TTestUIDriver::Fail(const QString& message) {
    // Recorded before the throw, so that Verify() still reports the failure if the code under test
    // catches the exception.
    FFailures << message;
    if (OnFailure) OnFailure(message);
    // Callers rely on this never returning: Next() goes on to read the front of the queue, which
    // must not be empty.
    throw EUIScriptError(message.toStdString());
}

TTestUIDriver::Entry TTestUIDriver::Next(Expect expect, TUIInteraction& met) {
    FMet.append(met);
    // The log outlives the dialog, while the form and the file request belong to the running call,
    // so the logged copy drops both pointers. The caller's own record keeps them for a message
    // callback or later use.
    FMet.last().Form = nullptr;
    FMet.last().FileRequest = nullptr;
    if (FScript.empty()) Fail(QStringLiteral("Unexpected %1").arg(Describe(met)));
    Entry entry = std::move(FScript.front());
    FScript.pop_front();
    if (entry.expect != expect)
        Fail(QStringLiteral("Unexpected %1: the script expected another kind of dialog").arg(Describe(met)));
    if (!entry.formClass.isEmpty() && entry.formClass != met.FormClass)
        Fail(QStringLiteral("Unexpected %1: the script expected %2").arg(Describe(met), entry.formClass));
    return entry;
}

// --- dialogs -------------------------------------------------------------------------------------

int TTestUIDriver::ShowModal(TCustomForm* form) {
    TUIInteraction met;
    met.Kind = TDialogKind::Modal;
    // Read before BeginModalShow(), so a caption changed in OnShow does not reach the log.
    met.Caption = form->Caption();
    met.FormClass = form->ClassName();
    met.FormName = form->Name();
    met.Form = form;
    // The form shows (OnShow, OnActivate) before the script acts on it, as under a real loop.
    form->BeginModalShow();
    Entry entry = Next(Expect::Modal, met);
    const int answer = entry.modal(*form);
    // With mrNone the callback leaves the result to the form, for example one set by a button it
    // clicked. If the form has none either, it counts as left open and the script fails.
    if (answer != mrNone) form->SetModalResult(answer);
    if (form->ModalResult() == mrNone)
        Fail(QStringLiteral("The modal form %1 was left open").arg(met.FormClass));
    if (!form->CloseModal()) Fail(QStringLiteral("The modal form %1 refused to close").arg(met.FormClass));
    // Read after CloseModal(), so that a change made to the result while closing is the one
    // returned.
    const int result = form->ModalResult();
    form->EndModalShow();
    return result;
}

int TTestUIDriver::AnswerOfMessage(TUIInteraction& met) {
    Entry entry = Next(Expect::Message, met);
    // A callback wins over a fixed value; entries made from an int have no callback and use the
    // value.
    return entry.message ? entry.message(met) : entry.value.toInt();
}

int TTestUIDriver::MessageBox(const QString& text, const QString& caption, int flags) {
    TUIInteraction met;
    met.Kind = TDialogKind::MessageBox;
    met.Text = text;
    met.Caption = caption;
    met.Flags = flags;
    return AnswerOfMessage(met);
}

int TTestUIDriver::MessageDlg(const QString& text, const QString& caption, TMsgDlgType type,
                              TMsgDlgButtons buttons) {
    TUIInteraction met;
    met.Kind = TDialogKind::MessageDlg;
    met.Text = text;
    met.Caption = caption;
    met.DlgType = type;
    met.Buttons = buttons;
    return AnswerOfMessage(met);
}

void TTestUIDriver::ShowMessage(const QString& text, const QString& caption) {
    TUIInteraction met;
    met.Kind = TDialogKind::ShowMessage;
    met.Text = text;
    met.Caption = caption;
    AnswerOfMessage(met);
}

bool TTestUIDriver::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    TUIInteraction met;
    met.Kind = TDialogKind::InputQuery;
    met.Text = prompt;
    met.Caption = caption;
    Entry entry = Next(Expect::Input, met);
    // On cancel the caller's value stays untouched.
    if (!entry.value.isValid()) return false;
    value = entry.value.toString();
    return true;
}

bool TTestUIDriver::AnswerOfFile(TFileDialogRequest& request, TDialogKind kind) {
    TUIInteraction met;
    met.Kind = kind;
    met.Text = request.FileName;
    met.Caption = request.Title;
    met.FileRequest = &request;
    Entry entry = Next(Expect::File, met);
    if (!entry.value.isValid()) return false;
    request.Files = entry.value.toStringList();
    // FileName becomes the first chosen file: a.txt for a.txt and b.txt. An accepted but empty
    // list gives an empty name, as value(0) does not fail when nothing is there.
    request.FileName = request.Files.value(0);
    return true;
}

bool TTestUIDriver::OpenFile(TFileDialogRequest& request) {
    return AnswerOfFile(request, TDialogKind::OpenFile);
}
bool TTestUIDriver::SaveFile(TFileDialogRequest& request) {
    return AnswerOfFile(request, TDialogKind::SaveFile);
}

bool TTestUIDriver::SelectDirectory(const QString& caption, const QString& root, QString& directory) {
    TUIInteraction met;
    met.Kind = TDialogKind::SelectDirectory;
    met.Caption = caption;
    // Logs the folder the dialog would start from: the caller's current directory, or the root
    // when that is empty.
    met.Text = directory.isEmpty() ? root : directory;
    Entry entry = Next(Expect::Directory, met);
    if (!entry.value.isValid()) return false;
    directory = entry.value.toString();
    return true;
}

bool TTestUIDriver::ChooseColor(TColor& color) {
    TUIInteraction met;
    met.Kind = TDialogKind::Color;
    Entry entry = Next(Expect::Color, met);
    if (!entry.value.isValid()) return false;
    color = entry.value.toInt();
    return true;
}

// The position is ignored, as nothing is shown. The chosen item is only returned; clicking it is
// left to the caller.
TMenuItem* TTestUIDriver::PopupMenu(TPopupMenu* menu, int, int) {
    TUIInteraction met;
    met.Kind = TDialogKind::PopupMenu;
    met.Menu = menu;
    met.FormName = menu->Name();
    Entry entry = Next(Expect::Popup, met);
    const QString wanted = entry.value.toString();
    if (wanted.isEmpty()) return nullptr;
    TMenuItem* item = menu->Items()->FindItem(wanted);
    // A name that matches no item is a failure, so a renamed menu item does not pass as a menu
    // closed without a choice.
    if (!item) Fail(QStringLiteral("The popup menu %1 has no item \"%2\"").arg(menu->Name(), wanted));
    return item;
}
