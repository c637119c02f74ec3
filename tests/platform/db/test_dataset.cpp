// Navigation, errors, fields, calculated and lookup fields, filters, searching and bookmarks.

#include "DbTestUtil.h"

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TStringField.h"
#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

namespace {

// Values are ID, NAME and AMOUNT in that order. Later tests count on the details: two names start
// with "ana" in different letter case, record 3 has a null amount, and just 10.5 and 20.0 are
// above 6. Changing a row here changes expected counts and positions in the navigation, filter,
// search and bookmark tests.
const QList<QVariantList> kPeople = {
    {1, "Ana", 10.5}, {2, "Luis", 20.0}, {3, "ana maria", QVariant::fromValue(nullptr)}, {4, "Pedro", 5.0}};

TEST(DataSetNavigation, EofBofRecNoAndMoveBy) {
    auto ds = MakePeople(kPeople);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    // MoveBy returns the signed distance really covered, not the one asked for. From record 1 two
    // steps give 2; from record 3 a request for 10 has one record left to cross and gives 1.
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->MoveBy(10), 1); // stops on the last record
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    // Three records lie before record 4, so a request for -10 is cut to -3 and ends at Bof.
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_TRUE(ds->Bof());
    QList<int> seen;
    for (ds->First(); !ds->Eof(); ds->Next())
        seen << ds->FieldByName("ID")->AsInteger();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4}));
    // The backward walk takes one entry off the list per record visited, so the list ends empty
    // when Prior has passed through the same four records that Next did.
    for (ds->Last(); !ds->Bof(); ds->Prior())
        seen.removeLast();
    EXPECT_TRUE(seen.isEmpty());
}

TEST(DataSetNavigation, EmptyDataSetIsBothEnds) {
    auto ds = MakePeople({});
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Eof() && ds->Bof());
    // Record numbers start at 1, so -1 marks that there is no current record. Reading a field in
    // that state gives null instead of raising an error.
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_TRUE(ds->FieldByName("NAME")->IsNull());
    ds->Next();
    EXPECT_TRUE(ds->Eof());
}

TEST(DataSetNavigation, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
    auto ds = MakePeople(kPeople);
    // Inserting at record 2 pushes "Luis" to 3 and leaves the new record current at 2. That makes
    // five records, so the appended one becomes number 6 wherever the cursor stood before.
    ds->SetRecNo(2);
    ds->InsertRecord({9, "Nuevo"});
    EXPECT_EQ(ds->RecNo(), 2);
    ds->AppendRecord({10, "Final"});
    EXPECT_EQ(ds->RecNo(), 6);
    QStringList names;
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName("NAME")->AsString();
    EXPECT_EQ(names, (QStringList{"Ana", "Nuevo", "Luis", "ana maria", "Pedro", "Final"}));
}

TEST(DataSetNavigation, DeleteMovesToTheNextRecordOrTheNewLast) {
    auto ds = MakePeople(kPeople);
    // Deleting record 2 leaves the cursor on the record that slides into its place, ID 3. Deleting
    // the last record, ID 4, has no successor to show, so the cursor falls back and ID 3 is
    // expected again by another path.
    ds->SetRecNo(2);
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds->RecordCount(), 2);
}

// One row of the error table. Name becomes part of the generated test name, so it must be unique
// within the table and hold only characters the test framework accepts. Act runs on an open data
// set with one record and must raise the error whose full text is Message.
struct ErrorCase {
    const char* Name;
    std::function<void(TClientDataSet&)> Act;
    const char* Message;
};

class DataSetErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DataSetErrors, RaiseTheHostWording) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    // Message is a plain char string with accented letters, so it has to be read as UTF-8 before
    // it is compared with the raised text.
    EXPECT_EQ(DbError([&] { GetParam().Act(*ds); }), QString::fromUtf8(GetParam().Message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetErrors,
    ::testing::Values(ErrorCase{"PostInBrowse", [](TClientDataSet& d) { d.Post(); },
                                "Cds: El conjunto de datos no está en modo de edición o inserción"},
                      ErrorCase{"SetFieldInBrowse",
                                [](TClientDataSet& d) { d.FieldByName("NAME")->SetAsString("x"); },
                                "Cds: El conjunto de datos no está en modo de edición o inserción"},
                      ErrorCase{"UnknownField", [](TClientDataSet& d) { d.FieldByName("NOPE"); },
                                "Cds: No se encontró el campo 'NOPE'"},
                      ErrorCase{"DeleteEmpty",
                                [](TClientDataSet& d) {
                                    // Emptying keeps the data set open, so Delete fails for lack
                                    // of a record and not because the data set is closed, which
                                    // has its own message.
                                    d.EmptyDataSet();
                                    d.Delete();
                                },
                                "Cds: No se puede realizar esta operación con el conjunto de datos vacío"},
                      ErrorCase{"ClosedFirst",
                                [](TClientDataSet& d) {
                                    d.Close();
                                    d.First();
                                },
                                "Cds: No se puede realizar esta operación con el conjunto de datos cerrado"},
                      ErrorCase{"ReadOnlyEdit",
                                [](TClientDataSet& d) {
                                    // Read-only on the whole data set is refused at Edit, before a
                                    // value is touched. The next case sets it on one field
                                    // instead.
                                    d.SetReadOnly(true);
                                    d.Edit();
                                },
                                "Cds: No se puede modificar un conjunto de datos de solo lectura"},
                      ErrorCase{"ReadOnlyField",
                                [](TClientDataSet& d) {
                                    // Edit succeeds here because the data set itself may be
                                    // modified. The assignment is what fails, and the message
                                    // names the field and carries no "Cds: " prefix.
                                    d.FieldByName("ID")->SetReadOnly(true);
                                    d.Edit();
                                    d.FieldByName("ID")->SetAsInteger(3);
                                },
                                "El campo 'ID' no se puede modificar"},
                      ErrorCase{"RequiredByLabel",
                                [](TClientDataSet& d) {
                                    // Append leaves ID null and ID is a required field, so Post
                                    // refuses the record. The message shows the display label
                                    // "Código", not the field name.
                                    d.FieldByName("ID")->SetDisplayLabel("Código");
                                    d.Append();
                                    d.Post();
                                },
                                "El campo 'Código' debe tener un valor"},
                      ErrorCase{"BadInteger",
                                [](TClientDataSet& d) {
                                    // Edit has to come first. Without it the state check would
                                    // answer, as in the SetFieldInBrowse case, and the conversion
                                    // would not be reached.
                                    d.Edit();
                                    d.FieldByName("ID")->SetAsString("abc");
                                },
                                "'abc' no es un valor entero válido para el campo 'ID'"},
                      ErrorCase{"BadFloat",
                                [](TClientDataSet& d) {
                                    // The leading digit does not help: text that is a number only
                                    // in part is refused as a whole.
                                    d.Edit();
                                    d.FieldByName("AMOUNT")->SetAsString("1x");
                                },
                                "'1x' no es un número válido para el campo 'AMOUNT'"},
                      ErrorCase{"WrongAccess", [](TClientDataSet& d) { d.FieldByName("ID")->AsDateTime(); },
                                "No se puede leer o escribir el campo 'ID' como DateTime"},
                      ErrorCase{"OpenWithoutProvider",
                                [](TClientDataSet& d) {
                                    // Open needs a provider or a data packet and this data set has
                                    // neither. Other tests here bring a closed data set back with
                                    // CreateDataSet, which builds it from its field definitions.
                                    d.Close();
                                    d.Open();
                                },
                                "Cds: Falta el proveedor de datos o el paquete de datos"},
                      ErrorCase{"CreateWhileOpen", [](TClientDataSet& d) { d.CreateDataSet(); },
                                "Cds: No se puede realizar esta operación con el conjunto de datos abierto"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.Name); });

TEST(DataSetErrors, BadFilterLeavesTheDataSetUnfiltered) {
    auto ds = MakePeople(kPeople);
    // Storing the broken expression raises nothing while filtering is off. The error comes from
    // SetFiltered(true), which must then leave Filtered false and all four records visible.
    ds->SetFilter("ID = ");
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSetErrors, StringFieldConversionsRaiseConvertErrors) {
    auto ds = MakePeople({{1, "abc", 1.0}});
    // The exception is caught by type because a string field's failed conversion raises
    // EConvertError, and its text does not mention the field, unlike the BadInteger case above.
    try {
        ds->FieldByName("NAME")->AsInteger();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' no es un valor entero válido");
    }
}

// ---- fields ----

TEST(DataSetFields, DefaultFieldsFollowTheDefinitionsAndGoAtClose) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    ASSERT_EQ(ds->FieldCount(), 3);
    EXPECT_TRUE(ds->DefaultFields());
    // Field names are matched without regard to case: "id" finds ID.
    EXPECT_EQ(ds->FieldByName("id")->ClassName(), "TIntegerField");
    EXPECT_EQ(ds->FieldByName("NAME")->ClassName(), "TStringField");
    EXPECT_EQ(ds->FieldByName("NAME")->Size(), 20);
    EXPECT_TRUE(ds->FieldByName("ID")->Required());
    // FieldNo counts from 1 in definition order, so the third column gives 3.
    EXPECT_EQ(ds->FieldByName("AMOUNT")->FieldNo(), 3);
    // Default fields exist only while the data set is open. A pointer taken from FieldByName on
    // such a data set must not be used after Close.
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 0);
}

