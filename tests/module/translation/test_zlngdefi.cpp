// The translation component on a small form and a data module: the three passes over captions,
// hints, list items, field labels and bound labels, and the collection of controls by key.

#include "module/translation/UZLngDefi.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TRadioGroup.h"

#include <gtest/gtest.h>

namespace {

// Builds a small form in memory, gives the translation component a JSON dictionary and checks what
// Translate changes. The section decides the reach: "campo" works on field labels and the labels
// tied to them, "texto" on any matching visible text, and "etiqueta" on the controls registered in
// Controles. SetJsonText has to come before Translate, which walks the form or data module passed
// to it. Entries pastes its pairs into the JSON without escaping, so they must not contain quotes
// or backslashes.
QString Entries(const QList<std::pair<QString, QString>>& pairs) {
    QStringList items;
    for (const auto& [original, traducido] : pairs)
        items << QStringLiteral(R"({"original":"%1","traducido":"%2"})").arg(original, traducido);
    return QStringLiteral(R"({"traducciones":[%1]})").arg(items.join(u','));
}

/// A location form in miniature: a caption label, a combo, a radio group, and an address edit
/// bound to a dataset with the label that names it.
class ZLngDefiTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm;
        form->SetName(QStringLiteral("FrmPrueba"));
        LblPiso = Add<TLabel>(QStringLiteral("LblPiso"));
        LblPiso->SetCaption(QStringLiteral("Piso"));
        LblPiso->SetHint(QStringLiteral("Edificio"));
        CmbNivel = Add<TComboBox>(QStringLiteral("CmbNivel"));
        CmbNivel->SetItemList({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")});
        // A selection other than the default lets the tests see that rewriting the items doesn't
        // lose it.
        CmbNivel->SetItemIndex(2);
        RdgTipo = Add<TRadioGroup>(QStringLiteral("RdgTipo"));
        RdgTipo->SetCaption(QStringLiteral("Tipo"));
        RdgTipo->SetItemList({QStringLiteral("Uno"), QStringLiteral("Otro")});
        RdgTipo->SetItemIndex(1);

        Cds = new TClientDataSet(form);
        Cds->SetName(QStringLiteral("CdsUbica"));
        Cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftSmallint);
        Cds->FieldDefs().Add(QStringLiteral("DIR_UBIC"), TFieldType::ftString, 60);
        Cds->CreateDataSet();
        Dts = new TDataSource(form);
        Dts->SetName(QStringLiteral("DtsUbica"));
        Dts->SetDataSet(Cds);
        DBEdtDir = Add<TDBEdit>(QStringLiteral("DBEdtDir"));
        DBEdtDir->SetDataSource(Dts);
        // Written in lower case on purpose: the edit must still find the field DIR_UBIC.
        DBEdtDir->SetDataField(QStringLiteral("dir_ubic"));
        LblDir = Add<TLabel>(QStringLiteral("LblDir"));
        LblDir->SetCaption(QStringLiteral("Dirección"));
        // This is the link from label to field: label, focus control, data field. Without it a
        // field translation couldn't reach the label.
        LblDir->SetFocusControl(DBEdtDir);

        lng = new TZLngDefi(form);
        lng->SetName(QStringLiteral("ZLngDefiTesmar"));
    }
    // The form owns all the components created in SetUp, the translation component included, so
    // this frees everything.
    void TearDown() override { delete form; }

    // The form is owner and parent at once: the first frees the control, the second places it on
    // the form.
    template <class T> T* Add(const QString& name) {
        auto* c = new T(form);
        c->SetName(name);
        c->SetParent(form);
        return c;
    }
    QString Label(const char* field) const {
        return Cds->FieldByName(QString::fromLatin1(field))->DisplayLabel();
    }

    TForm* form = nullptr;
    TLabel* LblPiso = nullptr;
    TComboBox* CmbNivel = nullptr;
    TRadioGroup* RdgTipo = nullptr;
    TClientDataSet* Cds = nullptr;
    TDataSource* Dts = nullptr;
    TDBEdit* DBEdtDir = nullptr;
    TLabel* LblDir = nullptr;
    TZLngDefi* lng = nullptr;
};

TEST_F(ZLngDefiTest, OnlyFieldsTranslateFieldLabelsAndTheLabelsBoundToThem) {
    // The key has a leading blank and lower case, and the translation has blanks on both sides;
    // matching ignores the former and the result drops the latter.
    lng->SetJsonText(QStringLiteral(R"({"campo":%1})")
                         .arg(Entries({{QStringLiteral(" dir_ubic"), QStringLiteral(" Address ")},
                                       {QStringLiteral("Piso"), QStringLiteral("Floor")}})));
    lng->Translate(form);
    EXPECT_EQ(Label("DIR_UBIC"), QStringLiteral("Address"));
    // The caption was "Dirección", which is not a key. It changes only because the label belongs
    // to the edit on DIR_UBIC.
    EXPECT_EQ(LblDir->Caption(), QStringLiteral("Address"));
    // Without a translation the label stays at its default, the field name.
    EXPECT_EQ(Label("COD_EMPR"), QStringLiteral("COD_EMPR"));
    EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Piso")); // a field dictionary never touches captions
    EXPECT_EQ(LblPiso->Hint(), QStringLiteral("Edificio"));
    EXPECT_EQ(CmbNivel->ItemList(), (QStringList{"Uno", "Dos", "Tres"}));
}

