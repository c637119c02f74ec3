// Data-aware edit, text, memo, check box, radio group and lookup combo over a client dataset:
// they follow the record and write the user's change back through the data link.

#include "DbCtrlsTestUtil.h"

#include "platform/db/TIntegerField.h"
#include "platform/db/TStringField.h"
#include "platform/dbctrls/TDBCheckBox.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/dbctrls/TDBLookupComboBox.h"
#include "platform/dbctrls/TDBMemo.h"
#include "platform/dbctrls/TDBRadioGroup.h"
#include "platform/dbctrls/TDBText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using DBEditTest = DbCtrlsTest;

// Follows a typed character through its stages: the key press puts the dataset into edit mode and
// changes only the control, leaving the control moves the text into the field, and Post stores the
// record. Each stage is checked apart, since a control that wrote to the field on each key would
// still end with the right value.
TEST_F(DBEditTest, FollowsTheRecordAndWritesOnLeaving) {
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    // The control reaches the dataset only through the data source. It shows the current record
    // once both source and field name are set, and SetUp left the cursor on Ana.
    edit->SetDataSource(dts);
    edit->SetDataField(QStringLiteral("NAME"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    EXPECT_EQ(edit->MaxLength(), 10);            // from the field's size
    EXPECT_TRUE(edit->LineEdit()->isReadOnly()); // browsing: typing must ask for edit first

    cds->Next();
    EXPECT_EQ(edit->Text(), QStringLiteral("Beto"));

    // Typing puts the dataset into edit mode; the field changes only when the control is left.
    TypeInto(edit->Widget(), QStringLiteral("s"));
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("Betos"));
    EXPECT_EQ(Name(), QStringLiteral("Beto"));
    LeaveControl(edit->Widget());
    EXPECT_EQ(Name(), QStringLiteral("Betos"));
    cds->Post();
    // Moving away and back loads the record again, so the next check reads what was stored and not
    // what the edit left in place.
    cds->First();
    cds->Next();
    EXPECT_EQ(Name(), QStringLiteral("Betos"));

    // A change typed and not yet written goes in with the post.
    TypeInto(edit->Widget(), QStringLiteral("!"));
    cds->Post();
    EXPECT_EQ(Name(), QStringLiteral("Betos!"));

    // Escape drops the typing and shows the field again.
    TypeInto(edit->Widget(), QStringLiteral("zz"));
    // At this point zz is in the control and not yet in the field, so Escape only has to restore
    // the text. The Post that follows shows that the dropped typing does not linger as a pending
    // change.
    PressKey(edit->Widget(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Betos!"));
    cds->Post();
    EXPECT_EQ(Name(), QStringLiteral("Betos!"));
}

// Typing can be barred in two places: ReadOnly on the control, AutoEdit on the data source. Each
// is tried alone, and in both cases the dataset must stay in dsBrowse as well as the text
// unchanged.
TEST_F(DBEditTest, EnterWritesAndReadOnlyOrNoAutoEditBlocksTyping) {
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataSource(dts);
    edit->SetDataField(QStringLiteral("NAME"));
    TypeInto(edit->Widget(), QStringLiteral("x"));
    // Return writes to the field without the control being left, but does not store the record for
    // good: Cancel still takes Anax back, and the control has to follow.
    PressKey(edit->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Name(), QStringLiteral("Anax"));
    cds->Cancel();
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));

    edit->SetReadOnly(true);
    TypeInto(edit->Widget(), QStringLiteral("y"));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));

    edit->SetReadOnly(false);
    dts->SetAutoEdit(false);
    TypeInto(edit->Widget(), QStringLiteral("y"));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    // Once the dataset is in edit mode by other means, typing goes in.
    cds->Edit();
    // AutoEdit decides only whether typing may start an edit. During one that is already open the
    // key is accepted, and Ana becomes Anay.
    TypeInto(edit->Widget(), QStringLiteral("y"));
    LeaveControl(edit->Widget());
    EXPECT_EQ(Name(), QStringLiteral("Anay"));
}

