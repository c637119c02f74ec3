/*
 * Carries out the program's modal interactions with Qt: forms, message boxes, input, file, folder
 * and colour dialogs, and popup menus. Each call blocks in a nested event loop until the user is
 * done, so other events, even ones that free the form being shown, can run meanwhile. Message
 * boxes go through RunBox, which turns the clicked button into the caller's result code. Dialogs
 * that hand back a value change the caller's variable only when the user accepts.
 */
#include "platform/ui/TQtUIDriver.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCustomForm.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScreen.h"

#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// The parent for the dialogs; null when no form is active, which leaves a dialog without a parent.
QWidget* ActiveWindow() {
    TCustomForm* form = Screen->ActiveForm();
    return form ? form->Widget() : nullptr;
}

QMessageBox::Icon IconOf(int flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Pairs each button with the result it stands for and returns the result of the one clicked.
// escapeResult covers a box that closes without a click on a listed button.
int RunBox(QMessageBox& box, const QList<QPair<QMessageBox::StandardButton, int>>& buttons, int defaultIndex,
           int escapeResult) {
    for (int i = 0; i < buttons.size(); ++i) {
        QAbstractButton* b = box.addButton(buttons[i].first);
        if (i == defaultIndex) box.setDefaultButton(static_cast<QPushButton*>(b));
    }
    TScreenCursor cursor(crDefault); // a dialog shows the normal cursor, even over the hourglass
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [standard, result] : buttons)
        if (clicked && box.standardButton(clicked) == standard) return result;
    return escapeResult;
}

} // namespace

int TQtUIDriver::ShowModal(TCustomForm* form) {
    // The form may be freed while the loop runs; the guard then turns null and the form must not
    // be touched again.
    QPointer<TCustomForm> guard(form);
    QEventLoop loop;
    // The handler refers to the local loop, so it has to be cleared before this function returns
    // with the form still alive.
    form->OnModalResultSet = [&loop] { loop.quit(); };
    form->BeginModalShow();
    for (;;) {
        // A result set while the form was being shown has already called quit, which does nothing
        // before exec. Waiting is therefore skipped when a result exists, or the loop would never
        // end.
        if (guard && form->ModalResult() == mrNone && !Application->Terminated())
            loop.exec(QEventLoop::DialogExec);
        if (!guard) return mrCancel;
        // When the program ends without an answer, the form is closed as cancelled.
        if (Application->Terminated() && form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
        // When CloseModal returns false the form stays up, and the next pass waits again if its
        // result is back to mrNone.
        if (form->CloseModal()) break;
    }
    form->OnModalResultSet = nullptr;
    const int result = form->ModalResult();
    form->EndModalShow();
    return result;
}

int TQtUIDriver::MessageBox(const QString& text, const QString& caption, int flags) {
    QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, ActiveWindow());
    using B = QMessageBox;
    QList<QPair<QMessageBox::StandardButton, int>> buttons;
    // The result for a box closed without a button. Sets that lack a Cancel button replace it with
    // one of their own results, so the caller never gets a code it did not offer.
    int escape = IDCANCEL;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons = {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
        escape = IDABORT;
        break;
    case MB_YESNOCANCEL:
        buttons = {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{B::Yes, IDYES}, {B::No, IDNO}};
        escape = IDNO;
        break;
    case MB_RETRYCANCEL:
        buttons = {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{B::Ok, IDOK}};
        escape = IDOK;
        break;
    }
    // The index is cut to the last button: MB_DEFBUTTON3 with MB_YESNO asks for 2 but gets 1, the
    // No button.
    const int defaultIndex = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    return RunBox(box, buttons, qMin(defaultIndex, int(buttons.size()) - 1), escape);
}

