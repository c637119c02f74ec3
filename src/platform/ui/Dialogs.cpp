/*
 * Thin entry points that pass each question or message to the current UI driver, which does the
 * showing and the asking. What is added here is the caption, the wording for saved files and the
 * fallback value of InputBox.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TUIDriver.h"

#include <QDir>
#include <QFileInfo>

// The help context is accepted but not used.
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    QString caption;
    switch (DlgType) {
    case mtWarning:
        caption = QStringLiteral("Warning");
        break;
    case mtError:
        caption = QStringLiteral("Error");
        break;
    case mtInformation:
        caption = QStringLiteral("Information");
        break;
    case mtConfirmation:
        caption = QStringLiteral("Confirm");
        break;
    case mtCustom:
        caption = Application->Title();
        break;
    }
    return UIDriver()->MessageDlg(Msg, caption, DlgType, Buttons);
}

void ShowMessage(const QString& Msg) {
    UIDriver()->ShowMessage(Msg, Application->Title());
}

void ShowFileSaved(const QString& FileName) {
    // The path is made absolute first, so a relative name is shown with the folder it resolves to.
    ShowMessage(QStringLiteral("Archivo guardado en %1")
                    .arg(QDir::toNativeSeparators(QFileInfo(FileName).absoluteFilePath())));
}

bool InputQuery(const QString& ACaption, const QString& APrompt, QString& Value) {
    return UIDriver()->InputQuery(ACaption, APrompt, Value);
}

QString InputBox(const QString& ACaption, const QString& APrompt, const QString& Default) {
    QString value = Default;
    // Returns Default itself on cancel, so an edit the driver may have left in `value` is dropped.
    return InputQuery(ACaption, APrompt, value) ? value : Default;
}

bool SelectDirectory(const QString& Caption, const QString& Root, QString& Directory) {
    return UIDriver()->SelectDirectory(Caption, Root, Directory);
}
