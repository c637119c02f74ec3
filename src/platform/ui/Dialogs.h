#pragma once
// The standard questions and messages, all through the UI driver.

#include "platform/ui/UITypes.h"

#include <QString>

/// A message dialog with the type's caption ("Warning", "Error", "Information", "Confirm"; the
/// application title for mtCustom); returns the modal result of the chosen button.
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
/// A message with the application title as caption.
void ShowMessage(const QString& Msg);
/// Tells the user where a file just written lies: "Archivo guardado en <path>".
void ShowFileSaved(const QString& FileName);
/// Asks for a text; true (and Value changed) when confirmed.
bool InputQuery(const QString& ACaption, const QString& APrompt, QString& Value);
/// The text entered, or Default when cancelled.
QString InputBox(const QString& ACaption, const QString& APrompt, const QString& Default);
/// Asks for a folder below Root; true (and Directory changed) when confirmed.
bool SelectDirectory(const QString& Caption, const QString& Root, QString& Directory);
