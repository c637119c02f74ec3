#include "module/dialogs/UGnAcerc.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

namespace {

/// Physical memory and the share in use, from the kernel's account (MemAvailable is what
/// programs can still get without swapping).
struct TMemoryStatus {
    // Stays 0 when the kernel's figures could not be read.
    qint64 TotalKB = 0;
    // A whole percentage, rounded to the nearest; 0 also stands for a share that could not be
    // worked out.
    int LoadPercent = 0;
};

// Scans the whole kernel table and picks two lines by their label, so their order does not matter.
// A file that cannot be opened gives a record of zeros instead of an error, and the box still
// opens.
TMemoryStatus MemoryStatus() {
    TMemoryStatus status;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return status;
    // -1 marks a missing MemAvailable line. Starting from 0 would make a system without that line
    // look 100 % full.
    qint64 available = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The columns are padded with runs of spaces, which simplified() folds into one:
        // "MemTotal:    8000 kB" splits into "MemTotal:", "8000" and "kB".
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "MemTotal:") status.TotalKB = parts[1].toLongLong();
        if (parts[0] == "MemAvailable:") available = parts[1].toLongLong();
    }
    // Adding half the total before the integer division rounds to the nearest percent: with 8000
    // KB in total and 3000 available, (5000 * 100 + 4000) / 8000 gives 63 for 62.5. The test on
    // the total also prevents a division by zero.
    if (status.TotalKB > 0 && available >= 0)
        status.LoadPercent = int(((status.TotalKB - available) * 100 + status.TotalKB / 2) / status.TotalKB);
    return status;
}

// The form is both owner, which frees the label, and parent, which displays it. Bold labels leave
// the parent's font first, so that the style is set on a font of their own.
TLabel* NewLabel(TForm* form, const QString& name, int left, int top, const QString& caption,
                 bool bold = false) {
    auto* label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    if (bold) {
        label->SetParentFont(false);
        label->Font()->SetStyle(fsBold);
    }
    return label;
}

} // namespace

TFrmGnAcerc::TFrmGnAcerc(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmGnAcerc"));
    SetCaption(QStringLiteral("Acerca de"));
    SetClientWidth(420);
    SetClientHeight(362);
    // After the size: a fixed border keeps the size the form has when it is set.
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetColor(clWindow);

    PnlTitulo = new TPanel(this);
    PnlTitulo->SetName(QStringLiteral("PnlTitulo"));
    PnlTitulo->SetParent(this);
    PnlTitulo->SetAlign(alTop);
    PnlTitulo->SetHeight(56);
    PnlTitulo->SetBevelOuter(bvNone);
    PnlTitulo->SetColor(0x9B5A1E);
    PnlTitulo->SetCaption(QString());

    LblProducto = new TLabel(this);
    LblProducto->SetName(QStringLiteral("LblProducto"));
    LblProducto->SetParent(PnlTitulo);
    LblProducto->SetBounds(16, 10, 388, 34);
    LblProducto->SetParentFont(false);
    LblProducto->Font()->SetSize(18);
    LblProducto->Font()->SetStyle(fsBold);
    LblProducto->Font()->SetColor(clWhite);
    LblProducto->SetTransparent(true);
    LblProducto->SetCaption(QStringLiteral("Tesmar"));

    // Left edges of the two columns. A caption and its value share the same top, so moving a row
    // means changing both calls.
    const int captions = 16, values = 168;
    LblTitulo = NewLabel(this, QStringLiteral("LblTitulo"), captions, 72, QStringLiteral("Título:"), true);
    LblCaption = NewLabel(this, QStringLiteral("LblCaption"), values, 72, QString());
    LblNombreArchivo = NewLabel(this, QStringLiteral("LblNombreArchivo"), captions, 96,
                                QStringLiteral("Nombre del Archivo:"), true);
    lblArchivo = NewLabel(this, QStringLiteral("lblArchivo"), values, 96, QString());
    LblTitFechaCliente = NewLabel(this, QStringLiteral("LblTitFechaCliente"), captions, 128,
                                  QStringLiteral("Fecha Archivo Cliente:"), true);
    LblFechaCliente = NewLabel(this, QStringLiteral("LblFechaCliente"), values, 128, QString());
    LblTitFechaServidor = NewLabel(this, QStringLiteral("LblTitFechaServidor"), captions, 152,
                                   QStringLiteral("Fecha Archivo Servidor:"), true);
    LblFechaServidor = NewLabel(this, QStringLiteral("LblFechaServidor"), values, 152, QString());
    LblTitVersionCliente = NewLabel(this, QStringLiteral("LblTitVersionCliente"), captions, 176,
                                    QStringLiteral("Versión Cliente:"), true);
    nVersionCliente = NewLabel(this, QStringLiteral("nVersionCliente"), values, 176, QString());
    LblTitVersionServidor = NewLabel(this, QStringLiteral("LblTitVersionServidor"), captions, 200,
                                     QStringLiteral("Versión Servidor:"), true);
    nVersionServidor = NewLabel(this, QStringLiteral("nVersionServidor"), values, 200, QString());
    LblTitLibre =
        NewLabel(this, QStringLiteral("LblTitLibre"), captions, 232, QStringLiteral("Libre:"), true);
    lblLibre = NewLabel(this, QStringLiteral("lblLibre"), values, 232, QString());
    LblTitMemoriaTotal = NewLabel(this, QStringLiteral("LblTitMemoriaTotal"), captions, 256,
                                  QStringLiteral("Memoria Sistema"), true);
    LblMemoriaTotal = NewLabel(this, QStringLiteral("LblMemoriaTotal"), values, 256, QString());
    LblTitMemoriaUsada = NewLabel(this, QStringLiteral("LblTitMemoriaUsada"), captions, 280,
                                  QStringLiteral("Memoria Usada"), true);
    LblMemoriaUsada = NewLabel(this, QStringLiteral("LblMemoriaUsada"), values, 280, QString());
    LblCprght = NewLabel(this, QStringLiteral("LblCprght"), captions, 306, QString());
    LblCprght->SetParentFont(false);
    LblCprght->Font()->SetColor(clGray);

    // Left 329 plus width 75 ends at 404, which leaves the same 16 pixels to the right edge of the
    // 420-pixel client area as the captions have on the left.
    OKButton = TButtonRow(this, this, 329, 327, 75, 25).Close(QStringLiteral("OKButton"), QStringLiteral("OK"));

    OnShow = [this](TComponent* s) { FormShow(s); };
}