TEST(DataSetFields, PersistentFieldsStayAndOnlyTheyAreSeen) {
    TComponent form;
    auto* ds = new TClientDataSet(&form);
    ds->SetName("Cds");
    auto* name = new TStringField(&form);
    name->SetFieldName("NAME");
    name->SetDisplayLabel("Nombre");
    // Attaching the field before CreateDataSet makes it persistent and stops default fields from
    // being built. ID is therefore a real column of the data, but no field gives access to it.
    name->SetDataSet(ds);
    ds->FieldDefs().Add("ID", TFieldType::ftInteger);
    ds->FieldDefs().Add("NAME", TFieldType::ftString, 20);
    ds->CreateDataSet();
    EXPECT_FALSE(ds->DefaultFields());
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_EQ(ds->FindField("ID"), nullptr);
    ds->Append();
    name->SetAsString("Ana");
    ds->Post();
    ds->Close();
    // Unlike default fields, the persistent one is still the same object after Close, so holding
    // on to its pointer is fine while its owner lives.
    EXPECT_EQ(ds->FieldByName("NAME"), name);
    EXPECT_EQ(name->DisplayName(), "Nombre");
    EXPECT_EQ(form.GetPropValue("Name"), QVariant(QString()));
    EXPECT_EQ(name->GetPropValue("DisplayLabel").toString(), "Nombre");
}

TEST(DataSetFields, PersistentFieldWithoutColumnOrOfAnotherTypeFailsTheOpen) {
    // The loop value picks the scenario, not the column type, which is String in both rounds. With
    // ftString the integer field points at the existing NAME column and fails on type; with
    // ftInteger it points at MISSING and fails because there is no such column.
    for (TFieldType declared : {TFieldType::ftString, TFieldType::ftInteger}) {
        TClientDataSet ds;
        ds.SetName("Cds");
        auto* f = new TIntegerField(&ds);
        f->SetFieldName(declared == TFieldType::ftString ? "NAME" : "MISSING");
        f->SetDataSet(&ds);
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 10);
        const QString error = DbError([&] { ds.CreateDataSet(); });
        EXPECT_EQ(error, declared == TFieldType::ftString
                             ? "Cds: El tipo del campo 'NAME' no corresponde: se esperaba Integer y es String"
                             : "Cds: No se encontró el campo 'MISSING'");
        // A failed open must not leave the data set half open.
        EXPECT_FALSE(ds.Active());
    }
}

TEST(DataSetFields, BlobClassNameAndTexts) {
    TClientDataSet ds;
    ds.FieldDefs().Add("DATA", TFieldType::ftBlob);
    ds.FieldDefs().Add("NOTE", TFieldType::ftMemo);
    ds.FieldDefs().Add("FLAG", TFieldType::ftBoolean);
    ds.FieldDefs().Add("CODE", TFieldType::ftFixedChar, 3);
    ds.CreateDataSet();
    // Compared in upper case, so the letter case of this class name is not fixed by the test.
    EXPECT_EQ(ds.FieldByName("DATA")->ClassName().toUpper(), "TBLOBFIELD");
    EXPECT_EQ(ds.FieldByName("NOTE")->ClassName(), "TMemoField");
    EXPECT_TRUE(ds.FieldByName("NOTE")->IsBlob());
    EXPECT_EQ(ds.FieldByName("CODE")->DataType(), TFieldType::ftFixedChar);
    EXPECT_TRUE(ds.FieldByName("CODE")->GetPropValue("FixedChar").toBool());
    ds.Append();
    // The display text tells an empty blob from a filled one by case alone: "(blob)" while null,
    // "(BLOB)" once it holds data.
    EXPECT_EQ(ds.FieldByName("DATA")->DisplayText(), "(blob)");
    ds.FieldByName("DATA")->SetAsBytes(QByteArray("\x01\x02", 2));
    ds.FieldByName("NOTE")->SetAsString("línea");
    // A boolean field takes the short text "t" as true, but gives back the full word "True".
    ds.FieldByName("FLAG")->SetAsString("t");
    ds.FieldByName("CODE")->SetAsString("ABCDE");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("DATA")->DisplayText(), "(BLOB)");
    EXPECT_EQ(ds.FieldByName("DATA")->AsBytes().size(), 2);
    EXPECT_EQ(ds.FieldByName("NOTE")->AsString(), "línea");
    EXPECT_TRUE(ds.FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(ds.FieldByName("FLAG")->AsString(), "True");
    EXPECT_EQ(ds.FieldByName("CODE")->AsString(), "ABC"); // cut at the size
}

// One conversion: Input is the text typed, Stored the value the field must then hold, and Text the
// edit text it must give back.
struct TextCase {
    TFieldType Type;
    const char* Input;
    QVariant Stored;
    const char* Text;
};

