#pragma once
// TFrmEliminarWord: the user chooses stored mail-merge combinations to delete and confirms; the
// form closes with OK either way and gBoConfirmado tells whether to delete. EliminarSeleccionados
// is the deleting the master form does afterwards: both files of each chosen combination, then
// its row.

#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TCustomRemoteServer;
class TLabel;
class TZsListCodigo;

class TFrmEliminarWord : public TForm {
    Q_OBJECT

public:
    /// `pServidor` serves CdsCWord.
    explicit TFrmEliminarWord(TComponent* AOwner = nullptr, TCustomRemoteServer* pServidor = nullptr);

    TLabel* LblSeleccione = nullptr;
    TZsListCodigo* ZLCWord = nullptr;
    TBitBtn* BtnAceptar = nullptr;
    TBitBtn* BtnCancelar = nullptr;
    SClientDataSet* CdsCWord = nullptr;

    /// The user's answer to the deletion question.
    bool gBoConfirmado = false;

    /// Fills the list from the open CdsCWord (name as text, number as code).
    void CargarCombinaciones();
    /// Deletes the files and the row of every selected entry.
    void EliminarSeleccionados();

    void BtnAceptarClick(TComponent* Sender);
};
