// Enter and Escape in the module's dialogs, pressed in the control the user is in: Enter gives
// the dialog's answer where it has one, Escape leaves without changing anything.

#include "module/data/DataTestFixture.h"
#include "module/data/RecError.h"
#include "module/dialogs/UDlgDependInfo.h"
#include "module/dialogs/UGnAcerc.h"
#include "module/controls/UDateInfo.h"
#include "module/controls/UDireccion.h"
#include "module/framework/UCliAncestro.h"
#include "module/location/UNmRMenu.h"
#include "module/outputs/UCrearWord.h"
#include "module/outputs/UDReport.h"
#include "module/outputs/UEditarDRepo.h"
#include "module/outputs/UEditarWord.h"
#include "module/outputs/UEliminarDRepo.h"
#include "module/outputs/UEliminarWord.h"
#include "module/outputs/UGnExcex.h"
#include "platform/db/EReconcileError.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

using data_test::DataTest;

// Turns a modal result into text so that every case can compare strings; results other than these
// two show as their number.
QString Result(int modalResult) {
    switch (modalResult) {
    case mrOk:
        return QStringLiteral("mrOk");
    case mrCancel:
        return QStringLiteral("mrCancel");
    default:
        return QString::number(modalResult);
    }
}

// Adds to the data fixture a way to press one key in the next modal dialog and a way to count
// table rows from outside. The key press is arranged before the dialog is shown, runs while it is
// open, and leaves its finding in FStayedOpen for the test to read afterwards.
class DialogKeys : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        connection = Connect();
    }

    /// Presses `key` in the control named `control` of the next modal form (in the form itself
    /// when there is no name); a form still open afterwards is recorded and then dismissed.
    void PressIn(const QString& control, Qt::Key key) {
        // The answer runs later, inside the dialog's modal loop, when PressIn has already
        // returned; that is why control and key are captured by value.
        driver.AnswerModal([this, control, key](TCustomForm& form) {
            QObject* target = control.isEmpty() ? &form : form.FindComponent(control);
            auto* widget = target ? qobject_cast<TControl*>(target)->Widget() : nullptr;
            if (!widget) {
                ADD_FAILURE() << "no control " << control.toStdString();
                // Cancelling ends the dialog, so a wrong control name gives a recorded failure and
                // not a test stuck in a modal loop.
                return int(mrCancel);
            }
            // A real key press carries its character as well as its code, so handlers that look at
            // the text see Escape (0x1b) or carriage return.
            const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            // sendEvent delivers synchronously: the dialog has handled the key before the next
            // line reads its result. It also allows the event to live on the stack.
            QCoreApplication::sendEvent(widget, &press);
            // mrNone means the key did not close the form. In that case mrCancel dismisses it;
            // otherwise mrNone is returned, adding no answer of its own to the one the key
            // produced.
            FStayedOpen = form.ModalResult() == mrNone;
            return FStayedOpen ? int(mrCancel) : int(mrNone);
        });
    }

    /// Rows of a table of the demo database as a second client reads them now.
    int Rows(const QString& table) {
        // Opened on first use and kept for later counts, separate from the connection the dialogs
        // work on, so the count does not come from the dialogs' own client.
        if (!FReader) FReader = Connect();
        SClientDataSet cds;
        cds.SetRemoteServer(FReader);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        cds.Open();
        return cds.FieldByName(QStringLiteral("N"))->AsInteger();
    }

    SDCOMConnection* connection = nullptr;
    // Written by the answer in PressIn, and only if it found its control; it must be reset before
    // each dialog.
    bool FStayedOpen = false;

private:
    SDCOMConnection* FReader = nullptr;
};

