// Forms and the test UI driver: scripted answers, callbacks acting on modal forms, the close
// logic, key preview and default buttons, the application's exception handler.

#include "UITestFixture.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TApplicationEvents.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TColorDialog.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TQtUIDriver.h"
#include "platform/ui/TSaveDialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

namespace {

// A small dialog as the program's forms build them: controls in the constructor, events bound.
class TFrmPregunta : public TForm {
    Q_OBJECT
public:
    // Binds the handlers after the controls exist. OnCreate does not run here but once
    // construction is ended, by CreateForm or by ShowModal, so a test can still replace it in
    // between. The controls belong to the form, and the button row is only a local helper that
    // they outlive.
    explicit TFrmPregunta(TComponent* owner = nullptr) : TForm(owner) {
        SetName(QStringLiteral("FrmPregunta"));
        SetCaption(QStringLiteral("Pregunta"));
        EdtValor = new TEdit(this);
        EdtValor->SetName(QStringLiteral("EdtValor"));
        EdtValor->SetParent(this);
        TButtonRow buttons(this, this, 8, 40, 80, 26);
        BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"));
        BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));
        OnCreate = [this](TComponent*) { log << QStringLiteral("create"); };
        OnShow = [this](TComponent*) { log << QStringLiteral("show"); };
        OnActivate = [this](TComponent*) { log << QStringLiteral("activate"); };
        OnClose = [this](TComponent*, TCloseAction&) { log << QStringLiteral("close"); };
    }
    TEdit* EdtValor;
    TButton* BtnAceptar;
    TButton* BtnCancelar;
    // Event names in the order they fired; tests that install their own handler lose the matching
    // entry.
    QStringList log;
};

} // namespace

using ScriptedUI = UITest;

// Answers are queued before the dialog opens. ShowModal hands the visible form to the driver,
// which runs the callback in place of a user, and returns the result the form was left with.
TEST_F(ScriptedUI, CallbackActsOnTheModalFormLikeAUser) {
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    driver.AnswerModal(
        [](TCustomForm& f) {
            // The cast relies on the class name given with the answer, which ties this callback to
            // a TFrmPregunta.
            auto& dlg = static_cast<TFrmPregunta&>(f);
            EXPECT_TRUE(dlg.Visible());
            dlg.EdtValor->SetText(QStringLiteral("Bogotá"));
            dlg.BtnAceptar->Click();
            return mrNone; // keep what the button set
        },
        QStringLiteral("TFrmPregunta"));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->EdtValor->Text(), QStringLiteral("Bogotá"));
    EXPECT_FALSE(form->Visible());
    // "create" was already logged by CreateForm; the other three come from ShowModal.
    EXPECT_EQ(form->log, (QStringList{"create", "show", "activate", "close"}));
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met()[0].Kind, TDialogKind::Modal);
    EXPECT_EQ(driver.Met()[0].FormName, QStringLiteral("FrmPregunta"));
    EXPECT_EQ(driver.Met()[0].Caption, QStringLiteral("Pregunta"));
}