// The display format shapes only what is shown: 1 appears as 001. With the focus the control
// switches to the bare value, so the user does not edit the padding, and on leaving it formats
// again. The focus events are sent straight to the widget, so no active window is needed.
TEST_F(DBEditTest, ShowsDisplayTextAndEditsTheTextWhileFocused) {
    cds->FieldByName(QStringLiteral("ID"))->SetDisplayFormat(QStringLiteral("000"));
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataSource(dts);
    edit->SetDataField(QStringLiteral("ID"));
    EXPECT_EQ(edit->Text(), QStringLiteral("001"));
    EnterControl(edit->Widget());
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    LeaveControl(edit->Widget());
    EXPECT_EQ(edit->Text(), QStringLiteral("001"));
}

TEST_F(DBEditTest, CharactersTheFieldRefusesAreDropped) {
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataSource(dts);
    edit->SetDataField(QStringLiteral("ID"));
    // The first record shows 1 and typed characters are appended. The integer field refuses the a
    // when its key is pressed, so 4 and 2 make it 142.
    TypeInto(edit->Widget(), QStringLiteral("4a2"));
    LeaveControl(edit->Widget());
    EXPECT_EQ(cds->FieldByName(QStringLiteral("ID"))->AsInteger(), 142);
}

// The refusal's message takes the focus from the window while it is shown; that must not report
// the same entry again, and the text stays for the user to mend, Ctrl+A selecting all of it.
TEST_F(DBEditTest, ABadDateIsReportedOnceAndKeptSelectable) {
    TClientDataSet datos(form.get());
    datos.FieldDefs().Add(QStringLiteral("FECHA"), TFieldType::ftDate);
    datos.CreateDataSet();
    datos.AppendRecord({QDateTime(QDate(2024, 2, 1), QTime())});
    TDataSource fuente(form.get());
    fuente.SetDataSet(&datos);
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataSource(&fuente);
    edit->SetDataField(QStringLiteral("FECHA"));
    EnterControl(edit->Widget());
    edit->LineEdit()->selectAll();
    TypeInto(edit->Widget(), QStringLiteral("31/02/2024"));
    ASSERT_EQ(edit->Text(), QStringLiteral("31/02/2024"));

    driver.AnswerMessage([&](const TUIInteraction&) {
        QFocusEvent toTheMessage(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(edit->Widget(), &toTheMessage);
        LeaveControl(edit->Widget());
        return mrOk;
    });
    LeaveControl(edit->Widget());
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_TRUE(driver.Messages()[0].contains(QStringLiteral("31/02/2024"))) << driver.Messages()[0].toStdString();
    EXPECT_EQ(edit->Text(), QStringLiteral("31/02/2024"));
    EXPECT_EQ(datos.FieldByName(QStringLiteral("FECHA"))->AsDateTime().date(), QDate(2024, 2, 1));

    // Switching to another window checks nothing; Ctrl+A selects the whole entry.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(edit->Widget(), &away);
    EXPECT_EQ(driver.Messages().size(), 1);
    edit->LineEdit()->deselect();
    PressKey(edit->Widget(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(edit->LineEdit()->selectedText(), QStringLiteral("31/02/2024"));

    // Each new attempt to leave with the bad entry is one message more.
    driver.AnswerMessage();
    LeaveControl(edit->Widget());
    EXPECT_EQ(driver.Messages().size(), 2);
    datos.Cancel();
}

// Label and memo show the same field through one data source, so a change written by the memo must
// reach the label without a post.
TEST_F(DBEditTest, TextAndMemoShowTheField) {
    auto* text = new TDBText(form.get());
    text->SetParent(form.get());
    text->SetDataSource(dts);
    text->SetDataField(QStringLiteral("NAME"));
    auto* memo = new TDBMemo(form.get());
    memo->SetParent(form.get());
    memo->SetDataSource(dts);
    memo->SetDataField(QStringLiteral("NAME"));
    EXPECT_EQ(text->Caption(), QStringLiteral("Ana"));
    EXPECT_EQ(memo->Editor()->toPlainText(), QStringLiteral("Ana"));
    cds->Last();
    EXPECT_EQ(text->Caption(), QStringLiteral("Carla"));
    EXPECT_EQ(memo->Editor()->toPlainText(), QStringLiteral("Carla"));

    // In the memo the caret stands at the start of freshly loaded text, so B lands before Carla;
    // the edit control in the tests above appends.
    TypeInto(memo->Widget(), QStringLiteral("B"));
    EXPECT_EQ(cds->State(), dsEdit);
    LeaveControl(memo->Widget());
    EXPECT_EQ(Name(), QStringLiteral("BCarla"));
    EXPECT_EQ(text->Caption(), QStringLiteral("BCarla")); // the label follows the field change

    // A closed dataset has no current record, so the label must go blank and not keep the last
    // name.
    cds->Close();
    EXPECT_EQ(text->Caption(), QString());
}

// Picking a code while editing shows its name at once, before the record is posted.
TEST_F(DBEditTest, CalculatedFieldsFollowTheFieldTheyDependOnWhileEditing) {
    // This dataset and the data source fuente are locals and are destroyed when the test ends,
    // while the controls bound to them belong to the form, which goes later in TearDown. fuente is
    // declared after the dataset and so goes before it.
    TClientDataSet datos(form.get());
    auto campo = [&datos](TField* f, const char* name) {
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(&datos);
        return f;
    };
    // The field objects are made by hand and attached before CreateDataSet, unlike the FieldDefs
    // in SetUp, so that NOMBRE can be marked as calculated on its own object.
    campo(new TIntegerField(&datos), "COD");
    TField* nombre = campo(new TStringField(&datos), "NOMBRE");
    nombre->SetFieldKind(fkCalculated);
    // Works out NOMBRE from the COD of the record, so 110 gives "Centro 110". That is why
    // AppendRecord below passes a value for COD alone.
    datos.OnCalcFields = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("NOMBRE"))
            ->SetAsString(QStringLiteral("Centro ") + d->FieldByName(QStringLiteral("COD"))->AsString());
    };
    datos.CreateDataSet();
    datos.AppendRecord({110});
    TDataSource fuente(form.get());
    fuente.SetDataSet(&datos);
    auto* texto = new TDBText(form.get());
    texto->SetParent(form.get());
    texto->SetDataSource(&fuente);
    texto->SetDataField(QStringLiteral("NOMBRE"));
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataSource(&fuente);
    edit->SetDataField(QStringLiteral("NOMBRE"));
    EXPECT_EQ(texto->Caption(), QStringLiteral("Centro 110"));

    datos.Edit();
    // Setting COD must run the calculation and refresh both controls although nothing has been
    // posted. Cancel brings back 110, and the name has to be derived from it once more.
    datos.FieldByName(QStringLiteral("COD"))->SetAsInteger(220);
    EXPECT_EQ(datos.State(), dsEdit);
    EXPECT_EQ(texto->Caption(), QStringLiteral("Centro 220"));
    // Reads the Qt line edit itself, so the check covers what is on the screen and not only the
    // control's own idea of its text. The cast relies on Widget() being that line edit.
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->text(), QStringLiteral("Centro 220"));
    datos.Cancel();
    EXPECT_EQ(texto->Caption(), QStringLiteral("Centro 110"));
}

