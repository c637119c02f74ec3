// The location form on a tesmar-appserver process of its own, which the tests stop and start again
// or pause while the user works: a lost server is one message, a silent one shows the wait form with
// a Cancel, and the pending edit survives and reaches the database once the server is back.

#include "FrmPelmarFixture.h"

#include "platform/dbctrls/TDBNavigator.h"
#include "platform/ui/TEdit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>

using namespace location_test;

namespace {

/// tesmar-appserver on the test's database, on a fixed loopback port so that it can come back.
class TServidorProceso {
public:
    TServidorProceso(const QString& file, quint16 port) : FFile(file), FPort(port) {}
    ~TServidorProceso() { Detener(); }

    bool Iniciar() {
        const QString program =
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/tesmar-appserver");
        FProceso.setProcessChannelMode(QProcess::MergedChannels);
        FProceso.start(program, {QStringLiteral("--db"), QStringLiteral("sqlite:") + FFile,
                                 QStringLiteral("--listen"), Direccion()});
        if (!FProceso.waitForStarted(30000)) return false;
        // A loaded machine may take a while to start it.
        QString log;
        const QDeadlineTimer plazo(60000);
        while (!log.contains(QStringLiteral("escuchando")) && !plazo.hasExpired()) {
            FProceso.waitForReadyRead(100);
            log += QString::fromUtf8(FProceso.readAll());
        }
        if (!log.contains(QStringLiteral("escuchando"))) ADD_FAILURE() << log.toStdString();
        return log.contains(QStringLiteral("escuchando"));
    }
    void Detener() {
        if (FProceso.state() == QProcess::NotRunning) return;
        Reanudar();
        FProceso.kill();
        FProceso.waitForFinished(10000);
    }
    /// The process stops answering without closing its connections, and later goes on.
    void Pausar() {
        ::kill(pid_t(FProceso.processId()), SIGSTOP);
        // Only once the system shows it stopped does it surely answer nothing more.
        const QDeadlineTimer plazo(10000);
        while (!plazo.hasExpired() && !Detenido())
            QThread::msleep(10);
        EXPECT_TRUE(Detenido());
    }
    bool Detenido() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(FProceso.processId()));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray texto = stat.readAll();
        const qsizetype fin = texto.lastIndexOf(')');
        return fin > 0 && texto.mid(fin + 2, 1) == "T";
    }
    void Reanudar() { ::kill(pid_t(FProceso.processId()), SIGCONT); }
    QString Direccion() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

private:
    QString FFile;
    quint16 FPort;
    QProcess FProceso;
};

quint16 PuertoLibre() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class FrmPelmarServidorTest : public FrmPelmarTest {
protected:
    void AntesDelFormulario() override {
        FServidor = std::make_unique<TServidorProceso>(FFile, PuertoLibre());
        ASSERT_TRUE(FServidor->Iniciar());
        gStServidor = FServidor->Direccion();
    }
    void TearDown() override {
        FrmPelmarTest::TearDown();
        FServidor.reset();
    }

    void Clic(TNavigateBtn boton) {
        TNavButton* b = FForm->ZNvgdrFrm->Buttons(boton);
        ASSERT_TRUE(b && b->Widget()->isEnabled());
        QTest::mouseClick(b->Widget(), Qt::LeftButton);
    }

    /// Types `texto` over the building box of the form view, as the user does.
    void EscribirEdificio(const QString& texto) {
        QLineEdit* edificio = FForm->DBEdtEdiFici->LineEdit();
        edificio->setFocus();
        QTest::keyClick(edificio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edificio, texto);
    }
    QString EdificioGuardado(int rmt) {
        return Leido(QStringLiteral("SELECT EDI_FICI FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
            .value(0)
            .toString()
            .trimmed();
    }

    std::unique_ptr<TServidorProceso> FServidor;
};

TEST_F(FrmPelmarServidorTest, AServerThatStopsAnsweringShowsTheWaitFormWhoseCancelKeepsTheEdit) {
    ASSERT_TRUE(FForm);
    FForm->Widget()->show();
    SClientDataSet* q = Ubicaciones();
    ASSERT_FALSE(q->IsEmpty());
    const int rmt = q->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    EscribirEdificio(QStringLiteral("Bloque C"));
    FServidor->Pausar();

    QString espera;
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("FrmEsperaRed") || !w->isVisible()) continue;
            for (QLabel* l : w->findChildren<QLabel*>())
                espera += l->text();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
            mirar.stop();
        }
    });
    mirar.start(50);
    Clic(nbPost);
    EXPECT_TRUE(espera.contains(FServidor->Direccion())) << espera.toStdString();
    // Cancelled quietly: the edit is still there to save.
    EXPECT_TRUE(driver.Met().isEmpty());
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("EDI_FICI"))->AsString().trimmed(), QStringLiteral("Bloque C"));

    FServidor->Reanudar();
    Clic(nbPost);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(EdificioGuardado(rmt), QStringLiteral("Bloque C"));
}

TEST_F(FrmPelmarServidorTest, ALostServerIsOneQuestionAndThePendingEditReachesTheDatabaseOnceBack) {
    ASSERT_TRUE(FForm);
    FForm->Widget()->show();
    SClientDataSet* q = Ubicaciones();
    ASSERT_FALSE(q->IsEmpty());
    const int rmt = q->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();

    // The user changes the building in the form view, then the server goes away.
    EscribirEdificio(QStringLiteral("Torre Norte"));
    FServidor->Detener();

    QStringList preguntas;
    const auto responder = [&preguntas](int respuesta) {
        return [&preguntas, respuesta](const TUIInteraction& m) {
            preguntas << m.Text;
            return respuesta;
        };
    };
    driver.AnswerMessage(responder(mrNo));
    Clic(nbPost);
    // Nothing else comes up while the user looks at the screen, however often the grid repaints.
    for (int i = 0; i < 10; ++i) {
        FForm->Widget()->repaint();
        QTest::qWait(100);
    }
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("Se perdió la conexión"))) << preguntas[0].toStdString();
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("¿Desea reconectar"))) << preguntas[0].toStdString();
    // The edit is still on the screen, ready to be saved.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("EDI_FICI"))->AsString().trimmed(), QStringLiteral("Torre Norte"));

    // Back again: the next save offers to reconnect, yes reconnects, and saving again stores the edit.
    ASSERT_TRUE(FServidor->Iniciar());
    driver.AnswerMessage(responder(mrYes)).AnswerMessage(responder(mrOk));
    Clic(nbPost);
    ASSERT_EQ(preguntas.size(), 3);
    EXPECT_TRUE(preguntas[2].contains(QStringLiteral("Conexión restablecida"))) << preguntas[2].toStdString();
    EXPECT_TRUE(preguntas[2].contains(QStringLiteral("guárdelo con «Aplicar»"))) << preguntas[2].toStdString();
    EXPECT_EQ(q->State(), dsEdit);
    Clic(nbPost);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->ChangeCount(), 0);
    EXPECT_EQ(EdificioGuardado(rmt), QStringLiteral("Torre Norte"));
}

} // namespace