// Runs a table of dialogs, one key per case, checking what the caller gets back and whether the
// key closed the form. The row counts of the two tables taken at the start must be the same after
// all cases, which covers Enter as well as Escape.
TEST_F(DialogKeys, EnterGivesTheAnswerAndEscapeLeavesEveryDialogUnchanged) {
    SClientDataSet* locations = Locations(connection, QStringLiteral("QrySoUbifi"));
    const int words = Rows(QStringLiteral("GN_CWORD"));
    const int reports = Rows(QStringLiteral("GN_DREPO"));
    // Four column values per list. In the second list the first two are Unassigned, which marks
    // them as not changed, the third goes from the old street to "Avenida 12", and the fourth goes
    // from "2210" to Null, a change to no value.
    const QVariantList old{1, 3, QStringLiteral("Calle 26 # 68-35"), QStringLiteral("2210")};
    EReconcileError conflict(QStringLiteral("Registro no encontrado o modificado por otro usuario"), 0, old,
                                   QVariantList{Unassigned(), Unassigned(), QStringLiteral("Avenida 12"), Null()},
                                   old);

    // Each dialog the way its caller shows it; the text is what the caller gets back.
    auto modal = [this](TCustomForm* form) {
        // The result is turned into text before Free, since the form must not be touched after it.
        const QString result = Result(form->ShowModal());
        form->Free();
        return result;
    };
    // The program, form and dataset are set before the combinations are opened and the fields
    // loaded, so the dialog is complete when modal shows it.
    auto word = [&] {
        auto* form = CreateForm<TFrmCrearWord>(&FOwner, connection);
        form->gStNombProg = QStringLiteral("ZPelmar");
        form->gStForma = QStringLiteral("FrmPelmar");
        form->gQrPrinc = locations;
        form->AbrirCombinaciones();
        form->CargarCampos();
        return modal(form);
    };
    auto report = [&] {
        auto* form = CreateForm<TFrmUDRepor>(&FOwner);
        form->IniciarReporteDinamico(connection, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"),
                                     QStringLiteral("FrmPelmar"), QStringLiteral("Ubicación Física"), false,
                                     locations);
        form->CargarCampos(locations);
        return modal(form);
    };
    auto deleteWords = [&] {
        auto* form = CreateForm<TFrmEliminarWord>(&FOwner, connection);
        form->CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(QStringLiteral("ZPelmar"));
        form->CdsCWord->Open();
        form->CargarCombinaciones();
        const QString result = Result(form->ShowModal());
        // Read while the form still exists. Adding it to the text makes a cancelled dialog that
        // still set the flag fail against plain "mrCancel".
        const bool confirmed = form->gBoConfirmado;
        form->Free();
        return result + (confirmed ? QStringLiteral(", confirmado") : QString());
    };
    auto editWords = [&] {
        auto* form = CreateForm<TFrmEditarWord>(&FOwner, connection);
        form->CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(QStringLiteral("ZPelmar"));
        form->CdsCWord->Open();
        form->CargarCombinaciones();
        return modal(form);
    };
    auto deleteReports = [&] {
        TFrmEliminarDRepo form;
        // Starts false, so the text says "eliminado" only if the call sets it. This form lives on
        // the stack because the call shows the dialog itself.
        bool deleted = false;
        form.EliminarReporteDinamico(connection, 1, QStringLiteral("ZPelmar"), QStringLiteral("ADMIN"), QString(),
                                     QStringLiteral("FrmPelmar"), QStringLiteral("Ubicación Física"), deleted);
        return deleted ? QStringLiteral("eliminado") : QStringLiteral("nada eliminado");
    };
    auto editReports = [&] {
        TFrmEditarDRepo form;
        return form.EditarReporteDinamico(connection, locations, 1, QStringLiteral("ZPelmar"),
                                          QStringLiteral("ADMIN"), QStringLiteral("FrmPelmar"),
                                          QStringLiteral("Ubicación Física"))
                   ? QStringLiteral("editado")
                   : QStringLiteral("sin cambios");
    };
    auto address = [&] {
        auto* form = CreateForm<TFrmDireccion>(&FOwner, short(1), connection);
        // The address is joined to the result, so the expected "mrOk, " with nothing after the
        // comma also requires that Enter brought back an empty address.
        const QString result = Result(form->ShowModal()) + QStringLiteral(", ") + form->gStDireccion;
        form->Free();
        return result;
    };
    auto option = [] {
        // The static call creates and shows its own form and returns an index: with 1 passed in,
        // Enter is expected to give "1" and Escape "-1".
        return QString::number(TFrmCliAncestro::InputOptionSelect(
            QStringLiteral("Exportar"), {QStringLiteral("Excel"), QStringLiteral("Texto")}, 1));
    };
    auto reconcile = [&] { return QString::number(int(HandleReconcileError(locations, ukModify, conflict))); };

    // Gets is the text Show must return, and an empty Control sends the key to the form itself.
    // StaysOpen is left out in cases where the key is expected to close the dialog.
    struct Case {
        const char* Dialog;
        std::function<QString()> Show;
        const char* Control;
        Qt::Key Key;
        QString Gets;
        bool StaysOpen = false;
    };
    // Show builds a new form for each case, so no state passes between keys. Where StaysOpen is
    // true, "mrCancel" comes from the dismissal in PressIn: Enter in EdtNomRepo of the word merge
    // leaves the result at mrNone, and only the flag tells this from Escape, which closes the form
    // itself. The "about" dialog gives mrOk for both keys.
    const Case cases[] = {
        {"report options", [&] { return modal(CreateForm<TFrmMenu>(&FOwner)); }, "RdoGrpOpciones", Qt::Key_Return,
         "mrOk"},
        {"report options", [&] { return modal(CreateForm<TFrmMenu>(&FOwner)); }, "RdoGrpOpciones", Qt::Key_Escape,
         "mrCancel"},
        {"calendar", [&] { return modal(CreateForm<TTesmarDate>(&FOwner)); }, "MnthClndrTesmar", Qt::Key_Return,
         "mrOk"},
        {"calendar", [&] { return modal(CreateForm<TTesmarDate>(&FOwner)); }, "MnthClndrTesmar", Qt::Key_Escape,
         "mrCancel"},
        {"about", [&] { return modal(CreateForm<TFrmGnAcerc>(&FOwner)); }, "", Qt::Key_Return, "mrOk"},
        {"about", [&] { return modal(CreateForm<TFrmGnAcerc>(&FOwner)); }, "", Qt::Key_Escape, "mrOk"},
        {"linked libraries", [&] { return modal(CreateForm<TDlgDependInfo>(&FOwner)); }, "", Qt::Key_Escape,
         "mrCancel"},
        {"export fields", [&] { return modal(CreateForm<TFrmExcelex>(&FOwner)); }, "ZLCDisp", Qt::Key_Escape,
         "mrCancel"},
        {"option", option, "", Qt::Key_Return, "1"},
        {"option", option, "", Qt::Key_Escape, "-1"},
        {"reconcile", reconcile, "ChangedOnly", Qt::Key_Return, QString::number(int(raSkip))},
        {"reconcile", reconcile, "ChangedOnly", Qt::Key_Escape, QString::number(int(raAbort))},
        {"address", address, "EdtDireccionCodificada", Qt::Key_Return, "mrOk, "},
        {"address", address, "EdtDireccionCodificada", Qt::Key_Escape, "mrCancel, "},
        {"word merge", word, "EdtNomRepo", Qt::Key_Return, "mrCancel", true},
        {"word merge", word, "EdtNomRepo", Qt::Key_Escape, "mrCancel"},
        {"user report", report, "EdtNomRepo", Qt::Key_Return, "mrCancel", true},
        {"user report", report, "EdtNomRepo", Qt::Key_Escape, "mrCancel"},
        {"delete word merges", deleteWords, "ZLCWord", Qt::Key_Escape, "mrCancel"},
        {"edit word merges", editWords, "EdtNomRepo", Qt::Key_Escape, "mrCancel"},
        {"delete user reports", deleteReports, "ZLCRepo", Qt::Key_Escape, "nada eliminado"},
        {"edit user reports", editReports, "EdtNomRepo", Qt::Key_Escape, "sin cambios"},
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1, %2").arg(QLatin1String(c.Dialog),
                                                         c.Key == Qt::Key_Escape ? "Escape" : "Enter");
        // Without the reset, a true left by an earlier case would be read again if this dialog
        // never appeared or lacked the control.
        FStayedOpen = false;
        // The answer has to be in place before Show, which does not return until the modal dialog
        // has closed.
        PressIn(QString::fromLatin1(c.Control), c.Key);
        EXPECT_EQ(c.Show(), c.Gets) << what.toStdString();
        EXPECT_EQ(FStayedOpen, c.StaysOpen) << what.toStdString();
    }
    EXPECT_EQ(driver.Messages(), QStringList()) << "no dialog asked anything";
    EXPECT_EQ(Rows(QStringLiteral("GN_CWORD")), words);
    EXPECT_EQ(Rows(QStringLiteral("GN_DREPO")), reports);
}

} // namespace
