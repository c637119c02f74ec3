/*
 * Fills a read-only grid with one row for each listed library that can be loaded. The constructor
 * defines the fields, links dataset, data source and grid, and hooks the form's events. FormCreate
 * then builds the in-memory dataset from those fields, which has to happen before FormShow empties
 * and refills it. For each name, getLibraryInfo loads the library, asks where it came from and
 * reads version and date from that path.
 */
#include "module/dialogs/UDlgDependInfo.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TStringField.h"
#include "platform/dbctrls/TDBGrid.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The system's own texts and codes for the two ways reading a version fails.
const QString SFileNotFound = QStringLiteral("El sistema no puede encontrar el archivo especificado.");
constexpr int ERROR_FILE_NOT_FOUND = 2;
const QString SResourceTypeNotFound =
    QStringLiteral("No se encuentra el tipo de recurso especificado en el archivo de imagen.");
constexpr int ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The field belongs to the dataset's owner, here the form, and gets a name such as
// cdsMainLIB_NOMB. It is attached last, once its name and size are set.
void AddField(TClientDataSet* dataSet, const QString& name, int size, const QString& label) {
    auto* field = new TStringField(dataSet->Owner());
    field->SetName(dataSet->Name() + name);
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetDisplayLabel(label);
    field->SetDataSet(dataSet);
}

void AddColumn(TDBGrid* grid, const QString& fieldName, int width) {
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(fieldName);
    column->SetWidth(width);
}

} // namespace

// Raises for a missing file first, which includes a link whose target is gone. The version is then
// taken from the end of the resolved file name: "libx.so.1.2" gives "1.2", while "libx.so" and
// "libx.so.1.bak" do not match and raise the second error.
QString GetFileVersionString(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) throw EOSError(SFileNotFound, ERROR_FILE_NOT_FOUND);
    static const QRegularExpression versioned(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    const QRegularExpressionMatch match = versioned.match(QFileInfo(info.canonicalFilePath()).fileName());
    if (!match.hasMatch()) throw EOSError(SResourceTypeNotFound, ERROR_RESOURCE_TYPE_NOT_FOUND);
    return match.captured(1);
}

TDlgDependInfo::TDlgDependInfo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("DlgDependInfo"));
    SetCaption(QStringLiteral("Librerías Vinculadas"));
    SetBorderStyle(bsSizeToolWin);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientWidth(613);
    SetClientHeight(160);
    SetPosition(poOwnerFormCenter);
    // The smallest window is the size it opens with (629 x 194 with the frame).
    Widget()->setMinimumSize(613, 160);

    // The four fields must be in place before FormCreate runs, because CreateDataSet takes the
    // table's structure from them.
    cdsMain = new TClientDataSet(this);
    cdsMain->SetName(QStringLiteral("cdsMain"));
    AddField(cdsMain, QStringLiteral("LIB_NOMB"), 255, QStringLiteral("Nombre"));
    AddField(cdsMain, QStringLiteral("LIB_FILE"), 1024, QStringLiteral("Ruta"));
    AddField(cdsMain, QStringLiteral("LIB_VERS"), 80, QStringLiteral("Versión"));
    AddField(cdsMain, QStringLiteral("LIB_FECH"), 80, QStringLiteral("Fecha"));

    DtsMain = new TDataSource(this);
    DtsMain->SetName(QStringLiteral("DtsMain"));
    DtsMain->SetDataSet(cdsMain);

    DbgMain = new TDBGrid(this);
    DbgMain->SetName(QStringLiteral("DbgMain"));
    DbgMain->SetParent(this);
    DbgMain->SetAlign(alClient);
    DbgMain->SetReadOnly(true);
    DbgMain->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                        dgRowSelect | dgAlwaysShowSelection);
    AddColumn(DbgMain, QStringLiteral("LIB_NOMB"), 125);
    AddColumn(DbgMain, QStringLiteral("LIB_FILE"), 250);
    AddColumn(DbgMain, QStringLiteral("LIB_VERS"), 70);
    AddColumn(DbgMain, QStringLiteral("LIB_FECH"), 140);
    DbgMain->SetDataSource(DtsMain);

    OnCreate = [this](TComponent* s) { FormCreate(s); };
    OnShow = [this](TComponent* s) { FormShow(s); };
}

const QStringList& TDlgDependInfo::Librerias() {
    // Built once and kept for the life of the program, so the returned reference stays valid. The
    // order here is the order of the rows, and the spelling counts, since file names are
    // case-sensitive on Linux.
    static const QStringList files = {
        QStringLiteral("libZelParams.so"),   QStringLiteral("libZelError.so"),
        QStringLiteral("libZelCorreo.so"),   QStringLiteral("libZelManRepo.so"),
        QStringLiteral("libZelrGrafica.so"), QStringLiteral("libZelNota.so"),
        QStringLiteral("libzelsrlocal.so"),
    };
    return files;
}

void TDlgDependInfo::FormCreate(TComponent*) {
    cdsMain->CreateDataSet();
}

void TDlgDependInfo::FormShow(TComponent*) {
    MostrarInfoDependencias();
}

void TDlgDependInfo::MostrarInfoDependencias() {
    cdsMain->EmptyDataSet();
    for (const QString& file : Librerias()) {
        const TDependInfo info = getLibraryInfo(file);
        // An empty folder means the library did not load or its path could not be read. A missing
        // version does not drop the row, because the folder is stored before the version is read.
        if (Trim(info.Ruta).isEmpty()) continue;
        // Append would post a row still being edited, so such a row is cancelled first.
        if (cdsMain->State() == dsEdit || cdsMain->State() == dsInsert) cdsMain->Cancel();
        cdsMain->Append();
        cdsMain->FieldByName(QStringLiteral("LIB_NOMB"))->SetAsString(info.FileName);
        cdsMain->FieldByName(QStringLiteral("LIB_FILE"))->SetAsString(info.Ruta);
        cdsMain->FieldByName(QStringLiteral("LIB_VERS"))->SetAsString(info.Version);
        cdsMain->FieldByName(QStringLiteral("LIB_FECH"))->SetAsString(info.Fecha);
        cdsMain->Post();
    }
    // After the appends the cursor is on the last row; this puts the selection back at the top.
    cdsMain->First();
}

TDependInfo TDlgDependInfo::getLibraryInfo(const QString& FileName) {
    TDependInfo result;
    // The handle has to live until GetModuleFileName has used it.
    const TLibraryHandle library(LoadLibrary(FileName));
    if (!library) return result;
    // What could be read before a failure stays; the list shows a library without its version
    // rather than not at all.
    try {
        result.FileName = FileName;
        // The file that was loaded, which a search may have found under a versioned name.
        const QString path = GetModuleFileName(library.get());
        result.Ruta = ExtractFilePath(path);
        // The order decides what survives a failure: for a file without a version this call
        // raises, so name and folder are kept while version and date stay empty.
        result.Version = GetFileVersionString(path);
        result.Fecha = DateTimeToStr(QFileInfo(path).lastModified());
    } catch (const Exception&) {
    }
    return result;
}