TEST(DataSetFields, TextInAndOutByType) {
    // Decimals use a comma and dates put the day first, in both directions. Leading blanks are
    // dropped, so " 42" comes back as "42". Empty text is stored as null for strings as well as
    // integers, not as an empty string or zero.
    const QList<TextCase> cases = {
        {TFieldType::ftInteger, " 42", 42, "42"},
        {TFieldType::ftSmallint, "-7", -7, "-7"},
        {TFieldType::ftLargeint, "9000000000", qlonglong(9000000000LL), "9000000000"},
        {TFieldType::ftFloat, "1,5", 1.5, "1,5"},
        {TFieldType::ftDate, "31/01/2024", QDateTime(QDate(2024, 1, 31), QTime(0, 0)), "31/01/2024"},
        {TFieldType::ftDateTime, "31/01/2024 13:05:09", QDateTime(QDate(2024, 1, 31), QTime(13, 5, 9)),
         "31/01/2024 13:05:09"},
        {TFieldType::ftString, "", Null(), ""},
        {TFieldType::ftInteger, "", Null(), ""},
    };
    for (const TextCase& c : cases) {
        TClientDataSet ds;
        // Only the string case needs a size; the other types are defined with 0.
        ds.FieldDefs().Add("F", c.Type, c.Type == TFieldType::ftString ? 10 : 0);
        ds.CreateDataSet();
        ds.Append();
        TField* f = ds.FieldByName("F");
        f->SetText(QString::fromUtf8(c.Input));
        EXPECT_EQ(f->Value(), c.Stored) << c.Input;
        EXPECT_EQ(f->Text(), QString::fromUtf8(c.Text)) << c.Input;
    }
}

TEST(DataSetFields, SmallintRangeAndDisplayFormat) {
    TClientDataSet ds;
    ds.FieldDefs().Add("N", TFieldType::ftSmallint);
    ds.FieldDefs().Add("M", TFieldType::ftFloat);
    ds.CreateDataSet();
    ds.Append();
    // 40000 fits an ordinary int, so the refusal has to come from the field's own range check,
    // whose limit is 32767.
    EXPECT_EQ(DbError([&] { ds.FieldByName("N")->SetAsInteger(40000); }),
              "40000 no es un valor válido para el campo 'N'. El rango permitido es de -32768 a 32767");
    auto* m = static_cast<TFloatField*>(ds.FieldByName("M"));
    // The format affects DisplayText alone. 1234.5 is shown as "1.234,50" with grouping and two
    // decimals, while Text, meant for editing, stays "1234,5" so it can be typed back in.
    m->SetDisplayFormat("#,##0.00");
    m->SetAsFloat(1234.5);
    EXPECT_EQ(m->DisplayText(), "1.234,50");
    EXPECT_EQ(m->Text(), "1234,5");
    // Once set, OnGetText decides both texts, even over the display format. Its flag says which of
    // the two is being asked for.
    m->OnGetText = [](TField*, QString& text, bool display) { text = display ? "shown" : "edited"; };
    EXPECT_EQ(m->DisplayText(), "shown");
    EXPECT_EQ(m->Text(), "edited");
}

TEST(DataSetFields, OnValidateSeesTheNewValueAndCanRefuseIt) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    TField* name = ds->FieldByName("NAME");
    QString seen;
    int changes = 0;
    // While this handler runs, the field already reads as the new value. Throwing from it rejects
    // the assignment and puts the previous value back.
    name->OnValidate = [&](TField* f) {
        seen = f->AsString();
        if (seen == "Malo") throw EDatabaseError("no");
    };
    name->OnChange = [&](TField*) { ++changes; };
    ds->Edit();
    name->SetAsString("Bueno");
    EXPECT_EQ(seen, "Bueno");
    // The refused value gives way to "Bueno", the last accepted one, and not to the original
    // "Ana". OnChange counts accepted changes only, so it stays at 1, while OldValue still shows
    // the value from before Edit.
    EXPECT_THROW(name->SetAsString("Malo"), EDatabaseError);
    EXPECT_EQ(name->AsString(), "Bueno");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(name->OldValue().toString(), "Ana");
}

// ---- calculated and lookup fields ----