TEST_F(ScriptedUI, ValuesAnswerMessagesInputFilesAndColours) {
    // The answers are queued in the order in which the dialogs of their kind appear below: mrYes
    // goes to MessageDlg, IDNO to MessageBox and the plain one to ShowMessage.
    driver.AnswerMessage(mrYes)
        .AnswerMessage(IDNO)
        .AnswerMessage()
        .AnswerInput(QStringLiteral("nuevo"))
        .CancelInput()
        .AnswerFile(QStringLiteral("/tmp/datos"))
        .AnswerColor(clTeal)
        .AnswerDirectory(QStringLiteral("/tmp"));
    Application->SetTitle(QStringLiteral("Ubicaciones"));

    EXPECT_EQ(MessageDlg(QStringLiteral("¿Desea guardar?"), mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(Application->MessageBox(QStringLiteral("¿Borrar?"), QStringLiteral("Ubicaciones"),
                                      MB_YESNO | MB_ICONQUESTION),
              IDNO);
    ShowMessage(QStringLiteral("Listo"));
    QString value = QStringLiteral("viejo");
    EXPECT_TRUE(InputQuery(QStringLiteral("Nombre"), QStringLiteral("Escriba:"), value));
    EXPECT_EQ(value, QStringLiteral("nuevo"));
    // A cancelled input returns false and leaves the variable alone, so it still holds "nuevo"
    // from the call before.
    EXPECT_FALSE(InputQuery(QStringLiteral("Nombre"), QStringLiteral("Escriba:"), value));
    EXPECT_EQ(value, QStringLiteral("nuevo"));

    TSaveDialog save;
    save.SetFilter(QStringLiteral("Excel|*.xlsx"));
    save.SetDefaultExt(QStringLiteral("xlsx"));
    ASSERT_TRUE(save.Execute());
    // The scripted name has no extension, so the dialog adds the default one: "/tmp/datos" becomes
    // "/tmp/datos.xlsx".
    EXPECT_EQ(save.FileName(), QStringLiteral("/tmp/datos.xlsx"));
    TColorDialog colour;
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color(), clTeal);
    QString folder;
    EXPECT_TRUE(SelectDirectory(QStringLiteral("Carpeta"), QString(), folder));
    EXPECT_EQ(folder, QStringLiteral("/tmp"));

    // Messages() lists the texts of the message boxes only; the input, file, colour and folder
    // dialogs are left out.
    EXPECT_EQ(driver.Messages(), (QStringList{"¿Desea guardar?", "¿Borrar?", "Listo"}));
    // MessageDlg takes its caption from the dialog type, while ShowMessage, the third one met,
    // uses the application's title.
    EXPECT_EQ(driver.Met()[0].Caption, QStringLiteral("Confirm"));
    EXPECT_EQ(driver.Met()[0].DlgType, mtConfirmation);
    EXPECT_TRUE(driver.Met()[0].Buttons.Contains(mbNo));
    EXPECT_EQ(driver.Met()[1].Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(driver.Met()[2].Caption, QStringLiteral("Ubicaciones"));
}

TEST(QtDriver, FileFiltersBecomeQtNameFilters) {
    // The text alternates descriptions and patterns between bars. Each pair becomes one Qt filter
    // with its semicolons turned into spaces, so "*.xls;*.xlsx" gives "(*.xls *.xlsx)".
    EXPECT_EQ(TQtUIDriver::NameFilters(QStringLiteral("Excel|*.xls;*.xlsx|Todos los archivos|*.*")),
              (QStringList{"Excel (*.xls *.xlsx)", "Todos los archivos (*.*)"}));
    // An empty filter gives no entries at all, not one empty entry.
    EXPECT_TRUE(TQtUIDriver::NameFilters(QString()).isEmpty());
}

TEST(TestDriver, UnexpectedDialogAndLeftoverScriptAreFailures) {
    TTestUIDriver driver;
    // The installed driver is global and this one is a local, so the previous driver is kept and
    // put back as the last step.
    TUIDriver* previous = SetUIDriver(&driver);
    QStringList reported;
    // Collects the failures this test provokes on purpose, so that they can be counted.
    driver.OnFailure = [&](const QString& m) { reported << m; };

    // With nothing queued the dialog cannot wait for a user, so it throws and reports the text
    // that nobody expected.
    EXPECT_THROW(ShowMessage(QStringLiteral("Nadie lo esperaba")), EUIScriptError);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("Nadie lo esperaba")));

    driver.AnswerInput(QStringLiteral("x")); // wrong kind for the next dialog
    EXPECT_THROW(MessageDlg(QStringLiteral("Otra"), mtError, {mbOK}), EUIScriptError);
    EXPECT_EQ(reported.size(), 2);

    driver.AnswerMessage(mrOk);
    // Verify lists the failures recorded so far and puts the answer that no dialog used at the
    // end.
    const QStringList problems = driver.Verify();
    EXPECT_EQ(problems.size(), 3); // two failures and a leftover answer
    EXPECT_TRUE(problems.last().contains(QStringLiteral("never asked")));

    // The application's handler does not show a broken script as an error message.
    driver.Reset();
    // ShowMessage fails for lack of an answer, and Protect catches that error. If it then showed
    // it in a box, that box would be a second dialog met and a second failure.
    Application->Protect(nullptr, [] { ShowMessage(QStringLiteral("sin guion")); });
    EXPECT_EQ(driver.Failures().size(), 1);
    EXPECT_EQ(driver.Met().size(), 1);
    SetUIDriver(previous);
}

