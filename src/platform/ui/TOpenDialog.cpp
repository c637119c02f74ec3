/*
 * Copies the dialog's properties into a request, has the UI driver show it and takes the answer
 * back. A cancelled dialog leaves the properties as they were, since nothing is written before the
 * result is known.
 */
#include "platform/ui/TOpenDialog.h"

#include "platform/ui/TUIDriver.h"

#include <QFileInfo>

bool TOpenDialog::Execute() {
    return Run(false);
}

bool TOpenDialog::Run(bool save) {
    TFileDialogRequest request;
    request.Title = FTitle;
    request.FileName = FFileName;
    request.Filter = FFilter;
    request.FilterIndex = FFilterIndex;
    request.DefaultExt = FDefaultExt;
    request.InitialDir = FInitialDir;
    request.AllowMultiSelect = FOptions & ofAllowMultiSelect;
    request.OverwritePrompt = FOptions & ofOverwritePrompt;
    request.FileMustExist = FOptions & ofFileMustExist;
    const bool ok = save ? UIDriver()->SaveFile(request) : UIDriver()->OpenFile(request);
    if (!ok) return false;
    FFiles = request.Files.isEmpty() ? QStringList{request.FileName} : request.Files;
    FFileName = request.FileName;
    // "txt" and ".txt" both turn "report" into "report.txt"; the first entry of FFiles is changed
    // too, so that it matches FFileName.
    if (!FDefaultExt.isEmpty() && QFileInfo(FFileName).suffix().isEmpty() && !FFileName.isEmpty()) {
        QString ext = FDefaultExt;
        if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
        FFileName += QLatin1Char('.') + ext;
        if (!FFiles.isEmpty()) FFiles[0] = FFileName;
    }
    FFilterIndex = request.FilterIndex;
    return true;
}
