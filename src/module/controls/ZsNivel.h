#pragma once
// TZNivel: the flat button that opens the organisation-level picker and keeps what the user
// accepted: the node keys by level in Niveles, and the chosen tree in Arbol.

#include "module/controls/UArbol.h"
#include "platform/ui/TSpeedButton.h"

class SDCOMConnection;

class TZNivel : public TSpeedButton {
    Q_OBJECT
    Q_MOC_INCLUDE("module/data/USDCOMConnection.h")
    Q_PROPERTY(SDCOMConnection* DataBaseName READ DataBaseName WRITE SetDataBaseName)
    Q_PROPERTY(QString ProviderName READ ProviderName WRITE SetProviderName)
    Q_PROPERTY(int NivelCaptura READ NivelCaptura WRITE SetNivelCaptura)
    Q_PROPERTY(bool OnDemand READ OnDemand WRITE SetOnDemand)
    Q_PROPERTY(int Arbol READ Arbol WRITE SetArbol)
    Q_PROPERTY(int MaxNive READ MaxNive WRITE SetMaxNive)

public:
    explicit TZNivel(TComponent* AOwner = nullptr);

    SDCOMConnection* DataBaseName() const { return FDataBaseName; }
    void SetDataBaseName(SDCOMConnection* value);
    /// Kept for the forms that set it; the tree form always reads through the generic provider.
    QString ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& value) { FProviderName = value; }
    int NivelCaptura() const { return FNivelCaptura; }
    void SetNivelCaptura(int value) { FNivelCaptura = value; }
    bool OnDemand() const { return FOnDemand; }
    void SetOnDemand(bool value) { FOnDemand = value; }
    int Arbol() const { return FArbol; }
    void SetArbol(int value) { FArbol = value; }
    /// Set by the forms that use the button (the size of Niveles); stored, not read by the picker.
    int MaxNive() const { return FMaxNive; }
    void SetMaxNive(int value) { FMaxNive = value; }

    /// Picks a node of the fixed tree `pInCodArbo` of the company.
    int EjecutarFrmNiveles(int pInEmpr, int pInCodArbo, const QString& pStIdeArbo);
    /// With `pBoActArbo` the user also picks the tree, which Arbol then holds.
    int EjecutarFrmNiveles(int pCodEmpr, int pInCodArbo, bool pBoActArbo, const QString& pStIdeArbo);
    void LimpiarNiveles();
    void RecuperarNiveles();

    TArInNiveles Niveles{};
    bool BtnOK = false;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    /// Shows the form, takes its answer and frees it.
    void Ejecutar(TFrmGnArbol* form, bool conArbol);

    SDCOMConnection* FDataBaseName = nullptr;
    QString FProviderName;
    int FNivelCaptura = 1;
    bool FOnDemand = true;
    int FArbol = 0;
    int FMaxNive = 8;
};
