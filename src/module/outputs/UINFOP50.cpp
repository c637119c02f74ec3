/*
 * Shows the progress of a long run: current item, count, times, errors and a bar whose colour
 * shifts as the run advances. The caller starts with Inicializar, then for each item calls
 * NombreItemActual or EmpleadoActual before the work and the matching Terminado method after it,
 * and ends with Finalizar. These methods pump the message queue, so the form repaints and its
 * buttons react while the caller's loop runs. BtnDetener only clears FContinuarProceso; the loop
 * has to look at that flag and stop by itself.
 */
#include "module/outputs/UINFOP50.h"

#include "module/controls/UConstruir.h"
#include "module/dialogs/UGnEspera.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"

#include <QProgressBar>
#include <cmath>

namespace {

// The group box height without details and the height that the details add. Button positions and
// form height are computed from both, here and in BtnVerDetallesClick.
constexpr int kAltoGrupo = 112;
constexpr int kAltoDetalles = 64;

} // namespace

TFrmInfoP50::TFrmInfoP50(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmInfoP50"));
    SetCaption(QStringLiteral("Información del Proceso"));
    SetClientWidth(420);
    SetClientHeight(kAltoGrupo + 48);
    SetBorderStyle(bsSingle);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);

    GrpEstadisticas = Nuevo<TGroupBox>(this, this, "GrpEstadisticas", 8, 4, 404, kAltoGrupo);
    GrpEstadisticas->SetCaption(QStringLiteral(" Estadísticas "));
    LblItemActual = Etiqueta(this, GrpEstadisticas, "LblItemActual", QString(), 12, 22, 380);
    LblNumeroItem = Etiqueta(this, GrpEstadisticas, "LblNumeroItem", QString(), 12, 42, 380);
    LblMensaje = Etiqueta(this, GrpEstadisticas, "LblMensaje", QString(), 12, 62, 380);
    Gauge1 = Nuevo<TProgressBar>(this, GrpEstadisticas, "Gauge1", 12, 84, 380, 18);

    PnlDetalles =
        Nuevo<TPanel>(this, GrpEstadisticas, "PnlDetalles", 12, kAltoGrupo - 4, 380, kAltoDetalles - 8);
    PnlDetalles->SetCaption(QString());
    PnlDetalles->SetBevelOuter(bvNone);
    PnlDetalles->SetVisible(false);
    Etiqueta(this, PnlDetalles, "LblTituloItem", QStringLiteral("Tiempo Item:"), 0, 2, 90);
    LblTiempoItem = Etiqueta(this, PnlDetalles, "LblTiempoItem", QString(), 92, 2, 100);
    Etiqueta(this, PnlDetalles, "LblTituloTotal", QStringLiteral("Tiempo Total:"), 196, 2, 90);
    LblTiempoTotal = Etiqueta(this, PnlDetalles, "LblTiempoTotal", QString(), 288, 2, 92);
    Etiqueta(this, PnlDetalles, "LblTituloErrores", QStringLiteral("Errores:"), 0, 20, 90);
    LblErrores = Etiqueta(this, PnlDetalles, "LblErrores", QStringLiteral("0"), 92, 20, 100);
    LblUltimoError = Etiqueta(this, PnlDetalles, "LblUltimoError", QString(), 0, 38, 380);

    BtnVerDetalles = Nuevo<TButton>(this, this, "BtnVerDetalles", 8, kAltoGrupo + 14, 100, 25);
    BtnVerDetalles->SetCaption(QStringLiteral("&Ver Detalles"));
    BtnVerDetalles->OnClick = [this](TComponent* s) { BtnVerDetallesClick(s); };
    BtnDetener = Nuevo<TButton>(this, this, "BtnDetener", 204, kAltoGrupo + 14, 120, 25);
    BtnDetener->SetCaption(QStringLiteral("Detener Proceso"));
    BtnDetener->OnClick = [this](TComponent* s) { BtnDetenerClick(s); };
    BtnSalir = Nuevo<TBitBtn>(this, this, "BtnSalir", 330, kAltoGrupo + 14, 82, 25);
    BtnSalir->SetCaption(QStringLiteral("&Salir"));
    // Salir and Detener are enabled in turn: Detener during the run, Salir once Finalizar has been
    // called.
    BtnSalir->SetEnabled(false);
    BtnSalir->OnClick = [this](TComponent* s) { BtnSalirClick(s); };
}

