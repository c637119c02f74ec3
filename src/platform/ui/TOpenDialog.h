/*
 * Declares a dialog that is set up through its properties, run by Execute and then read through
 * FileName, Files and FilterIndex. FileName and FilterIndex also go into the next run, which thus
 * starts from the last confirmed choice unless they are set again.
 */
#pragma once
// The open-file dialog component; Execute goes through the UI driver.

#include "platform/rtl/TComponent.h"

#include <QStringList>

// Bit flags, combined with |: ofOverwritePrompt | ofFileMustExist is 0x1002.
enum TOpenOption {
    ofReadOnly = 0x1,
    ofOverwritePrompt = 0x2,
    ofHideReadOnly = 0x4,
    ofAllowMultiSelect = 0x200,
    ofPathMustExist = 0x800,
    ofFileMustExist = 0x1000,
    ofEnableSizing = 0x800000
};
using TOpenOptions = int;

class TOpenDialog : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(int FilterIndex READ FilterIndex WRITE SetFilterIndex)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Options READ Options WRITE SetOptions)

public:
    explicit TOpenDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    // Holds at least one entry after a confirmed run and is empty before the first one.
    // SetFileName does not change it.
    QStringList Files() const { return FFiles; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& value) { FDefaultExt = value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(int value) { FOptions = value; }

    /// Shows the dialog; true and FileName set when the user confirmed. The default extension
    /// is added to a chosen name that has none.
    virtual bool Execute();

protected:
    // Shared body for opening and saving: the flag picks the driver call, the rest is the same.
    // Returns false, with the properties unchanged, when the driver reports no choice.
    bool Run(bool save);

private:
    QString FFileName;
    QStringList FFiles;
    QString FFilter;
    // Replaced by the index left in the request when the user confirms.
    int FFilterIndex = 1;
    QString FDefaultExt;
    QString FInitialDir;
    QString FTitle;
    TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
};
