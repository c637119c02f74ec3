#pragma once
// The UI driver of the running program: real Qt dialogs and modal loops.

#include "platform/ui/TUIDriver.h"

class TQtUIDriver : public TUIDriver {
public:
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

    /// The Qt name filter of a host filter ("Excel|*.xls|Todos|*.*" -> "Excel (*.xls);;Todos (*.*)").
    static QStringList NameFilters(const QString& filter);
};
