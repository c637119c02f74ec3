// The row of buttons that ends a dialog: places, tab order, the key each role answers, and Escape
// in a dialog that has no cancel button.

#include "UITestFixture.h"

#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <memory>

namespace {

// Sends the key straight to the control's widget and returns once it is handled, so neither focus
// nor an active window is needed. Any key but Escape carries the text of Return, so only those two
// make a consistent event.
void Press(TControl* control, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
    QCoreApplication::sendEvent(control->Widget(), &press);
}

// Names the modal results the cases expect; "abierto" stands for mrNone, a dialog the key left
// open. Any other result shows as its number.
QString Result(int modalResult) {
    return modalResult == mrOk       ? QStringLiteral("mrOk")
           : modalResult == mrCancel ? QStringLiteral("mrCancel")
           : modalResult == mrNone   ? QStringLiteral("abierto")
                                     : QString::number(modalResult);
}

} // namespace

using ButtonRow = UITest;

TEST_F(ButtonRow, PlacesTheButtonsInTabOrderWithTheirRolesPictures) {
    TForm form;
    TButtonRow row(&form, &form, 10, 200, 80, 26);
    TButton* ok = row.Ok(QStringLiteral("BtnAceptar"));
    TBitBtn* cancel = row.Cancel<TBitBtn>(QStringLiteral("BtnCancelar"));
    TButton* help = row.Skip(20).Width(100).Other(QStringLiteral("BtnAyuda"), QStringLiteral("Ayuda"));

    EXPECT_EQ(ok->Owner(), &form);
    EXPECT_EQ(ok->Caption(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(cancel->Caption(), QStringLiteral("&Cancelar"));
    // The default gap is 6: 10 + 80 + 6 = 96 for the second button, then 96 + 80 + 6 = 182, and
    // Skip(20) moves the third to 202.
    EXPECT_EQ(QList<int>({ok->Left(), cancel->Left(), help->Left()}), QList<int>({10, 96, 202}));
    EXPECT_EQ(help->Width(), 100);
    EXPECT_EQ(QList<int>({ok->ModalResult(), cancel->ModalResult(), help->ModalResult()}),
              QList<int>({mrOk, mrCancel, mrNone}));
    EXPECT_TRUE(ok->Default() && !ok->Cancel());
    EXPECT_TRUE(cancel->Cancel() && !cancel->Default());
    EXPECT_FALSE(help->Default() || help->Cancel());
    EXPECT_LT(ok->TabOrder(), cancel->TabOrder());
    EXPECT_LT(cancel->TabOrder(), help->TabOrder());
    EXPECT_FALSE(cancel->Button()->icon().isNull());

    TForm column;
    TButtonRow stack(&column, &column, 10, 8, 75, 25, 8, true);
    stack.Ok(QStringLiteral("BtnAceptar"));
    TButton* below = stack.Cancel(QStringLiteral("BtnCancelar"));
    // The last two arguments set the gap to 8 and stack the buttons downwards: the left edge stays
    // at 10 and the top is 8 + 25 + 8 = 41.
    EXPECT_EQ(QList<int>({below->Left(), below->Top()}), QList<int>({10, 41}));
}

TEST_F(ButtonRow, EnterAndEscapeAnswerAsTheRowSays) {
    struct Case {
        const char* Name;
        bool WithCancel;   // a Cancel button in the row
        bool OkEnabled;
        bool CloseOnly;    // one button that only closes
        Qt::Key Key;
        QString Gets;
    };
    // Escape yields mrCancel even with no cancel button, but a lone close button answers both keys
    // with its own mrOk. A disabled default button must leave the dialog open.
    const Case cases[] = {
        {"Enter accepts", true, true, false, Qt::Key_Return, "mrOk"},
        {"Escape cancels", true, true, false, Qt::Key_Escape, "mrCancel"},
        {"Enter with a disabled default", true, false, false, Qt::Key_Return, "abierto"},
        {"Escape without a cancel button", false, true, false, Qt::Key_Escape, "mrCancel"},
        {"Enter on a close button", false, true, true, Qt::Key_Return, "mrOk"},
        {"Escape on a close button", false, true, true, Qt::Key_Escape, "mrOk"},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the buttons and modal result of one case out of the next.
        auto form = std::make_unique<TForm>();
        auto* edit = new TEdit(form.get());
        edit->SetParent(form.get());
        TButtonRow row(form.get(), form.get(), 8, 40, 80, 26);
        if (c.CloseOnly) {
            row.Close(QStringLiteral("BtnCerrar"));
        } else {
            row.Ok(QStringLiteral("BtnAceptar"))->SetEnabled(c.OkEnabled);
            if (c.WithCancel) row.Cancel(QStringLiteral("BtnCancelar"));
        }
        QString seen;
        // Queued before ShowModal, which runs it while the dialog is open. The result is read
        // right after the key; when the key gave none, mrAbort ends the dialog so that the loop
        // can go on.
        driver.AnswerModal([&](TCustomForm& f) {
            // The edit gets the key, not a button, so the answer has to come from the form's
            // handling of default and cancel.
            Press(edit, c.Key);
            seen = Result(f.ModalResult());
            return f.ModalResult() != mrNone ? int(mrNone) : int(mrAbort);
        });
        form->ShowModal();
        EXPECT_EQ(seen, c.Gets) << c.Name;
    }
}