TEST_F(ZLngDefiTest, PlainTextsTranslateCaptionsHintsItemsAndFieldLabels) {
    // Keys match whatever their case and surrounding blanks; of two entries for one text the later wins.
    lng->SetJsonText(QStringLiteral(R"({"texto":%1})")
                         .arg(Entries({{QStringLiteral(" PISO "), QStringLiteral("Storey")},
                                       {QStringLiteral("piso"), QStringLiteral(" Floor ")},
                                       {QStringLiteral("edificio"), QStringLiteral("Building")},
                                       {QStringLiteral("uno"), QStringLiteral("One")},
                                       {QStringLiteral("TRES"), QStringLiteral("Three")},
                                       {QStringLiteral("cod_empr"), QStringLiteral("Company")}})));
    lng->Translate(form);
    EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Floor"));
    EXPECT_EQ(LblPiso->Hint(), QStringLiteral("Building"));
    // "Dos" has no entry and keeps its place between the two translated items.
    EXPECT_EQ(CmbNivel->ItemList(), (QStringList{"One", "Dos", "Three"}));
    EXPECT_EQ(CmbNivel->ItemIndex(), 2);
    EXPECT_EQ(RdgTipo->ItemList(), (QStringList{"One", "Otro"}));
    EXPECT_EQ(RdgTipo->ItemIndex(), 1);
    // The field has no label of its own, so its name serves as the text, and that is what the key
    // cod_empr matches.
    EXPECT_EQ(Label("COD_EMPR"), QStringLiteral("Company"));
    // No entry exists for this caption, and in this section the label is treated as plain text,
    // not as the name of its field.
    EXPECT_EQ(LblDir->Caption(), QStringLiteral("Dirección"));
}

TEST_F(ZLngDefiTest, TranslatingTwiceGoesOnOnlyWhereTranslationsAreKeys) {
    // The entries form chains, Piso to Floor to Planta and COD_EMPR to Empresa to Company, so a
    // text translated twice in one run would show up one step too far.
    lng->SetJsonText(QStringLiteral(R"({"texto":%1})")
                         .arg(Entries({{QStringLiteral("Piso"), QStringLiteral("Floor")},
                                       {QStringLiteral("Floor"), QStringLiteral("Planta")},
                                       {QStringLiteral("Dos"), QStringLiteral("Two")},
                                       {QStringLiteral("COD_EMPR"), QStringLiteral("Empresa")},
                                       {QStringLiteral("Empresa"), QStringLiteral("Company")}})));
    lng->Translate(form);
    EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Floor"));
    // The dataset is reached through its data source and through the edit: still one step.
    EXPECT_EQ(Label("COD_EMPR"), QStringLiteral("Empresa"));
    // The second run starts from the texts the first one left, so each chain moves on by one step,
    // while "Two" is no key and stays.
    lng->Translate(form);
    EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Planta"));
    EXPECT_EQ(Label("COD_EMPR"), QStringLiteral("Company"));
    EXPECT_EQ(CmbNivel->ItemList(), (QStringList{"Uno", "Two", "Tres"}));
}

TEST_F(ZLngDefiTest, LabelKeysTranslateTheControlsListedWithThem) {
    TZLngGdControlItem* piso = lng->Controles().Add();
    piso->SetEtiqueta(QStringLiteral(" lbl.piso "));
    piso->SetControl(LblPiso);
    TZLngGdControlItem* nivel = lng->Controles().Add();
    // No key is set for the combo itself; its items are translated through the keys in Strings,
    // matched by position.
    nivel->SetControl(CmbNivel);
    // Four keys for three items: the surplus one must be ignored and not add an item.
    nivel->Strings().SetText(QStringLiteral("nivel.uno\r\nnivel.dos\r\nnivel.tres\r\nnivel.cuatro"));
    TZLngGdControlItem* tipo = lng->Controles().Add();
    tipo->SetControl(RdgTipo);
    tipo->SetEtiqueta(QStringLiteral("lbl.piso"));
    // Shares the key of the first entry, so only the inactive flag can explain why the radio group
    // keeps its caption.
    tipo->SetActivo(false);

    lng->SetJsonText(QStringLiteral(R"({"etiqueta":%1,"texto":{"traducciones":[]}})")
                         .arg(Entries({{QStringLiteral("LBL.PISO"), QStringLiteral("Floor")},
                                       {QStringLiteral("nivel.uno"), QStringLiteral("One")},
                                       {QStringLiteral("nivel.tres"), QStringLiteral("Three")},
                                       {QStringLiteral("Dos"), QStringLiteral("Two")},
                                       {QStringLiteral("COD_EMPR"), QStringLiteral("Empresa")},
                                       {QStringLiteral("Empresa"), QStringLiteral("Company")}})));
    lng->Translate(form);
    EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Floor"));
    EXPECT_EQ(LblPiso->Hint(), QStringLiteral("Edificio")); // the caption used the key
    // The second item's key, nivel.dos, has no translation, so the item stays. The entry for "Dos"
    // doesn't help, because this section matches registered keys and not visible texts.
    EXPECT_EQ(CmbNivel->ItemList(), (QStringList{"One", "Dos", "Three"}));
    EXPECT_EQ(CmbNivel->ItemIndex(), 2);
    EXPECT_EQ(RdgTipo->Caption(), QStringLiteral("Tipo")); // inactive entry
    EXPECT_EQ(lng->Controles().CountActivos(), 2);
}