TEST_F(ScriptedUI, ModalFormThatIsLeftOpenIsAFailure) {
    TTestUIDriver strict;
    // The deliberate failure is recorded by this driver and not by the fixture's own, which is put
    // back at the end.
    TUIDriver* outer = SetUIDriver(&strict);
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    // The callback returns mrNone and sets no result on the form, so nothing would ever end the
    // modal state.
    strict.AnswerModal([](TCustomForm&) { return mrNone; });
    EXPECT_THROW(form->ShowModal(), EUIScriptError);
    // Leaving ShowModal by an exception still hides the form and clears its modal state.
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->IsModal());
    SetUIDriver(outer);
}

TEST_F(ScriptedUI, AFixedBorderFormTakesSizesSetAfterTheBorder) {
    auto* form = new TForm(nullptr);
    // This border fixes the size by making the widget's minimum and maximum equal. Later size
    // changes must move both limits, or Qt would hold the widget at its old size.
    form->SetBorderStyle(bsDialog);
    form->SetBounds(0, 0, 530, 200);
    EXPECT_EQ(form->Widget()->width(), 530);
    form->SetClientHeight(260);
    // SetClientHeight sets the inside height, so the widget is compared with the form's resulting
    // Height() and not with 260.
    EXPECT_EQ(form->Widget()->height(), form->Height());
    EXPECT_EQ(form->Widget()->minimumSize(), form->Widget()->maximumSize());  // still fixed
    form->Free();
}