using DBCheckBoxTest = DbCtrlsTest;

TEST_F(DBCheckBoxTest, BooleanAndCodedFields) {
    auto* active = new TDBCheckBox(form.get());
    active->SetParent(form.get());
    active->SetDataSource(dts);
    active->SetDataField(QStringLiteral("ACTIVO"));
    auto* kind = new TDBCheckBox(form.get());
    kind->SetParent(form.get());
    // The semicolon separates two values that stand for checked. S is the first of them, so it is
    // the one written back.
    kind->SetValueChecked(QStringLiteral("S;Si"));
    kind->SetValueUnchecked(QStringLiteral("N"));
    kind->SetDataSource(dts);
    kind->SetDataField(QStringLiteral("TIPO"));

    EXPECT_TRUE(active->Checked());
    EXPECT_TRUE(kind->Checked());
    cds->Next();
    EXPECT_FALSE(active->Checked());
    EXPECT_FALSE(kind->Checked());
    cds->Next();
    EXPECT_FALSE(kind->Checked()); // "X" is neither value

    // A user's click edits and writes the first value of the list on posting.
    cds->Prior();
    // The record is Beto's again, with N and false, so each click turns its box on. The first
    // click opens the edit, the second joins it, and one Post stores both fields.
    kind->CheckBox()->click();
    active->CheckBox()->click();
    EXPECT_EQ(cds->State(), dsEdit);
    cds->Post();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("S"));
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("ACTIVO"))->AsBoolean());

    // Without AutoEdit the click is undone and the field stays.
    dts->SetAutoEdit(false);
    // Qt has already toggled the box when the control learns of the click, so the control must set
    // it back itself. Otherwise it would show unchecked over a record that still holds S.
    kind->CheckBox()->click();
    EXPECT_TRUE(kind->Checked());
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("S"));
}