TEST(DataSetCalcFields, ComputedForEveryRecordAndEveryChange) {
    TComponent form;
    auto* cities = new TClientDataSet(&form);
    cities->FieldDefs().Add("COD", TFieldType::ftInteger);
    cities->FieldDefs().Add("CITY", TFieldType::ftString, 20);
    cities->CreateDataSet();
    cities->AppendRecord({1, "Bogotá"});
    cities->AppendRecord({2, "Cali"});

    auto* ds = new TClientDataSet(&form);
    ds->SetName("Cds");
    ds->FieldDefs().Add("ID", TFieldType::ftInteger);
    ds->FieldDefs().Add("COD", TFieldType::ftInteger);
    // Creating any persistent field turns default fields off, so the stored columns need fields of
    // their own for the handler and the lookup to read.
    for (const char* n : {"ID", "COD"}) {
        auto* f = new TIntegerField(&form);
        f->SetFieldName(n);
        f->SetDataSet(ds);
    }
    auto* twice = new TIntegerField(&form);
    twice->SetFieldName("DtfTwice");
    // DtfTwice has no column in the definitions. Its kind is set before opening because a plain
    // data field without a column makes the open fail.
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(ds);
    auto* city = new TStringField(&form);
    city->SetFieldName("DtfCity");
    city->SetFieldKind(fkLookup);
    // The lookup takes COD from the current record, finds the record of cities with the same COD
    // and returns its CITY. COD 2 gives "Cali"; COD 9 has no match and gives null.
    city->SetLookupDataSet(cities);
    city->SetKeyFields("COD");
    city->SetLookupKeyFields("COD");
    city->SetLookupResultField("CITY");
    city->SetDataSet(ds);
    int calls = 0;
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calls;
        // In this state calculated fields can be written even though the data set is not being
        // edited. The null check covers records that have no ID yet, where there is nothing to
        // double.
        EXPECT_EQ(d->State(), dsCalcFields);
        if (!d->FieldByName("ID")->IsNull())
            d->FieldByName("DtfTwice")->SetAsInteger(d->FieldByName("ID")->AsInteger() * 2);
    };
    ds->CreateDataSet();
    ds->AppendRecord({1, 2});
    ds->AppendRecord({5, 9});
    ds->First();
    EXPECT_EQ(twice->AsInteger(), 2);
    EXPECT_EQ(city->AsString(), "Cali");
    ds->Next();
    EXPECT_EQ(twice->AsInteger(), 10);
    EXPECT_TRUE(city->IsNull()); // no city 9
    // Stored columns count from 1, so 0 marks a field with no column behind it.
    EXPECT_EQ(twice->FieldNo(), 0);
    EXPECT_FALSE(twice->CanModify());

    // Calculated and lookup fields follow each assignment during the edit, before Post: ID 7 gives
    // 14 at once, and COD 1 turns the city into "Bogotá".
    const int before = calls;
    ds->Edit();
    ds->FieldByName("ID")->SetAsInteger(7);
    EXPECT_GT(calls, before);
    EXPECT_EQ(twice->AsInteger(), 14);
    ds->FieldByName("COD")->SetAsInteger(1);
    EXPECT_EQ(city->AsString(), "Bogotá");
    ds->Post();
    // A search by a stored key can return a calculated field, so the value is computed for the
    // record found.
    EXPECT_EQ(ds->Lookup("ID", 7, "DtfTwice").toInt(), 14);
    // A reader of stored fields alone has nothing computed for it.
    const int stored = calls;
    // The last argument, false, skips the calculation, so the handler's call count must stay
    // exactly as it was.
    QList<int> ids;
    for (int i = 0; i < ds->RecordCount(); ++i)
        ds->ReadRecord(i, [&] { ids << ds->FieldByName("ID")->AsInteger(); }, false);
    EXPECT_EQ(ids, (QList<int>{1, 7}));
    EXPECT_EQ(calls, stored);
    // Other records read without moving, their calculated fields computed.
    QList<int> painted;
    for (int i = 0; i < ds->RecordCount(); ++i)
        ds->ReadRecord(i, [&] { painted << twice->AsInteger(); });
    EXPECT_EQ(painted, (QList<int>{2, 14}));
    EXPECT_GT(calls, stored);
    // Reading every record through ReadRecord must leave the cursor where it was, on record 2.
    EXPECT_EQ(ds->RecNo(), 2);
    // Outside OnCalcFields a calculated field is guarded by the same state check as a data field.
    EXPECT_EQ(DbError([&] { twice->SetAsInteger(1); }), "Cds: El conjunto de datos no está en modo de edición o inserción");
}

