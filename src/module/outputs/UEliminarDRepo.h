#pragma once
// TFrmEliminarDRepo: the user chooses stored user-defined reports of the program and deletes
// them after a question; every delete goes to the server at once.

#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TCustomRemoteServer;
class TLabel;
class TZsListCodigo;

class TFrmEliminarDRepo : public TForm {
    Q_OBJECT

public:
    explicit TFrmEliminarDRepo(TComponent* AOwner = nullptr);

    TLabel* LblSeleccione = nullptr;
    /// The stored reports: name as text, number as code.
    TZsListCodigo* ZLCRepo = nullptr;
    TBitBtn* BtnAceptar = nullptr;
    TBitBtn* BtnCancelar = nullptr;
    SClientDataSet* QrDRepo = nullptr;

    QString gStNombProg;
    QString gStTituloForma;
    /// A report was deleted.
    bool gBoEliminoReporte = false;

    /// Shows the form on the stored reports of `pStNombProg`; `pBoEliminoReporte` tells whether
    /// anything was deleted. The password is taken for the callers' sake and not used.
    void EliminarReporteDinamico(TCustomRemoteServer* pDCServidor, short pSmCodiEmpr,
                                 const QString& pStNombProg, const QString& pStCodiUsua,
                                 const QString& pStPassWord, const QString& pNombreForma,
                                 const QString& pStTituloForma, bool& pBoEliminoReporte);
    /// Fills the list from the open QrDRepo.
    void CargarReportes();

    void BtnAceptarClick(TComponent* Sender);
};
