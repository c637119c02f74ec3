/*
 * Checks the error window of ZelError.dll through its exported entry point, with the fixture's
 * driver answering in place of a user. Each test scripts its answer first and then calls the entry
 * point; the answer copies what the form shows into locals, which are compared once the call is
 * back. One test goes through the error kinds, including a call with no exception at all, and the
 * other covers an abort that opens no window and a missing title.
 */
#include "SuiteTestFixture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <memory>

using namespace suite_test;

namespace {

// A null `error` stands for a call without an exception. `className` is text that must not appear
// in the detail.
struct ErrorCase {
    const char* kind;
    std::shared_ptr<Exception> error;
    QString meaning;
    QString className;
};

class ZelErrorTest : public SuiteTest {};

TEST_F(ZelErrorTest, EachKindShowsItsMeaningTheMessageAndACopyableDetail) {
    auto show = Entry<PGnMostrarErrorProc>("ZelError.dll", "PGnMostrarError");
    ASSERT_NE(show, nullptr);
    const QList<ErrorCase> cases = {
        {"R", std::make_shared<EOutOfResources>("Sin recursos de ventanas"),
         "Recursos del sistema insuficientes", "EOutOfResources"},
        {"D", std::make_shared<EDatabaseError>("Violación de llave primaria en SO_UBIFI"),
         "Error de base de datos", "EDatabaseError"},
        {"C", std::make_shared<EConvertError>("'12x' no es un número entero válido"),
         "Error de conversión de datos", "EConvertError"},
        {"X", std::make_shared<EInvalidOperation>("Operación no válida"), "Error de la aplicación",
         "EInvalidOperation"},
        {"G", nullptr, "Error sin información adicional", ""},
    };
    // The form whose failure is shown: the dialog stays above its window.
    QWidget owner;
    // Showing the owner gives it the native window that winId() passes to the library and
    // windowHandle() is compared with below.
    owner.show();
    bool above = false;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.kind);
        QString shownTitle, shownKind, shownMessage, detail;
        // The controls are read inside the answer, while the form is open; the copy button is
        // clicked here so that the clipboard can be compared with `detail` afterwards.
        driver.AnswerModal([&](TCustomForm& form) {
            shownTitle = form.Caption();
            shownKind = Find<TLabel>(form, "LblTipo")->Caption();
            shownMessage = Find<TLabel>(form, "LblMensaje")->Caption();
            detail = Find<TMemo>(form, "MemDetalle")->Text();
            Find<TButton>(form, "BtnCopiar")->Click();
            // A dialog without a native window gives false here instead of a null dereference.
            above = form.Widget()->windowHandle() &&
                    form.Widget()->windowHandle()->transientParent() == owner.windowHandle();
            Screen(form, QStringLiteral("ZelError_%1").arg(QLatin1String(c.kind)));
            return mrOk;
        });
        // The library gets a bare pointer; the exception still belongs to `cases`, which outlives
        // the call.
        show(owner.winId(), W("Ubicación Física").get(), W(c.kind).get(), 0, c.error.get());
        EXPECT_EQ(shownTitle, "Ubicación Física");
        EXPECT_EQ(shownKind, c.meaning);
        if (c.error) {
            EXPECT_EQ(shownMessage, c.error->Message());
            // The class is for the log; the user reads Spanish only.
            EXPECT_FALSE(detail.contains(c.className)) << detail.toStdString();
            EXPECT_TRUE(detail.contains("Mensaje: " + c.error->Message())) << detail.toStdString();
        } else {
            EXPECT_EQ(shownMessage, "No hay más información sobre el error.");
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text(), detail);
        EXPECT_TRUE(above);
    }
    // One dialog per case: five cases, five dialogs met.
    EXPECT_EQ(driver.Met().size(), cases.size());
}

TEST_F(ZelErrorTest, SilentAbortShowsNothingAndABlankTitleStillNamesTheDialog) {
    auto show = Entry<PGnMostrarErrorProc>("ZelError.dll", "PGnMostrarError");
    ASSERT_NE(show, nullptr);
    EAbort abort("Operation aborted");
    // No answer is scripted, because an EAbort must return without opening a dialog, even with a
    // title and a kind given.
    show(0, W("Ubicación Física").get(), W("X").get(), 0, &abort);
    EXPECT_TRUE(driver.Met().isEmpty());

    EDatabaseError error("falla");
    driver.AnswerModal(mrOk);
    // A null title must fall back to the caption "Error". The count of one below also shows that
    // the abort before it added no dialog.
    show(0, nullptr, W("Q").get(), 0, &error);
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met()[0].Caption, "Error");
}

} // namespace