TEST(DataSetCalcFields, SelfLookupInsideOnCalcFieldsKeepsWritingTheEditedRecord) {
    TComponent form;
    auto* ds = new TClientDataSet(&form);
    ds->FieldDefs().Add("ID", TFieldType::ftInteger);
    auto* id = new TIntegerField(&form);
    id->SetFieldName("ID");
    id->SetDataSet(ds);
    TField* calc[2];
    const char* names[2] = {"DtfTwice", "DtfNextTwice"};
    for (int i = 0; i < 2; ++i) {
        calc[i] = new TIntegerField(&form);
        calc[i]->SetFieldName(names[i]);
        calc[i]->SetFieldKind(fkCalculated);
        calc[i]->SetDataSet(ds);
    }
    // The Lookup visits other records, whose own DtfTwice needs this same handler, so calls nest.
    // When the inner call returns, the second assignment must still reach the outer record. With
    // ID edited to 4, the fields become 8 and, from record 5, 10. Nesting ends where no record has
    // the next ID.
    ds->OnCalcFields = [&](TDataSet* d) {
        if (id->IsNull()) return;
        calc[0]->SetAsInteger(id->AsInteger() * 2);
        calc[1]->SetAsVariant(d->Lookup("ID", id->AsInteger() + 1, "DtfTwice"));
    };
    ds->CreateDataSet();
    ds->AppendRecord({1});
    ds->AppendRecord({2});
    ds->AppendRecord({5});
    ds->First();
    // Record 1 looks up ID 2 and gets its doubled value, 4.
    EXPECT_EQ(calc[1]->AsInteger(), 4);
    ds->Edit();
    id->SetAsInteger(4);
    EXPECT_EQ(calc[0]->AsInteger(), 8);
    EXPECT_EQ(calc[1]->AsInteger(), 10);
    // Cancel brings ID 1 back and the calculated field is computed again from it: 2, not 8.
    ds->Cancel();
    EXPECT_EQ(calc[0]->AsInteger(), 2);
}

TEST(DataSetCalcFields, LookupCacheKeepsResultsUntilRefreshed) {
    TComponent form;
    auto* cities = new TClientDataSet(&form);
    cities->FieldDefs().Add("COD", TFieldType::ftInteger);
    cities->FieldDefs().Add("CITY", TFieldType::ftString, 20);
    cities->CreateDataSet();
    cities->AppendRecord({1, "Bogotá"});
    auto* ds = new TClientDataSet(&form);
    ds->FieldDefs().Add("COD", TFieldType::ftInteger);
    auto* cod = new TIntegerField(&form);
    cod->SetFieldName("COD");
    cod->SetDataSet(ds);
    auto* city = new TStringField(&form);
    city->SetFieldName("DtfCity");
    city->SetFieldKind(fkLookup);
    city->SetLookupDataSet(cities);
    city->SetKeyFields("COD");
    city->SetLookupKeyFields("COD");
    city->SetLookupResultField("CITY");
    // Set through the property name, as text-based loading would do, and asserted because the rest
    // of the test means nothing without the cache.
    ASSERT_TRUE(city->SetPropValue("LookupCache", true));
    city->SetDataSet(ds);
    ds->CreateDataSet();
    ds->AppendRecord({1});
    EXPECT_EQ(city->AsString(), "Bogotá");
    cities->Edit();
    cities->FieldByName("CITY")->SetAsString("Medellín");
    cities->Post();
    // Moving recalculates the record, yet the old city name is expected, which shows that the
    // answer comes from the cache and not from cities. After RefreshLookupList the same move gives
    // the new name.
    ds->First();
    EXPECT_EQ(city->AsString(), "Bogotá"); // from the cache
    city->RefreshLookupList();
    ds->First();
    EXPECT_EQ(city->AsString(), "Medellín");
}

TEST(DataSetCalcFields, OnCalcFieldsMayNotWriteDataFields) {
    auto ds = MakePeople({});
    auto* calc = new TStringField(ds.get());
    calc->SetFieldName("X");
    calc->SetFieldKind(fkCalculated);
    // The data set arrives open with default fields. It is closed and its definitions are replaced
    // before the persistent fields are attached, so the next CreateDataSet builds it around them.
    ds->Close();
    ds->FieldDefs().Clear();
    ds->FieldDefs().Add("ID", TFieldType::ftInteger);
    auto* id = new TIntegerField(ds.get());
    id->SetFieldName("ID");
    id->SetDataSet(ds.get());
    calc->SetDataSet(ds.get());
    ds->OnCalcFields = [](TDataSet* d) { d->FieldByName("ID")->SetAsInteger(1); };
    ds->CreateDataSet();
    ds->Append();
    // The data set is in insert state, so the assignment to ID alone would be allowed. It triggers
    // OnCalcFields, whose own write to ID is refused, and that error comes out of this call.
    EXPECT_EQ(DbError([&] { id->SetAsInteger(5); }), "Cds: El conjunto de datos no está en modo de edición o inserción");
}

// ---- filters ----

