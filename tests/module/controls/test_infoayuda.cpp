// Field help and the link helpers: the scrambling of link parameters, web addresses with the
// company and the condition, the conditions of labels with and without key pairs, and the
// programs and addresses really started (through stand-in scripts).

#include "test_infoayuda_recorder.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"

using namespace links_test;

namespace {

// ---- scrambling --------------------------------------------------------------------------------

TEST(CodificarK, ThreeDigitGroupsEvenPositionsFirstThenOddBackwards) {
    // "abcde" is written b, d, e, c, a; each code plus the offset in three digits.
    const QString encoded = CodificarK(QStringLiteral("abcde"));
    // Five characters at three digits each give 15 digits. The ASSERT stops the test here because
    // codes[4] below needs all five groups.
    ASSERT_EQ(encoded.size(), 15);
    QList<int> codes;
    for (int i = 0; i < encoded.size(); i += 3)
        codes << encoded.mid(i, 3).toInt();
    // The offset is worked out from the output rather than fixed in the test: the first character
    // is at an odd position, so it is written last, and codes[4] less 97 ('a') is the offset.
    const int offset = codes[4] - 'a';
    // 'a' is 97, so the bound is 3: with a smaller offset its group would be below 100 and lose a
    // digit.
    EXPECT_GE(offset, 100 - 'a'); // every group keeps three digits
    EXPECT_EQ(codes, QList<int>({'b' + offset, 'd' + offset, 'e' + offset, 'c' + offset, 'a' + offset}));
    // "abcd" is written b, d, c, a, so its first group matches that of "abcde" and its 'a' sits at
    // digit 9 instead of 12. Equal groups also mean that both calls used the same offset, although
    // the texts differ in length.
    EXPECT_EQ(CodificarK(QStringLiteral("abcd")).mid(0, 3), encoded.mid(0, 3));
    EXPECT_EQ(CodificarK(QStringLiteral("abcd")).mid(9, 3), encoded.mid(12, 3)); // ends with 'a'
}

// An empty text must stay empty, and the odd and even lengths shift where the backward half
// begins. The accented case ends in ÿ, code 255, the highest of Latin-1, which must still fit in
// three digits. The long case has 603 characters and so 1809 digits.
TEST(CodificarK, RoundTrips) {
    const QString cases[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("ab"),
        QStringLiteral("usuario=ADMIN&clave=&12&ZGnCcost"),
        QStringLiteral("AND UPPER(NOM_CCOS) = UPPER ('Producción ñandú ÿ')"),
        QStringLiteral("\"comillas\" & 'apóstrofos' \t\r\n"),
        QString(600, QLatin1Char('z')) + QStringLiteral("fin"), // longer than 255 characters
    };
    for (const QString& text : cases) {
        const QString encoded = CodificarK(text);
        EXPECT_EQ(encoded.size(), text.size() * 3);
        // The pattern uses * and not + because the first case encodes to an empty string.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d*$")).match(encoded).hasMatch());
        EXPECT_EQ(DecodificarK(encoded), text);
    }
    // Beyond Latin-1 a character travels as its UTF-8 percent escapes.
    EXPECT_EQ(DecodificarK(CodificarK(QStringLiteral("a€b"))), QStringLiteral("a%E2%82%ACb"));
}

// Each text breaks a different rule: "23523" has five digits and leaves a group incomplete,
// "2x5236" has a letter in its first group, and "000" is a whole group whose value is too low,
// since taking away an offset of at least 3 leaves a negative code.
TEST(DecodificarK, RefusesWhatIsNotThreeDigitGroups) {
    for (const QString& bad : {QStringLiteral("23523"), QStringLiteral("2x5236"), QStringLiteral("000")}) {
        try {
            DecodificarK(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EConvertError& e) {
            // Just the end of the message is compared, so the value quoted before it may take any
            // form.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("is not a valid integer value")));
        }
    }
}

// ---- web addresses ------------------------------------------------------------------------------

QString Address(const QString& parameters) {
    // The parameters are scrambled as a whole, so the "&" separators are hidden too and can be
    // found only after decoding.
    return QStringLiteral("http://servidor/tesmar/consulta.aspx?K=") + CodificarK(parameters);
}

// With company 7, "1x1" has the leading number 1, and each 1 in that part is replaced, giving
// "7x7"; the "1" of "12" is not taken alone, as the whole number 12 becomes 7. The condition goes
// last, in double quotes, joined by "&" while the parameters hold up to five "&". The blanks
// around " solo " are trimmed.
TEST(ConstruirVinculoWeb, CompanyAndConditionInTheParameters) {
    const QString d = QStringLiteral("AND COD_CCOS = 5");
    const struct {
        QString path;
        QString parameters;
    } cases[] = {
        // The leading number of the third part becomes the company, wherever it appears there.
        {Address(QStringLiteral("ADMIN&ZGnCcost&1x1&S")),
         QStringLiteral("ADMIN&ZGnCcost&7x7&S&\"AND COD_CCOS = 5\"")},
        {Address(QStringLiteral("a&b&12&c&d&e")), QStringLiteral("a&b&7&c&d&e&\"AND COD_CCOS = 5\"")},
        // Six or more "&": the condition follows a blank.
        {Address(QStringLiteral("a&b&3&c&d&e&f")), QStringLiteral("a&b&7&c&d&e&f \"AND COD_CCOS = 5\"")},
        // A third part without a leading number, and fewer than three parts, stay.
        {Address(QStringLiteral("a&b&x1")), QStringLiteral("a&b&x1&\"AND COD_CCOS = 5\"")},
        {Address(QStringLiteral(" solo ")), QStringLiteral("solo&\"AND COD_CCOS = 5\"")},
    };
    for (const auto& c : cases) {
        const QString built = ConstruirVinculoWeb(c.path, d, 7);
        EXPECT_TRUE(built.startsWith(QStringLiteral("http://servidor/tesmar/consulta.aspx?K=")))
            << built.toStdString();
        // The parameters are compared decoded, which keeps the expected texts readable and
        // independent of the offset.
        EXPECT_EQ(DecodedParameters(built), c.parameters);
    }
    // "k=" in any case; an address without it is used as it is.
    const QString lower = QStringLiteral("HTTPS://s/x?k=") + CodificarK(QStringLiteral("a&b&1"));
    // An empty condition is still added as an empty pair of quotes, so the last parameter is
    // present with or without a condition.
    EXPECT_EQ(DecodedParameters(ConstruirVinculoWeb(lower, QString(), 3)), QStringLiteral("a&b&3&\"\""));
    // With no "k=" there are no parameters to decode, so both the condition and company 3 are left
    // out.
    EXPECT_EQ(ConstruirVinculoWeb(QStringLiteral("http://s/ayuda.html"), d, 3),
              QStringLiteral("http://s/ayuda.html"));
}

// ---- the field help -----------------------------------------------------------------------------

/// A form with a dataset of one record, labels whose focus controls are edits of its fields.
class InfoAyudaTest : public ::testing::Test {
protected:
    // The application object must exist before the form, and the field definitions must be
    // complete before CreateDataSet. Their order is also the order of the values given to
    // Record(). The dataset's name matters: the error for a missing key field begins with it.
    void SetUp() override {
        EnsureGuiApplication();
        form = new TForm();
        cds = new TClientDataSet(form);
        cds->SetName(QStringLiteral("QrySoUbifi"));
        cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftSmallint);
        cds->FieldDefs().Add(QStringLiteral("COD_CCOS"), TFieldType::ftString, 40);
        cds->FieldDefs().Add(QStringLiteral("COD_ZONA"), TFieldType::ftSmallint);
        cds->FieldDefs().Add(QStringLiteral("RMT_UBIF"), TFieldType::ftInteger);
        cds->FieldDefs().Add(QStringLiteral("NOM_UBIC"), TFieldType::ftString, 40);
        cds->CreateDataSet();
        source = new TDataSource(form);
        source->SetDataSet(cds);
        help = new TZInfoAyuda(form);
    }
    // The form owns the dataset, the data source, the help and the labels and edits made by
    // LabelOf(), so freeing it releases them all; none may be deleted separately here.
    void TearDown() override { form->Free(); }

    // The label knows its field only through its focus control: label, then edit, then data source
    // and field name. The caption repeats the field name but is not what binds them.
    TLabel* LabelOf(const QString& field) {
        auto* edit = new TDBEdit(form);
        edit->SetParent(form);
        edit->SetDataSource(source);
        edit->SetDataField(field);
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetFocusControl(edit);
        label->SetCaption(field);
        return label;
    }
    // Emptying first leaves the new record as the only one and the current one, which is where the
    // conditions read their values. The values follow the order of the definitions in SetUp().
    void Record(const QVariantList& values) {
        cds->EmptyDataSet();
        cds->AppendRecord(values);
    }

    TForm* form = nullptr;
    TClientDataSet* cds = nullptr;
    TDataSource* source = nullptr;
    TZInfoAyuda* help = nullptr;
};

TEST_F(InfoAyudaTest, RegisteringLabels) {
    TLabel* ccos = LabelOf(QStringLiteral("COD_CCOS"));
    TLabel* zona = LabelOf(QStringLiteral("COD_ZONA"));
    auto* notALabel = new TComponent(form);

    help->AsignarEventosMouseDown({ccos, zona}, {QStringLiteral("a.sh")});
    EXPECT_EQ(help->Count(), 0); // counts differ

    // Labels and paths are paired by position before the wrong component is dropped. "b.sh" goes
    // with it, and zona keeps "c.sh" although its entry moves to index 1.
    help->AsignarEventosMouseDown({ccos, notALabel, zona},
                                  {QStringLiteral("a.sh"), QStringLiteral("b.sh"), QStringLiteral("c.sh")});
    ASSERT_EQ(help->Count(), 2);
    EXPECT_EQ(help->Items(1).Path, QStringLiteral("c.sh"));
    EXPECT_EQ(help->Items(1).HandleTareas, 0u);

    // Library entries add to the others; a null path or a broken element is passed over.
    help->AsignarEventosMouseDownDLL({ccos, zona, ccos}, 4242,
                                     {QVariantList{QStringLiteral("ZGnCcost.dll"), QStringLiteral("1 2")},
                                      QVariantList{QVariant::fromValue(nullptr), QStringLiteral("x")},
                                      QStringLiteral("no es un par")});
    ASSERT_EQ(help->Count(), 3);
    EXPECT_EQ(help->Items(2).Path, QStringLiteral("ZGnCcost.dll"));
    EXPECT_EQ(help->Items(2).Parametros, QStringLiteral("1 2"));
    EXPECT_EQ(help->Items(2).HandleTareas, 4242u);

    // Registering again replaces everything.
    help->AsignarEventosMouseDown({zona}, {QStringLiteral("z.sh")});
    ASSERT_EQ(help->Count(), 1);
    EXPECT_EQ(help->Items(0).ObjetoLabel, zona);
}

// The handlers are called directly, so no real mouse movement is needed. The label is not clicked
// while hooked, so the address is never opened and no recorder is needed.
TEST_F(InfoAyudaTest, HookedLabelsLookLikeLinksAndGiveTheirHandlersBack) {
    TLabel* ccos = LabelOf(QStringLiteral("COD_CCOS"));
    int ownClicks = 0;
    ccos->OnClick = [&](TComponent*) { ++ownClicks; };
    help->AsignarEventosMouseDown({ccos}, {QStringLiteral("http://s/x.aspx")});
    EXPECT_EQ(ccos->Cursor(), crHandPoint);
    ccos->OnMouseEnter(ccos);
    EXPECT_EQ(ccos->Font()->Color(), clBlue);
    ccos->OnMouseLeave(ccos);
    EXPECT_EQ(ccos->Font()->Color(), clWindowText);

    help->LiberarControles();
    EXPECT_EQ(help->Count(), 0);
    EXPECT_EQ(ccos->Cursor(), crDefault);
    // The label had no OnMouseEnter of its own, so giving the handlers back must leave it empty,
    // while OnClick must again be the counter set above.
    EXPECT_FALSE(ccos->OnMouseEnter);
    ccos->Click();
    EXPECT_EQ(ownClicks, 1);
}

TEST_F(InfoAyudaTest, ConditionsOfLabels) {
    TLabel* label = LabelOf(QStringLiteral("COD_CCOS"));
    TLabel* numeric = LabelOf(QStringLiteral("RMT_UBIF"));
    // A QVariant holding nullptr stands for a database null in the records below.
    const QVariant null = QVariant::fromValue(nullptr);
    // The expected texts are exact, down to the double blanks. Without key pairs the value keeps
    // its blanks ('C-10 '); with them it is trimmed. A null gives no condition without pairs, but
    // with pairs it compares with '0' for text and 0 for an integer. In the last case a first
    // yields a condition on 'Sede', the null COD_ZONA discards it and adds nothing, and c alone
    // remains.
    const struct {
        const char* name;
        bool numericLabel;
        QString campos, llaves;
        QVariantList record; // COD_EMPR, COD_CCOS, COD_ZONA, RMT_UBIF, NOM_UBIC
        QString condition;
    } cases[] = {
        // Without key pairs: the field of the label's edit.
        {"text",
         false,
         {},
         {},
         {1, QStringLiteral("C-10 "), 3, 7, QStringLiteral("Sede")},
         QStringLiteral("AND UPPER(COD_CCOS) = UPPER('C-10 ')")},
        {"apostrophe",
         false,
         {},
         {},
         {1, QStringLiteral("O'Neil"), 3, 7, null},
         QStringLiteral("AND UPPER(COD_CCOS) = UPPER('O''Neil')")},
        {"null", false, {}, {}, {1, null, 3, 7, null}, QString()},
        {"number", true, {}, {}, {1, null, 3, 7, null}, QStringLiteral("AND RMT_UBIF = 7")},
        // Key pairs: campo filtered on the value of llave.
        {"pair text",
         false,
         QStringLiteral("cod_ccos"),
         QStringLiteral("COD_CCOS"),
         {1, QStringLiteral(" C-10 "), 3, 7, null},
         QStringLiteral(" AND  UPPER(cod_ccos) = UPPER ('C-10')")},
        {"pairs",
         false,
         QStringLiteral("cod_ccos;cod_ubif"),
         QStringLiteral("COD_CCOS;COD_ZONA"),
         {1, QStringLiteral("C-10"), 3, 7, null},
         QStringLiteral(" AND  UPPER(cod_ccos) = UPPER ('C-10') AND cod_ubif =  3")},
        {"null text and number",
         false,
         QStringLiteral("a;b"),
         QStringLiteral("NOM_UBIC;RMT_UBIF"),
         {1, null, 3, null, null},
         QStringLiteral(" AND a = '0' AND b = 0")},
        // A null small integer drops what was built before it.
        {"null small integer",
         false,
         QStringLiteral("a;b;c"),
         QStringLiteral("NOM_UBIC;COD_ZONA;RMT_UBIF"),
         {1, null, null, 9, QStringLiteral("Sede")},
         QStringLiteral(" AND c =  9")},
    };
    for (const auto& c : cases) {
        TLabel* target = c.numericLabel ? numeric : label;
        // Key pairs stay in the help object between cases; without the Clear, a label would still
        // carry those of the case before.
        help->ListaObjetosLLaves.Clear();
        help->CrearLlavesInformacion(c.campos, c.llaves, target);
        // The record is replaced after the key pairs are made, since pairs hold only names and the
        // values are read when the condition is asked for.
        Record(c.record);
        EXPECT_EQ(help->CondicionEtiqueta(target), c.condition) << c.name;
    }

    // Key pairs only for labels, and only with both lists.
    help->ListaObjetosLLaves.Clear();
    help->CrearLlavesInformacion(QStringLiteral("a"), QStringLiteral("COD_CCOS"), cds);
    help->CrearLlavesInformacion(QStringLiteral("a"), QString(), label);
    EXPECT_EQ(help->ListaObjetosLLaves.Count(), 0);

    // Registering does not check the field name; the error comes only when the condition is built
    // against the dataset.
    help->CrearLlavesInformacion(QStringLiteral("a"), QStringLiteral("NO_EXISTE"), label);
    try {
        help->CondicionEtiqueta(label);
        ADD_FAILURE() << "no error for a missing key field";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QrySoUbifi: No se encontró el campo 'NO_EXISTE'"));
    }
}

// The registered text is split at blanks, and the two blanks before ZGnCcost produce no empty
// argument. The condition is added afterwards as a single argument, so its own blanks do not split
// it: for C-10 the program receives exactly three arguments.
TEST_F(InfoAyudaTest, ClickStartsTheProgramWithTheConditionAsOneArgument) {
    LinkRecorder links;
    TLabel* label = LabelOf(QStringLiteral("COD_CCOS"));
    help->AsignarEventosMouseDown({label}, {links.Program + QStringLiteral(" 1  ZGnCcost")});
    const struct {
        QVariant code;
        QString condition;
    } cases[] = {
        {QStringLiteral("C-10"), QStringLiteral("AND UPPER(COD_CCOS) = UPPER('C-10')")},
        // Null: the program still gets its (empty) condition.
        {QVariant::fromValue(nullptr), QString()},
        // Quotes and shell syntax in the data stay inside the one argument.
        {QStringLiteral("\" ; rm -rf $HOME"),
         QStringLiteral("AND UPPER(COD_CCOS) = UPPER('\" ; rm -rf $HOME')")},
    };
    for (const auto& c : cases) {
        links.Clear();
        // The link is registered once, before any record exists; each click must therefore build
        // its condition from the record current at that moment.
        Record({1, c.code, 3, 7, QVariant::fromValue(nullptr)});
        label->Click();
        EXPECT_EQ(links.ProgramArguments(),
                  QStringList({QStringLiteral("1"), QStringLiteral("ZGnCcost"), c.condition}));
    }
}

// COD_EMPR is 2 in the record, so the third parameter changes from 1 to 2. The address has three
// "&", so the condition is joined by another "&".
TEST_F(InfoAyudaTest, WebLinkCarriesTheRecordsCompany) {
    LinkRecorder links;
    TLabel* label = LabelOf(QStringLiteral("COD_CCOS"));
    help->AsignarEventosMouseDown({label}, {Address(QStringLiteral("ADMIN&ZGnCcost&1&S"))});
    Record({2, QStringLiteral("C-10"), 3, 7, QVariant::fromValue(nullptr)});
    label->Click();
    const QStringList opened = links.OpenedAddresses();
    // Stops the test before opened[0] is read if nothing was opened.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(DecodedParameters(opened[0]),
              QStringLiteral("ADMIN&ZGnCcost&2&S&\"AND UPPER(COD_CCOS) = UPPER('C-10')\""));
    EXPECT_EQ(links.LaunchParameters(), SProductoTesmar);
}

TEST_F(InfoAyudaTest, WithoutTheParameterLibraryTheWebLinkStops) {
    LinkRecorder links;
    // A text file takes the place of the library, so the file is there but cannot be loaded. It
    // has to be closed before the click, so that its content is on disk by then.
    QFile broken(links.LibraryFolder() + QStringLiteral("/libZelParams.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no es una biblioteca");
    broken.close();
    TLabel* label = LabelOf(QStringLiteral("COD_CCOS"));
    help->AsignarEventosMouseDown({label}, {Address(QStringLiteral("a&b&1"))});
    Record({1, QStringLiteral("C-10"), 3, 7, QVariant::fromValue(nullptr)});
    try {
        help->ClickEtiqueta(label);
        ADD_FAILURE() << "the link went on";
    } catch (const Exception& e) {
        // The message names ZelParams.dll even though the file on disk is libZelParams.so, and the
        // \r between its two sentences is part of the text compared.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("No ha sido posible encontrar la librería de parámetros Tesmar Corvel: "
                                 "ZelParams.dll\rVerifique con el administrador del sistema por favor."));
    }
}

} // namespace
