#pragma once
// TDlgDependInfo: "Librerías Vinculadas", the suite's run-time libraries this program links,
// each with the folder it was loaded from, its version and its file date.
//
// A shared library's version is the one its file name carries once every link is followed
// (libZelParams.so -> libZelParams.so.14 -> libZelParams.so.14.0.2 has "14.0.2"), which is how
// versioned libraries are installed on this system.

#include "platform/ui/TForm.h"

#include <QStringList>

class TDBGrid;
class TDataSource;
class TClientDataSet;

/// What is known of one library; values that could not be read stay empty.
struct TDependInfo {
    QString FileName;
    QString Ruta;
    QString Version;
    QString Fecha;
};

/// The "FileVersion" of a file. Raises EOSError for a file that does not exist or carries no
/// version, with the system's message.
QString GetFileVersionString(const QString& fileName);

class TDlgDependInfo : public TForm {
    Q_OBJECT

public:
    explicit TDlgDependInfo(TComponent* AOwner = nullptr);

    TDBGrid* DbgMain = nullptr;
    TDataSource* DtsMain = nullptr;
    TClientDataSet* cdsMain = nullptr;

    /// The library files listed, in order.
    static const QStringList& Librerias();

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    /// Fills the list anew: one row per library that loads.
    void MostrarInfoDependencias();
    /// Loads the library by its file name through the system's library search and reads what
    /// it can; nothing is reported, a library that does not load gives an empty record.
    TDependInfo getLibraryInfo(const QString& FileName);
};
