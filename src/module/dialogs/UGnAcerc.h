#pragma once
// TFrmGnAcerc: the about box. PGn_Acercade hands over the program's name, file, and the client
// and server versions and dates; showing the box fills it, with the machine's memory and the
// free space of the current drive.

#include "platform/ui/TForm.h"

class TLabel;
class TButton;
class TPanel;

class TFrmGnAcerc : public TForm {
    Q_OBJECT

public:
    explicit TFrmGnAcerc(TComponent* AOwner = nullptr);

    TPanel* PnlTitulo = nullptr;
    TLabel* LblProducto = nullptr;
    TLabel* LblTitulo = nullptr;
    TLabel* LblNombreArchivo = nullptr;
    TLabel* LblTitFechaCliente = nullptr;
    TLabel* LblTitFechaServidor = nullptr;
    TLabel* LblTitVersionCliente = nullptr;
    TLabel* LblTitVersionServidor = nullptr;
    TLabel* LblTitLibre = nullptr;
    TLabel* LblTitMemoriaTotal = nullptr;
    TLabel* LblTitMemoriaUsada = nullptr;

    TLabel* LblCaption = nullptr;
    TLabel* lblArchivo = nullptr;
    TLabel* LblFechaCliente = nullptr;
    TLabel* LblFechaServidor = nullptr;
    TLabel* nVersionCliente = nullptr;
    TLabel* nVersionServidor = nullptr;
    TLabel* lblLibre = nullptr;
    TLabel* LblMemoriaTotal = nullptr;
    TLabel* LblMemoriaUsada = nullptr;
    TLabel* LblCprght = nullptr;
    TButton* OKButton = nullptr;

    /// Keeps the texts the box shows; the caller then shows it modally.
    void PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                      const QString& pVersionServidor, const QString& pFechaServidor,
                      const QString& pVersionCliente, const QString& pFechaCliente);

    void FormShow(TComponent* Sender);

    QString FApplicationName;
    QString FFileName;
    QString FVersionCliente;
    QString FVersionServidor;
    QString FFechaCliente;
    QString FFechaServidor;
};
