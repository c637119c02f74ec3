// The location form from the keyboard: Tab walks the form view in reading order.

#include "FrmPelmarFixture.h"

#include "platform/ui/TSpeedButton.h"

#include <QLineEdit>
#include <QTest>

using namespace location_test;

namespace {

class FrmPelmarTecladoTest : public FrmPelmarTest {
protected:
    /// The component whose widget holds the keyboard focus.
    QString Foco() const {
        QWidget* foco = QApplication::focusWidget();
        QString nombre;
        for (TComponent* c : FForm->Components()) {
            auto* control = qobject_cast<TWinControl*>(c);
            if (!control || !foco) continue;
            QWidget* w = control->Widget();
            // The innermost control that holds the focused widget names it.
            if ((w == foco || w->isAncestorOf(foco)) &&
                (nombre.isEmpty() || qobject_cast<TWinControl*>(FForm->FindComponent(nombre))
                                         ->Widget()
                                         ->isAncestorOf(w)))
                nombre = c->Name();
        }
        return nombre;
    }
};

TEST_F(FrmPelmarTecladoTest, TabWalksTheFormViewCodeNameAndNextRowDownToTheEmployees) {
    ASSERT_TRUE(FForm);
    FForm->Widget()->resize(1000, 760);
    FForm->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm->Widget()));
    Ubicaciones();
    // The form view, as the toolbar's view button shows it.
    QTest::mouseClick(FForm->SpeedButton1->Widget(), Qt::LeftButton);
    ASSERT_TRUE(FForm->ScBFrm->Visible());

    FForm->DBEdtCodCcos->SetFocus();
    const QStringList esperado{
        "DBEdtCodCcos", "DBEdtNomCcos", "BtnCerrar",    "DBEdtCodNiv1", "DBEdtSucursal", "DBEdtRmtNive",
        "DBEdtDependencia", "DBEdtCodZona", "DBEdtNomZona", "DBEdtCodPais", "DBEdtNomPais", "DBEdtCodDpto",
        "DBEdtNomDpto", "DBEdtCodMpio", "DBEdtNomMpio", "DBEdtDirUbic", "DBEdtExtCorp", "DBEdtTelUbic",
        "DBEdtEmaUbic", "DBEdtCapMaxi", "DBGrid1"};
    QStringList recorrido{Foco()};
    for (int i = 1; i < esperado.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        recorrido << Foco();
    }
    EXPECT_EQ(recorrido.join(u' ').toStdString(), esperado.join(u' ').toStdString());
    // Tab moves between the grid's columns; Ctrl+Tab leaves it for the load button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Foco().toStdString(), "Button1");

    // Shift+Tab goes back the same way; a digit typed after Tab lands in the box that shows focus.
    FForm->DBEdtCodMpio->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Foco().toStdString(), "DBEdtNomDpto");
    FForm->DBEdtRmtNive->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Foco().toStdString(), "DBEdtDependencia");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    EXPECT_EQ(FForm->DBEdtCodZona->LineEdit()->text().right(1), QStringLiteral("9"));
}

} // namespace