TEST_F(DBCheckBoxTest, RadioGroupStoresTheValueOfTheButton) {
    auto* group = new TDBRadioGroup(form.get());
    group->SetParent(form.get());
    // Items and Values are matched by index, and Values is one entry shorter: the first two
    // buttons store S and N, the third falls back on its caption. Z fits the single character that
    // TIPO can hold.
    group->Items()->Assign(QStringList{QStringLiteral("Sí"), QStringLiteral("No"), QStringLiteral("Z")});
    group->Values()->Add(QStringLiteral("S"));
    group->Values()->Add(QStringLiteral("N"));
    group->SetDataSource(dts);
    group->SetDataField(QStringLiteral("TIPO"));
    EXPECT_EQ(group->ItemIndex(), 0);
    cds->Next();
    EXPECT_EQ(group->ItemIndex(), 1);
    cds->Next();
    EXPECT_EQ(group->ItemIndex(), -1); // "X" has no button

    group->ButtonAt(2)->click(); // no value: the caption is stored
    EXPECT_EQ(cds->State(), dsEdit);
    cds->Post();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("Z"));
    cds->First();
    group->ButtonAt(1)->click();
    cds->Post();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("N"));
}

// Two datasets take part: kinds supplies the list and cds holds the code. The combo looks up the
// TIPO of the record in COD and shows the NOMBRE of that row, so S appears as Soltero and X as
// Otro.
TEST_F(DBCheckBoxTest, LookupComboShowsTheListAndStoresTheKey) {
    auto* kinds = new TClientDataSet(form.get());
    kinds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftString, 1);
    kinds->FieldDefs().Add(QStringLiteral("NOMBRE"), TFieldType::ftString, 20);
    kinds->CreateDataSet();
    kinds->AppendRecord({QStringLiteral("S"), QStringLiteral("Soltero")});
    kinds->AppendRecord({QStringLiteral("N"), QStringLiteral("Ninguno")});
    kinds->AppendRecord({QStringLiteral("X"), QStringLiteral("Otro")});
    // Appending leaves the cursor on the last row. Starting from row 1 lets the RecNo check below
    // notice if filling the list or looking up a key moves it.
    kinds->First();
    auto* listSource = new TDataSource(form.get());
    listSource->SetDataSet(kinds);

    auto* combo = new TDBLookupComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetListSource(listSource);
    combo->SetKeyField(QStringLiteral("COD"));
    combo->SetListField(QStringLiteral("NOMBRE"));
    combo->SetDataSource(dts);
    combo->SetDataField(QStringLiteral("TIPO"));
    EXPECT_EQ(combo->ItemList(),
              (QStringList{QStringLiteral("Soltero"), QStringLiteral("Ninguno"), QStringLiteral("Otro")}));
    EXPECT_EQ(combo->Text(), QStringLiteral("Soltero"));
    cds->Last();
    EXPECT_EQ(combo->Text(), QStringLiteral("Otro"));
    EXPECT_EQ(kinds->RecNo(), 1); // reading the list did not move it

    // Index 1 is Ninguno, whose key N goes into the field at once. An edit control would hold its
    // text back until it is left, Return is pressed or the record is posted.
    combo->Select(1);
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("N"));
    cds->Post();

    // A new list row shows at once.
    kinds->AppendRecord({QStringLiteral("V"), QStringLiteral("Viudo")});
    // The list now has four rows, and refreshing it must not lose the current choice, Ninguno.
    EXPECT_EQ(combo->Items()->Count(), 4);
    EXPECT_EQ(combo->Text(), QStringLiteral("Ninguno"));

    // A key read from a fixed-width column, padded with blanks, still finds its list row.
    combo->SetKeyValue(QStringLiteral("X    "));
    EXPECT_EQ(combo->Text(), QStringLiteral("Otro"));
}
