#pragma once
// TFrmEspera: the small window shown while a long task runs (an export). The caller replaces the
// text of Label1, shows the form and frees it when done; the timer writes the time elapsed since
// the form was shown.

#include "platform/ui/TForm.h"

#include <QDateTime>

class TPanel;
class TLabel;
class TProgressBar;
class TTimer;

class TFrmEspera : public TForm {
    Q_OBJECT

public:
    explicit TFrmEspera(TComponent* AOwner = nullptr);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LblTimeEllapsed = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TTimer* Timer1 = nullptr;

    /// The moment the form was shown.
    QDateTime gDtHorInic;

    void FormShow(TComponent* Sender);
    void Timer1Timer(TComponent* Sender);

    /// "<hours>h:<mm>m:<ss>s" for a span of milliseconds (hours are not folded into days).
    static QString ElapsedText(qint64 milliseconds);
};