TEST_F(ScriptedUI, ShowModalOnAVisibleFormIsRefused) {
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    form->Show();
    // No answer is queued: the refusal comes before the driver is asked, otherwise a script error
    // would be thrown instead.
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(ScriptedUI, CloseQueryCanRefuseAndCloseActionDecides) {
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    bool allow = false;
    TCloseAction action = caHide;
    // Close first asks OnCloseQuery, and only if that allows it does OnClose choose the action.
    // Both handlers read the locals by reference, so the test steers each attempt by changing
    // them.
    form->OnCloseQuery = [&](TComponent*, bool& can) { can = allow; };
    form->OnClose = [&](TComponent*, TCloseAction& a) { a = action; };

    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible()); // refused
    allow = true;
    action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible()); // kept by the action
    action = caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());

    // caFree frees the form once the current event is handled.
    auto* freed = CreateForm<TFrmPregunta>();
    QPointer<QObject> watch(freed);
    freed->OnClose = [](TComponent*, TCloseAction& a) { a = caFree; };
    freed->Show();
    freed->Close();
    EXPECT_FALSE(watch.isNull());
    // No event loop runs in the test, so the pending deletion has to be delivered by hand. Until
    // then the form is still alive, as the check before shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ScriptedUI, ModalCloseRefusedByTheFormKeepsItOpenUntilAllowed) {
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    // The query has a side effect: each refusal shows a message, which needs an answer of its own
    // in the script.
    form->OnCloseQuery = [&](TComponent*, bool& can) {
        can = !form->EdtValor->Text().isEmpty();
        if (!can) ShowMessage(QStringLiteral("Escriba un valor"));
    };
    driver.AnswerModal([this](TCustomForm& f) {
        auto& dlg = static_cast<TFrmPregunta&>(f);
        // Queued from inside the callback, just before the refused close that will ask for it.
        driver.AnswerMessage();
        // Setting the result only requests the end; CloseModal then runs the close query and
        // decides.
        dlg.SetModalResult(mrOk);
        EXPECT_FALSE(dlg.CloseModal()); // refused: the result is reset and the form stays
        EXPECT_EQ(dlg.ModalResult(), mrNone);
        dlg.EdtValor->SetText(QStringLiteral("x"));
        // The edit has text by now, so the query allows this result and adds no second message.
        return mrOk;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(driver.Messages(), QStringList{"Escriba un valor"});
}

TEST_F(ScriptedUI, EnterAndEscapeReachDefaultAndCancelButtonsAndKeyPreviewSeesKeysFirst) {
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    QString typed;
    form->SetKeyPreview(true);
    // With KeyPreview on, the form's handler runs before the edit's and gets the key by reference,
    // so the edit sees the rewritten 'A'.
    form->OnKeyPress = [&](TComponent*, QChar& key) {
        if (key == QLatin1Char('a')) key = QLatin1Char('A'); // the form rewrites what is typed
    };
    form->EdtValor->OnKeyPress = [&](TComponent*, QChar& key) {
        typed += key;
        // A null character tells the control to drop the key. It was already added to typed, which
        // is why 'x' shows up there but not in the edit.
        if (key == QLatin1Char('x')) key = QChar(); // the control swallows it
    };
    driver.AnswerModal([](TCustomForm& f) {
        auto& dlg = static_cast<TFrmPregunta&>(f);
        for (QChar c : QStringLiteral("axb")) {
            // Qt's key codes for letters equal the upper-case characters, while the text argument
            // carries the character as typed.
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(dlg.EdtValor->Widget(), &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(dlg.EdtValor->Widget(), &enter);
        // The callback sets no result itself: it has to come from the default button that Enter
        // pressed.
        return mrNone;
    });
    int presses = 0;
    form->BtnAceptar->OnClick = [&](TComponent*) { ++presses; };
    EXPECT_EQ(form->ShowModal(), mrOk);
    // From "axb", 'a' becomes 'A', 'x' is swallowed and 'b' passes, which leaves "Ab". The edit's
    // handler saw all three and then the Return.
    EXPECT_EQ(form->EdtValor->Text(), QStringLiteral("Ab"));
    EXPECT_EQ(typed, QStringLiteral("Axb\r"));
    EXPECT_EQ(presses, 1); // the edit's parents do not press it again

    // The same form is shown a second time, so the earlier mrOk must not linger: Escape has to
    // yield the cancel button's result.
    driver.AnswerModal([](TCustomForm& f) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QCoreApplication::sendEvent(static_cast<TFrmPregunta&>(f).EdtValor->Widget(), &escape);
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(ScriptedUI, ApplicationShowsExceptionsAndLeavesAbortSilent) {
    Application->SetTitle(QStringLiteral("Ubicaciones"));
    // One answer for two exceptions: Abort opens no box, so a second dialog would find the script
    // empty.
    driver.AnswerMessage();
    Application->Protect(nullptr, [] { throw EDatabaseError(QStringLiteral("Registro bloqueado")); });
    Application->Protect(nullptr, [] { Abort(); });
    ASSERT_EQ(driver.Met().size(), 1);
    // The handler ends the message with a full stop when it shows it; the exception itself has
    // none.
    EXPECT_EQ(driver.Met()[0].Text, QStringLiteral("Registro bloqueado."));
    EXPECT_EQ(driver.Met()[0].Caption, QStringLiteral("Ubicaciones"));
    EXPECT_EQ(driver.Met()[0].Flags & MB_ICONSTOP, MB_ICONSTOP);

    QString handled;
    // A handler here takes the place of the message box, so no answer is queued. The exception
    // arrives with its real class, which is why ClassName() gives EConvertError.
    Application->OnException = [&](TComponent*, const Exception& e) {
        handled = e.ClassName() + QLatin1Char(':') + e.Message();
    };
    Application->Protect(nullptr,
                         [] { throw EConvertError(QStringLiteral("'x' no es un valor entero válido")); });
    // The handler writes to a local, so it is removed before the test ends.
    Application->OnException = nullptr;
    EXPECT_EQ(handled, QStringLiteral("EConvertError:'x' no es un valor entero válido"));
}

TEST_F(ScriptedUI, ModalHooksAndFailuresInOnCreateGoToTheHandler) {
    int begins = 0, ends = 0;
    Application->OnModalBegin = [&](TComponent*) { ++begins; };
    Application->OnModalEnd = [&](TComponent*) { ++ends; };
    // Built with new and not with CreateForm, so that OnCreate can still be replaced before it
    // runs.
    std::unique_ptr<TFrmPregunta> form(new TFrmPregunta());
    form->OnCreate = [](TComponent*) { throw Exception(QStringLiteral("Falta la conexión")); };
    // The order matters: the failure in OnCreate is shown first, and the form opens modally all
    // the same.
    driver.AnswerMessage().AnswerModal(mrCancel);
    EXPECT_EQ(form->ShowModal(), mrCancel); // ShowModal ends the construction first
    Application->OnModalBegin = nullptr;
    Application->OnModalEnd = nullptr;
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(driver.Messages(), QStringList{"Falta la conexión."});
}

namespace {

// Its OnDestroy handler reads a member of this derived class. If the handler ran only from the
// base destructor, names would already be destroyed; the logged "destroy:2" shows that it ran
// earlier.
class TFrmConLista : public TForm {
    Q_OBJECT
public:
    explicit TFrmConLista(QStringList* log) : TForm(nullptr), log(log) {
        OnDestroy = [this](TComponent*) {
            // this-> picks the member, because the constructor's parameter has the same name and
            // is not captured.
            this->log->append(QStringLiteral("destroy:%1").arg(names.size()));
        };
    }
    QStringList names{"a", "b"}; // a member of the derived form the handler reads
    // Belongs to the caller and must outlive the form, since it is written to while the form is
    // being freed.
    QStringList* log;
};

} // namespace

TEST(FormLifeCycle, FreeAndReleaseRunOnDestroyWhileTheDerivedFormIsWhole) {
    QStringList log;
    // CreateForm passes its arguments on to the constructor. Free destroys the form at once, while
    // Release below waits for the deferred delete event.
    CreateForm<TFrmConLista>(&log)->Free();
    auto* released = CreateForm<TFrmConLista>(&log);
    released->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, (QStringList{"destroy:2", "destroy:2"}));
}

TEST_F(ScriptedUI, HandleExceptionTakesTheExceptionBeingHandled) {
    driver.AnswerMessage();
    try {
        throw EInOutError(QStringLiteral("No se pudo abrir el archivo"));
    } catch (...) {
        // No exception is passed in: the handler picks up the one being handled, so this call
        // belongs inside a catch block.
        Application->HandleException(nullptr);
    }
    EXPECT_EQ(driver.Messages(), QStringList{"No se pudo abrir el archivo."});
}

#include "test_forms_driver.moc"

TEST(ApplicationEvents, ModalHooksExceptionsAndDataModules) {
    TTestUIDriver driver;
    TUIDriver* previous = SetUIDriver(&driver);
    // Created without an owner, so the test deletes it itself, and does so while the list its
    // handlers write to still exists.
    auto* events = new TApplicationEvents();
    QStringList log;
    events->OnModalBegin = [&](TComponent*) { log << QStringLiteral("begin"); };
    events->OnModalEnd = [&](TComponent*) { log << QStringLiteral("end"); };
    events->OnException = [&](TComponent*, const Exception& e) { log << e.Message(); };
    std::unique_ptr<TFrmPregunta> form(CreateForm<TFrmPregunta>());
    driver.AnswerModal(mrOk);
    form->ShowModal();
    // No message answer is queued, so a box shown for this exception would be recorded as a
    // failure and Verify would report it.
    Application->Protect(nullptr, [] { throw Exception(QStringLiteral("capturada")); });
    delete events;
    EXPECT_EQ(log, (QStringList{"begin", "end", "capturada"}));
    EXPECT_TRUE(driver.Verify().isEmpty()); // the exception went to the component, not to a box

    auto* module = Application->CreateForm<TDataModule>();
    // Application creates the module as its own component, so it would be the one to free it had
    // the test not done so.
    EXPECT_EQ(module->Owner(), static_cast<TComponent*>(Application));
    bool destroyed = false;
    module->OnDestroy = [&](TComponent*) { destroyed = true; };
    module->Free();
    // The module runs OnDestroy on Free just as a form does, before the call returns.
    EXPECT_TRUE(destroyed);
    SetUIDriver(previous);
}
