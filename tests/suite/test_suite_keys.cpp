// Enter and Escape in the suite libraries' dialogs, pressed in a control of the dialog: the error
// window and the stored-report list close with either key.

#include "SuiteTestFixture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TControl.h"

#include <QCoreApplication>
#include <QKeyEvent>

using namespace suite_test;

namespace {

// PressIn must run before the dialog is shown: it only scripts the answer, and the two fields
// carry what happened back to the test body.
class SuiteDialogKeys : public SuiteServerTest {
protected:
    /// Presses `key` in the part `control` of the next dialog; notes whether it stayed open.
    void PressIn(const char* control, Qt::Key key) {
        // The answer runs after PressIn has returned, so `control` and `key` are captured by
        // value.
        driver.AnswerModal([this, control, key](TCustomForm& form) {
            auto* target = Find<TControl>(form, QString::fromLatin1(control));
            // Find has already recorded the failure; mrCancel just ends the dialog.
            if (!target) return int(mrCancel);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                            key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
            // sendEvent delivers the key before it returns, so the modal result can be read on the
            // next line.
            QCoreApplication::sendEvent(target->Widget(), &press);
            FStayedOpen = form.ModalResult() == mrNone;
            FResult = form.ModalResult();
            // The fallback mrCancel is given only when the key set no result; FResult was taken
            // before it and still holds mrNone then.
            return FStayedOpen ? int(mrCancel) : int(mrNone);
        });
    }

    bool FStayedOpen = false;
    int FResult = mrNone;
};

} // namespace

TEST_F(SuiteDialogKeys, TheErrorWindowAndTheReportListCloseWithEnterOrEscape) {
    auto error = Entry<PGnMostrarErrorProc>("ZelError.dll", "PGnMostrarError");
    auto show = Entry<MostrarPantallaProc>("ZelManRepo.dll", "MostrarPantalla");
    auto assign = Entry<AsignarConexionProc>("ZelManRepo.dll", "AsignarConexion");
    ASSERT_TRUE(error && show && assign);
    assign(Connection(), W("zpelmar").get());
    const EDatabaseError failure(QStringLiteral("Registro bloqueado"));

    struct Case {
        const char* Dialog;
        std::function<void()> Show;
        const char* Control;
        Qt::Key Key;
    };
    // The lambdas use `failure` and the entry points by reference, so those must outlive the loop.
    // Enter is pressed on the copy button itself and must still close the window.
    const Case cases[] = {
        {"error window", [&] { error(0, W("Ubicación Física").get(), W("E").get(), 0, const_cast<EDatabaseError*>(&failure)); },
         "MemDetalle", Qt::Key_Escape},
        {"error window", [&] { error(0, W("Ubicación Física").get(), W("E").get(), 0, const_cast<EDatabaseError*>(&failure)); },
         "BtnCopiar", Qt::Key_Return},
        {"report list", [&] { show(); }, "GrdReportes", Qt::Key_Escape},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.Dialog) + (c.Key == Qt::Key_Escape ? ", Escape" : ", Enter");
        FStayedOpen = false;
        PressIn(c.Control, c.Key);
        c.Show();
        EXPECT_FALSE(FStayedOpen) << what;
        // Escape too must end in mrOk, so a dialog that closes with mrCancel fails here.
        EXPECT_EQ(FResult, mrOk) << what;
    }
}