// The server's version and date come before the client's. All six parameters are strings, so the
// compiler does not notice a swapped pair. Nothing on screen changes here; the labels are written
// by FormShow.
void TFrmGnAcerc::PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                               const QString& pVersionServidor, const QString& pFechaServidor,
                               const QString& pVersionCliente, const QString& pFechaCliente) {
    FApplicationName = pApplicationName;
    FFileName = pFileName;
    FVersionServidor = pVersionServidor;
    FFechaServidor = pFechaServidor;
    FVersionCliente = pVersionCliente;
    FFechaCliente = pFechaCliente;
}

void TFrmGnAcerc::FormShow(TComponent*) {
    const TMemoryStatus memory = MemoryStatus();
    // The "n" format groups thousands and takes a floating-point value, hence the conversion of
    // the integer to double.
    LblMemoriaTotal->SetCaption(Format(QStringLiteral("%.0n KB"), {double(memory.TotalKB)}));
    LblMemoriaUsada->SetCaption(Format(QStringLiteral("%d %%"), {memory.LoadPercent}));

    // The file name decides the branch: without one the running program's path is shown in lower
    // case, and LblCaption is not touched even if an application name was given.
    if (!FFileName.isEmpty()) {
        QString name = FApplicationName;
        // Keeps what follows the last hyphen. LastDelimiter counts from 1 and gives 0 when there
        // is none, in which case the whole name stays. "Suite - Stock" has its hyphen at 7, so the
        // copy starts at 8 and Trim leaves "Stock".
        const int dash = LastDelimiter(QStringLiteral("-"), name);
        if (dash > 0) name = Copy(name, dash + 1, Length(name));
        LblCaption->SetCaption(Trim(name));
        lblArchivo->SetCaption(FFileName);
    } else {
        lblArchivo->SetCaption(LowerCase(Application->ExeName()));
    }

    LblFechaCliente->SetCaption(FFechaCliente);
    LblFechaServidor->SetCaption(FFechaServidor);
    nVersionCliente->SetCaption(FVersionCliente);
    nVersionServidor->SetCaption(FVersionServidor);

    // Measures the volume that holds the current directory, which need not be the one the program
    // is installed on. The integer division drops a started megabyte: 1610612735 bytes show as
    // 1535. A volume that cannot be determined shows 0.
    const QStorageInfo drive(QDir::currentPath());
    const double freeMB = drive.isValid() ? double(drive.bytesAvailable() / (1024 * 1024)) : 0.0;
    lblLibre->SetCaption(Format(QStringLiteral("%.0n MB libres"), {freeMB}));

    LblCprght->SetCaption(
        QStringLiteral("Copyright © %1 Norvale. Todos los derechos reservados.").arg(YearOf(Date())));
}