TEST_F(ZLngDefiTest, BlankOrMalformedDefinitionsTranslateNothing) {
    // Empty, blank, cut-off JSON, and a well-formed array where an object is needed: Translate
    // must leave the form alone in all four cases.
    for (const QString& json : {QString(), QStringLiteral("   "), QStringLiteral("{ \"texto\": [ roto"),
                                QStringLiteral(R"(["texto"])")}) {
        SCOPED_TRACE(json.toStdString());
        // Lives for one pass of the loop only, so no definition carries over to the next case.
        TZLngDefi defi(form);
        defi.SetJsonText(json);
        defi.Translate(form);
        EXPECT_EQ(LblPiso->Caption(), QStringLiteral("Piso"));
        EXPECT_EQ(CmbNivel->ItemList(), (QStringList{"Uno", "Dos", "Tres"}));
    }
}

TEST(ZLngDefi, DataModuleFieldsFollowTheirDataSource) {
    TDataModule dm;
    auto* cds = new TClientDataSet(&dm);
    cds->FieldDefs().Add(QStringLiteral("NOM_EMPL"), TFieldType::ftString, 40);
    cds->CreateDataSet();
    // The label, not the field name, is the text being translated, so the dictionary key below is
    // "nombre".
    cds->FieldByName(QStringLiteral("NOM_EMPL"))->SetDisplayLabel(QStringLiteral("Nombre"));
    auto* dts = new TDataSource(&dm);
    dts->SetDataSet(cds);
    // Created without an owner: what gets translated is the module passed to Translate. With no
    // controls there, the data source is the way to the fields.
    TZLngDefi defi;
    defi.SetJsonText(
        QStringLiteral(R"({"texto":%1})").arg(Entries({{QStringLiteral("nombre"), QStringLiteral("Name")}})));
    defi.Translate(&dm);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOM_EMPL"))->DisplayLabel(), QStringLiteral("Name"));
}

TEST(ZLngGdControlList, KeysDisplayNamesAndAssign) {
    TForm owner;
    auto* label = new TLabel(&owner);
    label->SetName(QStringLiteral("LblNombre"));
    TZLngDefi defi;
    TZLngGdControlList& list = defi.Controles();
    TZLngGdControlItem* empty = list.Add();
    // An entry with neither key nor control is named after its position in the list.
    EXPECT_EQ(empty->DisplayName(), QStringLiteral("Control 0"));
    TZLngGdControlItem* named = list.Add();
    named->SetControl(label);
    // An entry without a key takes the name of its control as one.
    EXPECT_EQ(named->Etiqueta(), QStringLiteral("LblNombre"));
    EXPECT_EQ(named->GetOwner(), &owner);
    // Key first, control name in parentheses. Once the key is blank, as below, only the control
    // name remains.
    EXPECT_EQ(named->DisplayName(), QStringLiteral("LblNombre (LblNombre)"));
    named->SetEtiqueta(QStringLiteral("  "));
    EXPECT_EQ(named->DisplayName(), QStringLiteral("LblNombre"));
    TZLngGdControlItem* first = list.Insert(0);
    first->SetEtiqueta(QStringLiteral("clave"));
    first->Strings().Add(QStringLiteral("a"));
    first->SetActivo(false);
    EXPECT_EQ(list.Items(1), empty);
    // The position is worked out on demand: inserting an entry in front turns "Control 0" into
    // "Control 1".
    EXPECT_EQ(empty->DisplayName(), QStringLiteral("Control 1"));
    // The source has a string and is inactive but has no control; the target must come out without
    // a control, active and with no strings.
    empty->Assign(*first);
    EXPECT_EQ(empty->Control(), nullptr);
    EXPECT_TRUE(empty->Activo());
    EXPECT_EQ(empty->Strings().Count(), 0);
    empty->Assign(*named);
    EXPECT_EQ(empty->Control(), label);
    // Of the three entries the one inserted first is inactive, which leaves two.
    EXPECT_EQ(list.CountActivos(), 2);
    // Deletes the label ahead of its owner while two entries still refer to it.
    delete label;
    EXPECT_EQ(named->Control(), nullptr); // a freed control leaves no dangling entry
}

} // namespace
