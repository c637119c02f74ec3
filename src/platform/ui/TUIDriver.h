#pragma once
// The one place modal interaction goes through: modal forms, message boxes, questions, input,
// file, folder and colour dialogs and popup menus. The Qt driver shows real dialogs; the test
// driver answers from a script.

#include "platform/ui/UITypes.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class TCustomForm;
class TPopupMenu;
class TMenuItem;

enum class TDialogKind {
    Modal,
    MessageBox,
    MessageDlg,
    ShowMessage,
    InputQuery,
    OpenFile,
    SaveFile,
    SelectDirectory,
    Color,
    PopupMenu
};

/// A file dialog's request and, after it, its answer.
struct TFileDialogRequest {
    QString Title;
    QString FileName;
    QString Filter; // "Excel|*.xls|All files|*.*"
    int FilterIndex = 1;
    QString DefaultExt;
    QString InitialDir;
    bool AllowMultiSelect = false;
    bool OverwritePrompt = false;
    bool FileMustExist = false;
    QStringList Files; // answer with AllowMultiSelect
};

/// What the user met: the kind of dialog, its text and caption, and for forms their class and name.
struct TUIInteraction {
    TDialogKind Kind = TDialogKind::MessageBox;
    QString Text;    // message text, input prompt, file name proposed
    QString Caption; // box caption, dialog title, form caption
    int Flags = 0;   // MB_ flags of a message box
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons;
    QString FormClass;
    QString FormName;
    TCustomForm* Form = nullptr; // the modal form (valid during the answer only)
    TPopupMenu* Menu = nullptr;
    TFileDialogRequest* FileRequest = nullptr;
};

/// Raised by the test driver for a dialog the script did not expect (or a script that cannot be
/// followed). Deliberately outside the rtl hierarchy so that no handler of the program shows it.
class EUIScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TUIDriver {
public:
    virtual ~TUIDriver() = default;

    /// Runs the modal show of `form` and returns its modal result.
    virtual int ShowModal(TCustomForm* form) = 0;
    /// A message box; returns IDOK, IDCANCEL, IDYES ...
    virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
    /// A message dialog; returns the modal result of the chosen button.
    virtual int MessageDlg(const QString& text, const QString& caption, TMsgDlgType type,
                           TMsgDlgButtons buttons) = 0;
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;
    /// True and the entered text in `value` when the user confirmed.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    /// True and the chosen file in request.FileName (and Files) when confirmed.
    virtual bool OpenFile(TFileDialogRequest& request) = 0;
    virtual bool SaveFile(TFileDialogRequest& request) = 0;
    virtual bool SelectDirectory(const QString& caption, const QString& root, QString& directory) = 0;
    virtual bool ChooseColor(TColor& color) = 0;
    /// Shows a popup menu at screen position (x, y); the chosen item, or null.
    virtual TMenuItem* PopupMenu(TPopupMenu* menu, int x, int y) = 0;
};

/// The driver in use (the Qt driver unless one was set).
TUIDriver* UIDriver();
/// Installs a driver (not owned); null restores the Qt driver. Returns the previous one.
TUIDriver* SetUIDriver(TUIDriver* driver);