int TQtUIDriver::MessageDlg(const QString& text, const QString& caption, TMsgDlgType type,
                            TMsgDlgButtons buttons) {
    const QMessageBox::Icon icon = type == mtWarning        ? QMessageBox::Warning
                                   : type == mtError        ? QMessageBox::Critical
                                   : type == mtInformation  ? QMessageBox::Information
                                   : type == mtConfirmation ? QMessageBox::Question
                                                            : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, ActiveWindow());
    using B = QMessageBox;
    const QPair<TMsgDlgBtn, QMessageBox::StandardButton> all[] = {
        {mbYes, B::Yes},           {mbNo, B::No},        {mbOK, B::Ok},
        {mbCancel, B::Cancel},     {mbAbort, B::Abort},  {mbRetry, B::Retry},
        {mbIgnore, B::Ignore},     {mbAll, B::YesToAll}, {mbNoToAll, B::NoToAll},
        {mbYesToAll, B::YesToAll}, {mbHelp, B::Help},    {mbClose, B::Close}};
    QList<QPair<QMessageBox::StandardButton, int>> list;
    // Buttons are added in the table's order, not the caller's, and the first one added becomes
    // the default.
    for (const auto& [b, standard] : all)
        if (buttons.Contains(b)) list.append({standard, ModalResultOf(b)});
    // An empty set would leave a box with no button of ours and make list.last() below invalid.
    if (list.isEmpty()) list.append({B::Ok, mrOk});
    // Without Cancel or No, the last button in table order decides: for mbYes and mbOK that is the
    // result of mbOK.
    const int escape = buttons.Contains(mbCancel) ? mrCancel
                       : buttons.Contains(mbNo)   ? mrNo
                                                  : list.last().second;
    return RunBox(box, list, 0, escape);
}

void TQtUIDriver::ShowMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, ActiveWindow());
    RunBox(box, {{QMessageBox::Ok, mrOk}}, 0, mrOk);
}

bool TQtUIDriver::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    TScreenCursor cursor(crDefault); // a dialog shows the normal cursor, even over the hourglass
    bool ok = false;
    const QString text =
        QInputDialog::getText(ActiveWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
}

// Takes description and pattern pairs split by '|': "Images|*.png;*.jpg|All|*.*" gives "Images
// (*.png *.jpg)" and "All (*.*)". A last part without a partner is dropped.
QStringList TQtUIDriver::NameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Passing both texts to one arg call keeps a "%2" inside a description from being
        // replaced.
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return result;
}

// The request is both input and output: Files, FileName and FilterIndex are rewritten on
// acceptance and stay untouched on cancel.
static bool RunFileDialog(TFileDialogRequest& request, bool save) {
    TScreenCursor cursor(crDefault); // a dialog shows the normal cursor, even over the hourglass
    QFileDialog dialog(ActiveWindow(), request.Title, request.InitialDir);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save                       ? QFileDialog::AnyFile
                       : request.AllowMultiSelect ? QFileDialog::ExistingFiles
                       : request.FileMustExist    ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
    if (!save && !request.FileMustExist && !request.AllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (save && !request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = TQtUIDriver::NameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, so 2 picks filters[1]; an index out of range, such as 0,
        // falls back to the first filter.
        dialog.selectNameFilter(filters.value(request.FilterIndex - 1, filters.first()));
    }
    if (!request.DefaultExt.isEmpty()) dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted) return false;
    request.Files = dialog.selectedFiles();
    request.FileName = request.Files.value(0);
    // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
    request.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

bool TQtUIDriver::OpenFile(TFileDialogRequest& request) {
    return RunFileDialog(request, false);
}
bool TQtUIDriver::SaveFile(TFileDialogRequest& request) {
    return RunFileDialog(request, true);
}

// The root is only the starting folder when no directory is given; it does not confine the user to
// that folder.
bool TQtUIDriver::SelectDirectory(const QString& caption, const QString& root, QString& directory) {
    TScreenCursor cursor(crDefault); // a dialog shows the normal cursor, even over the hourglass
    const QString chosen =
        QFileDialog::getExistingDirectory(ActiveWindow(), caption, directory.isEmpty() ? root : directory);
    if (chosen.isEmpty()) return false;
    directory = chosen;
    return true;
}

bool TQtUIDriver::ChooseColor(TColor& color) {
    TScreenCursor cursor(crDefault); // a dialog shows the normal cursor, even over the hourglass
    const QColor chosen = QColorDialog::getColor(ColorToQColor(color), ActiveWindow());
    // Qt returns an invalid colour when the user cancels.
    if (!chosen.isValid()) return false;
    color = QColorToColor(chosen);
    return true;
}

// While exec runs, Popup keeps Popping() true, so the triggered item does not click itself. The
// action may come from a nested sub-menu, which ItemOfAction also searches; a dismissed menu gives
// null.
TMenuItem* TQtUIDriver::PopupMenu(TPopupMenu* menu, int x, int y) {
    QAction* chosen = menu->QtMenu()->exec(QPoint(x, y));
    return chosen ? menu->ItemOfAction(chosen) : nullptr;
}
