#pragma once
// TFrmInfoP50: the progress dialog of a long loop over records ("Información del Proceso"): the
// current item, its number of the total, the time of the item and of the whole run, the last
// error, and a gauge that turns from green through yellow to red as the run advances. The loop
// asks FContinuarProceso after each item; "Detener Proceso" clears it.

#include "platform/ui/TForm.h"

#include <QDateTime>

class TBitBtn;
class TButton;
class TGroupBox;
class TLabel;
class TPanel;
class TProgressBar;

class TFrmInfoP50 : public TForm {
    Q_OBJECT

public:
    explicit TFrmInfoP50(TComponent* AOwner = nullptr);

    TGroupBox* GrpEstadisticas = nullptr;
    TLabel* LblItemActual = nullptr;
    TLabel* LblNumeroItem = nullptr;
    TLabel* LblMensaje = nullptr;
    TProgressBar* Gauge1 = nullptr;
    TPanel* PnlDetalles = nullptr;
    TLabel* LblTiempoItem = nullptr;
    TLabel* LblTiempoTotal = nullptr;
    TLabel* LblErrores = nullptr;
    TLabel* LblUltimoError = nullptr;
    TButton* BtnVerDetalles = nullptr;
    TButton* BtnDetener = nullptr;
    TBitBtn* BtnSalir = nullptr;

    bool FContinuarProceso = false;
    int FItemActual = 0;
    int FItemsAProcesar = 0;
    int FNumeroDeErroresProducidos = 0;
    bool FHoraDeInicioTransAsignada = false;
    bool FVerDetalles = false;
    QDateTime FHoraDeInicioTrans;
    QDateTime FHoraDeInicioItem;
    double FColorRojo = 0;
    double FColorVerde = 255;
    double FPasosDeColor = 0;

    void Inicializar(int pCantidadDeRegistros, bool pResetAll);
    void NombreItemActual(const QString& Value, int pInRegActu = -1);
    void EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu = -1);
    void MensajeDelProceso(const QString& Value);
    void UltimoError(const QString& Value);
    void ItemActualTerminado();
    void EmpleadoActualTerminado(int pInRegActu = -1);
    void Finalizar();

    /// The colour the gauge is painted in now.
    TColor ColorBarra() const { return FColorBarra; }

    void BtnDetenerClick(TComponent* Sender);
    void BtnVerDetallesClick(TComponent* Sender);
    void BtnSalirClick(TComponent* Sender);

    /// "<mm>m:<ss>s:<ms>ms" for the time of one item.
    static QString TiempoItem(qint64 milliseconds);

private:
    void PintarBarra(TColor color);
    void MostrarTiempos();

    TColor FColorBarra = 0;
};