TEST(DataSetFilter, ExpressionAndEventTogether) {
    auto ds = MakePeople(kPeople);
    // The closing asterisk makes this a prefix match. Ignoring case, it accepts "Ana" and "ana
    // maria".
    ds->SetFilter("NAME = 'ana*'");
    ds->SetFilterOptions(foCaseInsensitive);
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 2);
    // A record must pass both tests. The expression accepts IDs 1 and 3, the event 2 to 4, so only
    // 3 remains. Filtering is switched off and on to apply the new handler.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() > 1; };
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    // Changing the options refilters at once. The asterisk now counts as an ordinary character,
    // and no name is literally "ana*".
    ds->SetFilterOptions(foNoPartialCompare);
    EXPECT_EQ(ds->RecordCount(), 0);
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSetFilter, PostedRecordOutsideTheFilterLeavesTheView) {
    auto ds = MakePeople(kPeople);
    // Records 1 and 2 pass; the null amount of record 3 does not count as greater than 6.
    ds->SetFilter("AMOUNT > 6");
    ds->SetFiltered(true);
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->Edit();
    ds->FieldByName("AMOUNT")->SetAsFloat(1);
    // Ana's amount is now 1, so Post removes her from the view and the cursor lands on the next
    // visible record, ID 2. She is still in the data: with the filter off there are five records,
    // counting the one appended below.
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
    ds->AppendRecord({8, "Otro", 100.0});
    EXPECT_EQ(ds->RecordCount(), 2);
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 5);
}

// ---- searching ----

struct LocateCase {
    const char* Keys;
    QVariant Values;
    TLocateOptions Options;
    int FoundId; // 0: not found
};

TEST(DataSetLocate, MatchesByTypeCaseAndPrefix) {
    auto ds = MakePeople(kPeople);
    // Keys are compared by field type, so text "4" finds ID 4, and a single key may come as a
    // one-item list. Without options a name must match whole and in case: "ana" finds nothing.
    // Ignoring case it finds record 1, and a prefix needs loPartialKey. Several keys must all
    // match, and null finds the null amount.
    const QList<LocateCase> cases = {
        {"ID", 3, {}, 3},
        {"ID", "4", {}, 4},
        {"id", QVariantList{2}, {}, 2},
        {"NAME", "ana", {}, 0},
        {"NAME", "ana", loCaseInsensitive, 1},
        {"NAME", "ANA M", TLocateOptions(loCaseInsensitive | loPartialKey), 3},
        {"NAME", "Pe", loPartialKey, 4},
        {"NAME;AMOUNT", QVariantList{"Luis", 20}, {}, 2},
        {"NAME;AMOUNT", QVariantList{"Luis", 21}, {}, 0},
        {"AMOUNT", Null(), {}, 3},
        {"AMOUNT", 5.0, {}, 4},
    };
    for (const LocateCase& c : cases) {
        // Each search starts from record 1, so a failed one can be checked for leaving the cursor
        // there.
        ds->First();
        const bool found = ds->Locate(c.Keys, c.Values, c.Options);
        EXPECT_EQ(found, c.FoundId != 0) << c.Keys << " " << c.Values.toString().toStdString();
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), c.FoundId ? c.FoundId : 1) << c.Keys;
    }
    // An unknown key field is an error, not a search that finds nothing.
    EXPECT_EQ(DbError([&] { ds->Locate("NOPE", 1); }), "Cds: No se encontró el campo 'NOPE'");
}

TEST(DataSetLocate, LookupReturnsOneOrSeveralValuesWithoutMoving) {
    auto ds = MakePeople(kPeople);
    ds->SetRecNo(2);
    EXPECT_EQ(ds->Lookup("ID", 4, "NAME").toString(), "Pedro");
    // One result field gives a plain value; several, separated by semicolons, give a list in the
    // order asked for. When no record matches, the result is null.
    EXPECT_EQ(ds->Lookup("ID", 4, "NAME;AMOUNT"), QVariant(QVariantList{"Pedro", 5.0}));
    EXPECT_TRUE(VarIsNull(ds->Lookup("ID", 99, "NAME")));
    EXPECT_EQ(ds->RecNo(), 2);
}

TEST(DataSetLocate, LocatePostsAPendingEditFirst) {
    auto ds = MakePeople(kPeople);
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Cambiado");
    // The move to another record posts the open edit instead of dropping it, so the changed name
    // is found afterwards in record 1.
    EXPECT_TRUE(ds->Locate("ID", 4));
    EXPECT_EQ(ds->Lookup("ID", 1, "NAME").toString(), "Cambiado");
}

// ---- bookmarks ----

TEST(DataSetBookmarks, SurviveChangesToOtherRecords) {
    auto ds = MakePeople(kPeople);
    ds->SetRecNo(3);
    const TBookmark third = ds->GetBookmark();
    ds->First();
    const TBookmark first = ds->GetBookmark();
    // The new record goes in before record 1 and the last one is then deleted. Bookmarks follow
    // the record, not its position: the third bookmark still leads to ID 3, which is now number 4.
    ds->InsertRecord({0, "Cero"});
    ds->Last();
    ds->Delete();
    ds->GotoBookmark(third);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    // Comparison follows the order of the records: -1 when the first argument comes earlier, 1
    // when later, 0 for the same record.
    EXPECT_EQ(ds->CompareBookmarks(first, third), -1);
    EXPECT_EQ(ds->CompareBookmarks(third, first), 1);
    EXPECT_EQ(ds->CompareBookmarks(third, ds->GetBookmark()), 0);
    // Deleting the record ends its own bookmark: the check returns false and going to it raises an
    // error. The bookmark of another record stays usable.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(third));
    EXPECT_EQ(DbError([&] { ds->GotoBookmark(third); }), "Cds: No se encontró el registro");
    EXPECT_TRUE(ds->BookmarkValid(first));
}

