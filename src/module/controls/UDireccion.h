#pragma once
// TFrmDireccion: the assistant that composes an address in the coded street nomenclature from a
// street type, numbers, letters, "Bis" and quadrants, plus complements such as interior or
// apartment. The parts are joined by single blanks.

#include "platform/ui/TForm.h"

#include <array>

class SClientDataSet;
class TButton;
class TComboBox;
class TCustomRemoteServer;
class TEdit;
class TGroupBox;
class TLabel;

class TFrmDireccion : public TForm {
    Q_OBJECT

public:
    TFrmDireccion(TComponent* AOwner, short pSmCodEmpr, TCustomRemoteServer* pServidor);

    TLabel* LblPrincipal = nullptr;
    TComboBox* CmbIndica = nullptr;
    TEdit* EdtNum1 = nullptr;
    TComboBox* CmbLetras1 = nullptr;
    TComboBox* CmbBis = nullptr;
    TComboBox* CmbLetras2 = nullptr;
    TComboBox* CmbUbica1 = nullptr;
    TLabel* LblNumero = nullptr;
    TEdit* EdtNum2 = nullptr;
    TComboBox* CmbLetras3 = nullptr;
    TLabel* LblGuion = nullptr;
    TEdit* EdtNum3 = nullptr;
    TComboBox* CmbUbica2 = nullptr;
    TLabel* LblComplemento = nullptr;
    TComboBox* CmbAdiComp = nullptr;
    TEdit* EdtAdiComp = nullptr;
    TButton* BtnAdicionar = nullptr;
    TLabel* LblAyuda = nullptr;
    TGroupBox* GrbResultado = nullptr;
    TEdit* EdtDireccionCodificada = nullptr;
    TButton* btnLimpiar = nullptr;
    TButton* btnBorrar = nullptr;
    TButton* BtnAceptar = nullptr;
    TButton* BtnCancelar = nullptr;
    SClientDataSet* QryGnNomen = nullptr;

    /// The accepted address; the caller reads it after OK.
    QString gStDireccion;
    /// The parts of the main address, slots 0 to 9 (for the caller's and tests' eyes).
    const std::array<QString, 10>& Direccion() const { return gArDireccion; }

    void FormShow(TComponent* Sender);
    void CmbIndicaChange(TComponent* Sender);
    void CmbIndicaKeyPress(TComponent* Sender, QChar& Key);
    void EdtNum1Exit(TComponent* Sender);
    void CmbLetras1Change(TComponent* Sender);
    void CmbBisChange(TComponent* Sender);
    void CmbLetras2Change(TComponent* Sender);
    void CmbUbica1Change(TComponent* Sender);
    void EdtNum2Exit(TComponent* Sender);
    void CmbLetras3Change(TComponent* Sender);
    void EdtNum3Exit(TComponent* Sender);
    void CmbUbica2Change(TComponent* Sender);
    void BtnAdicionarClick(TComponent* Sender);
    void btnBorrarClick(TComponent* Sender);
    void btnLimpiarClick(TComponent* Sender);
    void BtnAceptarClick(TComponent* Sender);

private:
    /// Puts a part in its slot and shows the address composed again from the slots.
    void AsignarParte(int slot, const QString& parte);
    void Componer();
    void LlenarNomenclatura(TComboBox* combo, const QString& adicional);

    short gSmCodEmpr = 0;
    std::array<QString, 10> gArDireccion;
};
