#pragma once
// TFrmEditarWord: gives a stored mail-merge combination another name or other file paths. The
// files on disk stay where they are; only the row of GN_CWORD changes.

#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TCustomRemoteServer;
class TEdit;
class TLabel;
class TSpeedButton;
class TZsListCodigo;

class TFrmEditarWord : public TForm {
    Q_OBJECT

public:
    /// `pServidor` serves CdsCWord.
    explicit TFrmEditarWord(TComponent* AOwner = nullptr, TCustomRemoteServer* pServidor = nullptr);

    TLabel* LblSeleccione = nullptr;
    TZsListCodigo* ZLCWord = nullptr;
    TLabel* LblNomRepo = nullptr;
    TEdit* EdtNomRepo = nullptr;
    TLabel* LblDatos = nullptr;
    TLabel* LblDireDatos = nullptr;
    TSpeedButton* SpdBttnDireDatos = nullptr;
    TEdit* EdtFileDatos = nullptr;
    TLabel* LblPlantilla = nullptr;
    TLabel* LblDirePlantilla = nullptr;
    TSpeedButton* SpdBttnDirePlantilla = nullptr;
    TEdit* EdtFilePlantilla = nullptr;
    TBitBtn* BtnActualizar = nullptr;
    TBitBtn* BtnCancelar = nullptr;
    SClientDataSet* CdsCWord = nullptr;

    /// Fills the list from the open CdsCWord (name as text, number as code) and clears the edits.
    void CargarCombinaciones();
    void LimpiarEdits();

    void ZLCWordClick(TComponent* Sender);
    void CambioEdit(TComponent* Sender);
    void SpdBttnDireDatosClick(TComponent* Sender);
    void SpdBttnDirePlantillaClick(TComponent* Sender);
    void BtnActualizarClick(TComponent* Sender);

private:
    void ElegirDirectorio(TLabel* pLabel);
    bool FLlenando = false;
};
