// The location form on a tesmar-appserver process of its own, which the tests stop and start again
// while the user works: a lost server is one message, the pending edit survives and reaches the
// database once the user reconnects.

#include "FrmPelmarFixture.h"

#include "platform/dbctrls/TDBNavigator.h"
#include "platform/ui/TEdit.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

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
        if (!FProceso.waitForStarted(10000)) return false;
        QString log;
        for (int i = 0; i < 100 && !log.contains(QStringLiteral("escuchando")); ++i) {
            FProceso.waitForReadyRead(100);
            log += QString::fromUtf8(FProceso.readAll());
        }
        return log.contains(QStringLiteral("escuchando"));
    }
    void Detener() {
        if (FProceso.state() == QProcess::NotRunning) return;
        FProceso.kill();
        FProceso.waitForFinished(10000);
    }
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

    std::unique_ptr<TServidorProceso> FServidor;
};

TEST_F(FrmPelmarServidorTest, ALostServerIsOneQuestionAndThePendingEditReachesTheDatabaseOnceBack) {
    ASSERT_TRUE(FForm);
    FForm->Widget()->show();
    SClientDataSet* q = Ubicaciones();
    ASSERT_FALSE(q->IsEmpty());
    const int rmt = q->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();

    // The user changes the building in the form view, then the server goes away.
    QLineEdit* edificio = FForm->DBEdtEdiFici->LineEdit();
    edificio->setFocus();
    QTest::keyClick(edificio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edificio, QStringLiteral("Torre Norte"));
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
    EXPECT_EQ(Leido(QStringLiteral("SELECT EDI_FICI FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
                  .value(0)
                  .toString()
                  .trimmed(),
              QStringLiteral("Torre Norte"));
}

} // namespace