void TFrmInfoP50::PintarBarra(TColor color) {
    FColorBarra = color;
    if (QProgressBar* bar = Gauge1->Bar()) {
        // TColor keeps red in the low byte.
        bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                          "QProgressBar::chunk { background: rgb(%1, %2, %3); }")
                               .arg(color & 0xFF)
                               .arg((color >> 8) & 0xFF)
                               .arg((color >> 16) & 0xFF));
    }
}

// Prepares a run or a further stage of one. Without pResetAll the item count, bar and colour start
// over, but the errors, the total time and a stop already requested carry on.
void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
    LblItemActual->SetCaption(QString());
    FItemActual = 0;
    FItemsAProcesar = pCantidadDeRegistros;
    LblNumeroItem->SetCaption(QStringLiteral("0 de %1").arg(FItemsAProcesar));
    if (pResetAll) {
        FNumeroDeErroresProducidos = 0;
        LblErrores->SetCaption(QStringLiteral("0"));
        LblUltimoError->SetCaption(QString());
        LblTiempoItem->SetCaption(QStringLiteral("00m:00s:00ms"));
        LblTiempoTotal->SetCaption(QStringLiteral("0h:00m:00s"));
        BtnSalir->SetEnabled(false);
        BtnDetener->SetEnabled(true);
        FContinuarProceso = true;
        // The total time starts with the first named item after this, not with the call itself.
        FHoraDeInicioTransAsignada = false;
    }
    LblMensaje->SetCaption(QString());
    Gauge1->SetMin(0);
    Gauge1->SetMax(qMax(0, FItemsAProcesar));
    Gauge1->SetPosition(0);
    FColorRojo = 0;
    FColorVerde = 255;
    // Red rises over the first half of the run and green falls over the second.
    const double mitad = FItemsAProcesar / 2.0;
    // Colour step per item. For 4 items the half is 2 and the step 127.5: red goes 127.5, 255 over
    // items 1 and 2, then green 127.5, 0 over items 3 and 4. With zero items the fixed 255 avoids
    // a division by zero.
    FPasosDeColor = mitad > 0 ? 255.0 / mitad : 255.0;
    // The colour is packed as TColor expects, red in the low byte and green in the next; the start
    // value 0 | 255 << 8 is pure green.
    PintarBarra(int(FColorRojo) | (int(FColorVerde) << 8));
    Show();
    Application->ProcessMessages();
}

void TFrmInfoP50::NombreItemActual(const QString& Value, int pInRegActu) {
    LblItemActual->SetCaption(Value);
    // A number from the caller is shown as given. Otherwise it is the count of finished items plus
    // one, so the first item reads 1.
    const int numero = pInRegActu >= 0 ? pInRegActu : FItemActual + 1;
    LblNumeroItem->SetCaption(QStringLiteral("%1 de %2").arg(numero).arg(FItemsAProcesar));
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = Now();
        FHoraDeInicioTransAsignada = true;
    }
    FHoraDeInicioItem = Now();
    Application->ProcessMessages();
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu) {
    // Format 'f' with no decimals writes out all digits of the number; the default format would
    // turn 1234567890 into 1.23457e+09.
    NombreItemActual(QString::number(std::round(pIdentificacion), 'f', 0) + QStringLiteral("   ") + pNombre,
                     pInRegActu);
}

void TFrmInfoP50::MensajeDelProceso(const QString& Value) {
    // Once stopping, the message says so until the loop ends.
    if (FContinuarProceso) LblMensaje->SetCaption(Value);
}

