/*
 * Keeps the user interface alive while a request is pending. The waiting code calls NetworkWaiting
 * repeatedly with the time elapsed and NetworkWaitDone at the end; both share one form, created on
 * demand. A cancel only sets a flag, which the next check in NetworkWaiting turns into Abort.
 */
#include "platform/ui/NetworkWait.h"

#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Quick answers show nothing.
constexpr qint64 kShowAfterMs = 400;

class TNetworkWaitForm : public QDialog {
public:
    TNetworkWaitForm() {
        setObjectName(QStringLiteral("FrmEsperaRed"));
        setWindowTitle(QStringLiteral("Procesando"));
        setWindowModality(Qt::ApplicationModal);
        FText = new QLabel(this);
        FText->setAlignment(Qt::AlignCenter);
        FText->setWordWrap(true);
        FElapsed = new QLabel(this);
        FElapsed->setAlignment(Qt::AlignCenter);
        auto* bar = new QProgressBar(this);
        // An empty range makes Qt show a moving busy bar, as the duration is unknown.
        bar->setRange(0, 0);
        FCancel = new QPushButton(QStringLiteral("Cancelar"), this);
        FCancel->setObjectName(QStringLiteral("BtnCancelar"));
        FCancel->setDefault(true);
        connect(FCancel, &QPushButton::clicked, this, [this] { Cancelled = true; });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(FText);
        layout->addWidget(FElapsed);
        layout->addWidget(bar);
        layout->addWidget(FCancel, 0, Qt::AlignCenter);
        setMinimumWidth(340);
    }

    void Update(const QString& server, qint64 elapsedMs) {
        FText->setText(QStringLiteral("Esperando respuesta del servidor de aplicaciones %1…").arg(server));
        // Example: 3725000 ms are 3725 s, shown as 1h:02m:05s.
        const qint64 s = elapsedMs / 1000;
        FElapsed->setText(QStringLiteral("%1h:%2m:%3s")
                              .arg(s / 3600)
                              .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(s % 60, 2, 10, QLatin1Char('0')));
    }

    bool Cancelled = false;

protected:
    // Escape cancels the request rather than closing the form behind its back.
    void reject() override { Cancelled = true; }

private:
    QLabel* FText;
    QLabel* FElapsed;
    QPushButton* FCancel;
};

// Becomes null by itself when the form is destroyed, so it can be tested after events have run.
QPointer<TNetworkWaitForm> gForm;

} // namespace

void NetworkWaiting(const QString& server, qint64 elapsedMs) {
    if (!QApplication::instance()) return;
    // A form that is already up keeps being updated, even below the limit.
    if (elapsedMs < kShowAfterMs && !gForm) {
        // Paint and timers only: a click must not start a second request meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    if (!gForm) {
        gForm = new TNetworkWaitForm;
        gForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    gForm->Update(server, elapsedMs);
    if (!gForm->isVisible()) gForm->show();
    // The form is modal: only its Cancel reaches it.
    QCoreApplication::processEvents();
    // Tested again because the events just handled may have removed the form.
    if (gForm && gForm->Cancelled) {
        NetworkWaitDone();
        Abort();
    }
}

void NetworkWaitDone() {
    if (gForm) gForm->close();
    // Closing a visible dialog goes through reject, which here only sets the flag, so the delete
    // is what removes it. With no form it does nothing.
    delete gForm.data();
}
