/*
 * Builds a small fixed-size window with a message, an elapsed-time line and a marquee progress
 * bar, and keeps the time line current while the window is up. The constructor creates the
 * controls and leaves the timer off. Showing the form stores the start moment and then enables the
 * timer, and each tick writes the span from that moment to the present.
 */
#include "module/dialogs/UGnEspera.h"

#include "platform/rtl/DateUtils.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TTimer.h"

TFrmEspera::TFrmEspera(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmEspera"));
    SetCaption(QStringLiteral("Procesando"));
    SetClientWidth(267);
    SetClientHeight(75);
    // After the size: a fixed border keeps the size the form has when it is set.
    SetBorderStyle(bsSingle);
    SetBorderIcons(biMinimize | biMaximize);
    SetPosition(poScreenCenter);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetCaption(QString());

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(Panel1);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taCenter);
    Label1->SetWordWrap(true);
    Label1->SetBounds(4, 3, 259, 32);
    Label1->SetCaption(QStringLiteral("Exportando a Excel, espere un momento por favor."));

    LblTimeEllapsed = new TLabel(this);
    LblTimeEllapsed->SetName(QStringLiteral("LblTimeEllapsed"));
    LblTimeEllapsed->SetParent(Panel1);
    LblTimeEllapsed->SetAutoSize(false);
    LblTimeEllapsed->SetAlignment(taCenter);
    LblTimeEllapsed->SetBounds(4, 36, 259, 16);
    LblTimeEllapsed->SetCaption(QString());

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetName(QStringLiteral("ProgressBar1"));
    ProgressBar1->SetParent(Panel1);
    ProgressBar1->SetBounds(16, 55, 235, 14);
    ProgressBar1->SetStyle(pbstMarquee);

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    // Off until FormShow has stored the start moment, since a tick before that would have nothing
    // to measure from.
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TComponent* s) { Timer1Timer(s); };

    OnShow = [this](TComponent* s) { FormShow(s); };
}

void TFrmEspera::FormShow(TComponent*) {
    Application->ProcessMessages();
    // Taken anew at each showing, so a form shown twice counts from the later one.
    gDtHorInic = Now();
    Timer1->SetEnabled(true);
    ProgressBar1->StepIt();
    Application->ProcessMessages();
}

void TFrmEspera::Timer1Timer(TComponent*) {
    LblTimeEllapsed->SetCaption(ElapsedText(gDtHorInic.msecsTo(Now())));
    LblTimeEllapsed->Repaint();
    Application->ProcessMessages();
}

QString TFrmEspera::ElapsedText(qint64 milliseconds) {
    // A negative span, as after the clock is set back, counts as zero. For 3,725,000 ms there are
    // 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, giving "1h:02m:05s".
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1h:%2m:%3s")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