// Counts an error and shows it with the caption of the current item, so it has to be called before
// the next item is named. An empty text only clears the line and leaves the count alone.
void TFrmInfoP50::UltimoError(const QString& Value) {
    if (Value.isEmpty()) {
        LblUltimoError->SetCaption(QString());
        return;
    }
    LblUltimoError->SetCaption(LblItemActual->Caption() + QStringLiteral(": ") + Value);
    ++FNumeroDeErroresProducidos;
    LblErrores->SetCaption(QString::number(FNumeroDeErroresProducidos));
}

// Splits a duration into minutes, seconds and milliseconds: 65432 gives 1, 65 % 60 = 5 and 432,
// thus 01m:05s:432ms. Minutes don't roll over into hours, and a negative span, possible when the
// clock is set back, counts as 0.
QString TFrmInfoP50::TiempoItem(qint64 milliseconds) {
    const qint64 ms = qMax<qint64>(0, milliseconds);
    return QStringLiteral("%1m:%2s:%3ms")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 2, 10, QLatin1Char('0'));
}

void TFrmInfoP50::MostrarTiempos() {
    const QDateTime ahora = Now();
    // No item may have been named yet, for instance when Finalizar follows an empty run; the
    // captions then stay as they were.
    if (FHoraDeInicioItem.isValid()) LblTiempoItem->SetCaption(TiempoItem(FHoraDeInicioItem.msecsTo(ahora)));
    if (FHoraDeInicioTransAsignada)
        LblTiempoTotal->SetCaption(TFrmEspera::ElapsedText(FHoraDeInicioTrans.msecsTo(ahora)));
}

void TFrmInfoP50::ItemActualTerminado() {
    MostrarTiempos();
    ++FItemActual;
    Gauge1->SetPosition(Gauge1->Position() + 1);
    // The clamps matter for odd counts. With 5 items the step is 102: red reaches 204 after item
    // 2, and green goes 153, 51 and then 0 instead of -51.
    if (FItemActual <= FItemsAProcesar / 2.0)
        FColorRojo = qMin(255.0, FColorRojo + FPasosDeColor);
    else
        FColorVerde = qMax(0.0, FColorVerde - FPasosDeColor);
    PintarBarra(int(FColorRojo) | (int(FColorVerde) << 8));
    Application->ProcessMessages();
}

void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
    ItemActualTerminado();
    // The caller's record number replaces the step of one just made, while the colour still
    // follows the count of finished items.
    if (pInRegActu >= 0) Gauge1->SetPosition(pInRegActu);
}

void TFrmInfoP50::Finalizar() {
    MostrarTiempos();
    // Written directly, since MensajeDelProceso ignores texts after a stop and the form would go
    // on saying that it is stopping.
    LblMensaje->SetCaption(QStringLiteral("PROCESO TERMINADO"));
    BtnSalir->SetEnabled(true);
    BtnDetener->SetEnabled(false);
    PintarBarra(clBlue);
    Application->ProcessMessages();
}

void TFrmInfoP50::BtnDetenerClick(TComponent*) {
    LblMensaje->SetCaption(QStringLiteral("DETENIENDO EL PROCESO..."));
    // Takes effect when the caller next tests the flag, so the current item can still finish.
    FContinuarProceso = false;
}

void TFrmInfoP50::BtnVerDetallesClick(TComponent*) {
    FVerDetalles = !FVerDetalles;
    PnlDetalles->SetVisible(FVerDetalles);
    const int extra = FVerDetalles ? kAltoDetalles : 0;
    // Open, the group is 112 + 64 = 176 high, the buttons sit at 190 and the client height is 224;
    // folded, the values are 112, 126 and 160.
    GrpEstadisticas->SetHeight(kAltoGrupo + extra);
    for (TControl* c : {static_cast<TControl*>(BtnVerDetalles), static_cast<TControl*>(BtnDetener),
                        static_cast<TControl*>(BtnSalir)})
        c->SetTop(kAltoGrupo + extra + 14);
    SetClientHeight(kAltoGrupo + extra + 48);
}

void TFrmInfoP50::BtnSalirClick(TComponent*) {
    Close();
}