TEST(DataSetBookmarks, FilteredOutRecordIsNotValid) {
    auto ds = MakePeople(kPeople);
    ds->SetRecNo(2);
    const TBookmark b = ds->GetBookmark();
    ds->SetFilter("ID <> 2");
    ds->SetFiltered(true);
    // Validity depends on what the filter lets through, not just on the record existing. The same
    // bookmark works again once filtering is off.
    EXPECT_FALSE(ds->BookmarkValid(b));
    ds->SetFiltered(false);
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
}

// ---- controls and indexes ----

struct CountingLink : TDataLink {
    int Changed = 0, Scrolled = 0, Activated = 0;
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled(int) override { ++Scrolled; }
    void ActiveChanged() override { ++Activated; }
};

TEST(DataSetControls, SilencedDataSetMovesWithoutHandlersOrControlsUntilItsScopeEnds) {
    // Run both ways: with true the OnCalcFields handler is also taken away for the scope, with
    // false it stays in place.
    for (const bool calcFields : {false, true}) {
        auto ds = MakePeople(kPeople);
        TDataSource source;
        source.SetDataSet(ds.get());
        CountingLink link;
        link.SetDataSource(&source);
        int scrolls = 0;
        ds->BeforeScroll = [&](TDataSet*) { ++scrolls; };
        ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
        ds->OnCalcFields = [](TDataSet*) {};
        try {
            // The guard needs a name so that it lives to the end of the try block. Its destructor
            // gives back the handlers and enables the controls.
            const TDataSet::TSilenced quiet(ds.get(), calcFields);
            EXPECT_TRUE(ds->ControlsDisabled());
            EXPECT_EQ(bool(ds->OnCalcFields), !calcFields);
            for (ds->First(); !ds->Eof(); ds->Next()) {
            }
            // Leaving by exception shows that everything is restored during unwinding too, not
            // just on a normal exit.
            throw Exception(QStringLiteral("falla"));
        } catch (const Exception&) {
        }
        EXPECT_EQ(scrolls, 0) << calcFields;
        EXPECT_TRUE(ds->OnCalcFields) << calcFields;
        EXPECT_FALSE(ds->ControlsDisabled()) << calcFields;
        // The whole walk reaches the control as one change, sent when the scope ends.
        EXPECT_EQ(link.Changed, 1) << calcFields;
        ds->First();
        // One move calls BeforeScroll and AfterScroll once each, so both handlers are back.
        EXPECT_EQ(scrolls, 2) << calcFields;
    }
}

TEST(DataSetControls, DisabledControlsHearOneChangeAtTheEnd) {
    auto ds = MakePeople(kPeople);
    TDataSource source;
    source.SetDataSet(ds.get());
    CountingLink link;
    link.SetDataSource(&source);
    ds->DisableControls();
    // Disabling nests. Two calls need two EnableControls, and the first of them releases nothing
    // and sends nothing.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {
    }
    ds->EnableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    EXPECT_EQ(link.Changed + link.Scrolled, 0);
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.Changed, 1);
    EXPECT_EQ(link.Scrolled, 0);
    // Connecting the link may already have counted activations, so the check below compares with
    // this starting value.
    const int activations = link.Activated;
    ds->DisableControls();
    ds->Close();
    EXPECT_EQ(link.Activated, activations + 1); // closing is told even while disabled
    EXPECT_FALSE(link.Active());
    ds->EnableControls();
}

TEST(DataSetIndexes, UniqueIndexRefusesARepeatedKey) {
    auto ds = MakePeople({});
    ds->Close();
    // The index is defined while the data set is closed, so that CreateDataSet builds it along
    // with the columns.
    ds->IndexDefs().Add("PK", "ID", ixPrimary);
    ds->CreateDataSet();
    ds->AppendRecord({1, "Ana"});
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(1);
    EXPECT_EQ(DbError([&] { ds->Post(); }), "Cds: Violación de llave");
    // A refused Post keeps the insert open with its values, so the key can be corrected to 2 and
    // posted again. The failed attempt adds no record, hence two at the end.
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName("ID")->SetAsInteger(2);
    ds->Post();
    ds->First();
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Ana B"); // its own key does not count
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
}

} // namespace
