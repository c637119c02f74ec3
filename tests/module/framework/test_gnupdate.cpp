// The group update dialog: the columns it lists, the assignments and UPDATE statements it builds
// from what the user types (each statement also run on a real SQLite database), the search box,
// the value-only editing and the refusal of an empty selection.

#include "appserver/SqlBackend.h"
#include "module/framework/UGnUpdate.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TDateField.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TLargeintField.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/LayoutLook.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/UITestFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Feeds the group update dialog with typed values and checks both the text it builds and its
// effect on a real table. The fixture creates three contracts, gives a client dataset the same
// fields and has the dialog list them in lista. Statement sets the master query, queues the typing
// and asks for the UPDATE; Run executes it with the audit parameters, and Column reads the table
// back. The answer must be queued before the call that opens the dialog, because that call blocks
// until the dialog closes. The last test checks the column list alone, without a database.
QString ScreensDir() {
    const QString dir =
        qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

// Each generated UPDATE carries these three assignments after the user's own. They stay parameters
// even when the typed values are written as literals, and Run supplies them.
const QString kAudit =
    QStringLiteral("ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA");

/// Contracts of two companies in a real SQLite database, and the dataset a master form would
/// hold on them (field types as the database declares them).
class GnUpdateTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        db = OpenSqlBackend(QStringLiteral("sqlite:") + FDir.filePath(QStringLiteral("contratos.db")));
        // The row counts below rest on these rows: company 1 has contracts 10 and 11, company 2
        // has 20. Contracts 10 and 20 share the lower-case 'planta baja' and an active employee,
        // while 11 differs in both.
        db->ExecuteScript(QStringLiteral(
            "CREATE TABLE NM_CONTR (COD_EMPR SMALLINT NOT NULL, COD_EMPL INTEGER NOT NULL, RMT_NIVE SMALLINT,"
            " NOM_CARG CHAR(40), SAL_BASI FLOAT, FEC_INGR TIMESTAMP, OBS_CONT VARCHAR(60), ACT_USUA CHAR(8),"
            " ACT_HORA TIMESTAMP, ACT_ESTA CHAR(1), IND_FIRM BOOLEAN, PRIMARY KEY (COD_EMPR, COD_EMPL));"
            "CREATE TABLE NM_EMPLE (COD_EMPR SMALLINT NOT NULL, COD_EMPL INTEGER NOT NULL, IND_ACTI CHAR(1),"
            " PRIMARY KEY (COD_EMPR, COD_EMPL));"
            "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, RMT_NIVE, NOM_CARG, OBS_CONT) VALUES"
            " (1, 10, 1, 'Analista', 'planta baja'), (1, 11, 1, 'Auxiliar', 'PLANTA BAJA'),"
            " (2, 20, 1, 'Analista', 'planta baja');"
            "INSERT INTO NM_EMPLE VALUES (1, 10, 'S'), (1, 11, 'N'), (2, 20, 'S')"));
        // The field definitions are taken from a query result, so their types are those the
        // database reports. No rows are copied into the dataset.
        const SqlResult shape = db->Execute(QStringLiteral("SELECT * FROM NM_CONTR"));
        for (const TFieldDesc& d : shape.Fields)
            cds.FieldDefs().Add(d.Name, d.DataType, d.Size);
        cds.CreateDataSet();
        dialog = CreateForm<TFrmGnUpdate>(nullptr);
        // The list is built from the dataset's fields, so this has to follow CreateDataSet.
        dialog->PLsGn_GenerarEstructura(&cds, lista, false);
    }
    void TearDown() override {
        // The list is released through the dialog, hence before the dialog is freed.
        dialog->PLsGn_LiberarEstructura(lista);
        dialog->Free();
        UITest::TearDown();
    }

    /// The next modal show of the dialog types `typed` (field name -> value) and clicks "Si".
    void TypeAndConfirm(const QMap<QString, QString>& typed) {
        // The map is captured by value, because the callback runs only after this function has
        // returned.
        driver.AnswerModal(
            [typed](TCustomForm& f) {
                auto& dlg = static_cast<TFrmGnUpdate&>(f);
                // Row 0 holds the titles. Column 1 is the field name and column 3 the value; a
                // name that is not in the grid is skipped without an error.
                for (int row = 1; row < dlg.StrngGrdUpdate->RowCount(); ++row) {
                    const QString name = dlg.StrngGrdUpdate->Cells(1, row);
                    if (typed.contains(name)) dlg.StrngGrdUpdate->SetCells(3, row, typed.value(name));
                }
                dlg.SpeedButton1->Click();
                return mrNone;
            },
            "TFrmGnUpdate");
    }

    // Returns false, with sql untouched, when no statement can be built. Without a values list the
    // typed values become literals in the text; with one they become parameters and are added to
    // the list.
    bool Statement(const QString& commandText, const QMap<QString, QString>& typed, QString& sql,
                   QList<TParamValue>* values = nullptr) {
        cds.SetCommandText(commandText);
        TypeAndConfirm(typed);
        return dialog->FboGn_EstructurarUpdate(lista, QString(), false, QStringLiteral("ADMIN"), sql, &cds,
                                               values);
    }

    /// Runs the statement as the master form would, with the audit parameters.
    qint64 Run(const QString& sql, QList<TParamValue> values = {}) {
        values << TParamValue{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, QStringLiteral("ADMIN")}
               << TParamValue{QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime,
                              QDateTime::currentDateTime()}
               << TParamValue{QStringLiteral("PST_ACT_ESTA"), TFieldType::ftString, QStringLiteral("M")};
        // The affected row count shows whether the WHERE part reached the right contracts, which
        // the text alone cannot prove.
        return db->Execute(sql, values).RowsAffected;
    }

    // Values come in key order, so positions 0, 1 and 2 are contracts 10, 11 and 20. Text is
    // trimmed so that padding of CHAR columns does not matter, and nulls stay null.
    QVariantList Column(const QString& column) {
        QVariantList values;
        // Rows is a data member of the temporary result, so the loop's reference keeps that result
        // alive until the loop ends.
        for (const QVariantList& row :
             db->Execute(QStringLiteral("SELECT %1 FROM NM_CONTR ORDER BY COD_EMPR, COD_EMPL").arg(column))
                 .Rows)
            values << (row.at(0).typeId() == QMetaType::QString ? QVariant(row.at(0).toString().trimmed())
                                                                : row.at(0));
        return values;
    }

    QTemporaryDir FDir;
    std::unique_ptr<SqlBackend> db;
    TClientDataSet cds;
    TListaCampos lista;
    TFrmGnUpdate* dialog = nullptr;
};

TEST_F(GnUpdateTest, TheCompanyKeyAliasAndOrderAreLeftOut) {
    QString sql;
    // With a single table the alias is not needed: C.COD_EMPR turns into COD_EMPR, and the ORDER
    // BY, which has no place in an UPDATE, is dropped.
    ASSERT_TRUE(Statement(QStringLiteral("SELECT * FROM NM_CONTR C WHERE C.COD_EMPR = 1 ORDER BY C.COD_EMPL"),
                          {{QStringLiteral("RMT_NIVE"), QStringLiteral("5")}}, sql));
    EXPECT_EQ(sql, QStringLiteral("Update NM_CONTR set RMT_NIVE = 5, ") + kAudit +
                       QStringLiteral(" WHERE COD_EMPR = 1"));
    EXPECT_EQ(Run(sql), 2);
    // Only the two contracts of company 1 change; the third keeps its 1.
    EXPECT_EQ(Column(QStringLiteral("RMT_NIVE")), (QVariantList{5, 5, 1}));
    // The audit columns are written in the same rows, and the contract of company 2 keeps its
    // null.
    EXPECT_EQ(Column(QStringLiteral("ACT_ESTA")), (QVariantList{"M", "M", Null()}));
}

TEST_F(GnUpdateTest, StatementsRunOnTheDatabase) {
    struct Case {
        const char* name;
        QString commandText;
        QMap<QString, QString> typed;
        QString sql;
        qint64 rows;
        QString column;
        QVariantList after;
    };
    // Without a WHERE the text ends in the blank after the audit part and all three rows change.
    // With a sub-select the table keeps its alias, because the inner query refers to C.COD_EMPR;
    // line breaks and runs of blanks become one blank. In the last case the table name is written
    // in capitals, but 'planta baja' keeps its case and so misses contract 11. There 1234,5
    // becomes 1234.5, and the doubled apostrophes keep the DROP TABLE text inside the stored
    // value.
    const Case cases[] = {
        {"no WHERE: every row",
         QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_NIVE\r\nFROM NM_CONTR"),
         {{QStringLiteral("RMT_NIVE"), QStringLiteral(" 7 ")}},
         QStringLiteral("Update NM_CONTR set RMT_NIVE = 7, ") + kAudit + QStringLiteral(" "),
         3,
         QStringLiteral("RMT_NIVE"),
         {7, 7, 7}},
        {"a sub-select keeps its alias prefixes",
         QStringLiteral(
             "SELECT * FROM NM_CONTR C\r\nWHERE C.COD_EMPL IN (SELECT E.COD_EMPL FROM NM_EMPLE E\r\n"
             "  WHERE E.COD_EMPR = C.COD_EMPR AND E.IND_ACTI = 'S')\r\nORDER BY C.COD_EMPL"),
         {{QStringLiteral("NOM_CARG"), QStringLiteral("Jefe")}},
         QStringLiteral("Update NM_CONTR AS C set NOM_CARG = 'Jefe', ") + kAudit +
             QStringLiteral(" WHERE C.COD_EMPL IN (SELECT E.COD_EMPL FROM NM_EMPLE E WHERE E.COD_EMPR = "
                            "C.COD_EMPR AND E.IND_ACTI = 'S')"),
         2,
         QStringLiteral("NOM_CARG"),
         {"Jefe", "Auxiliar", "Jefe"}},
        {"quotes doubled, numbers as SQL writes them, literals keep their case",
         QStringLiteral("select * from nm_contr c where c.obs_cont = 'planta baja'"),
         {{QStringLiteral("NOM_CARG"), QStringLiteral("O'Brien'; DROP TABLE NM_CONTR; --")},
          {QStringLiteral("SAL_BASI"), QStringLiteral("1234,5")},
          {QStringLiteral("OBS_CONT"), QStringLiteral("planta alta")}},
         QStringLiteral("Update NM_CONTR set NOM_CARG = 'O''Brien''; DROP TABLE NM_CONTR; --', SAL_BASI = "
                        "1234.5, OBS_CONT = 'planta alta', ") +
             kAudit + QStringLiteral(" where obs_cont = 'planta baja'"),
         2,
         QStringLiteral("NOM_CARG"),
         {"O'Brien'; DROP TABLE NM_CONTR; --", "Auxiliar", "O'Brien'; DROP TABLE NM_CONTR; --"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the two columns whose results are compared. OBS_CONT is not restored, and the
        // last case changes it, so a case added after that one would find other texts.
        db->Execute(QStringLiteral("UPDATE NM_CONTR SET RMT_NIVE = 1, NOM_CARG = CASE COD_EMPL WHEN 11 THEN "
                                   "'Auxiliar' ELSE 'Analista' END"));
        QString sql;
        ASSERT_TRUE(Statement(c.commandText, c.typed, sql));
        EXPECT_EQ(sql, c.sql);
        EXPECT_EQ(Run(sql), c.rows);
        EXPECT_EQ(Column(c.column), c.after);
    }
}

TEST_F(GnUpdateTest, ValuesCanTravelAsParameters) {
    QString sql;
    QList<TParamValue> values;
    ASSERT_TRUE(Statement(QStringLiteral("SELECT * FROM NM_CONTR WHERE COD_EMPR = 2"),
                          {{QStringLiteral("NOM_CARG"), QStringLiteral("Jefa de 'planta'")},
                           {QStringLiteral("SAL_BASI"), QStringLiteral("10,25")},
                           {QStringLiteral("FEC_INGR"), QStringLiteral("2026-12-22 08:30:00")}},
                          sql, &values));
    // Each parameter is named P_ plus the field name, and the text holds none of the typed values.
    EXPECT_EQ(sql, QStringLiteral("Update NM_CONTR set NOM_CARG = :P_NOM_CARG, SAL_BASI = :P_SAL_BASI, "
                                  "FEC_INGR = :P_FEC_INGR, ") +
                       kAudit + QStringLiteral(" WHERE COD_EMPR = 2"));
    // Only the three typed values are in the list; the audit parameters are added by Run.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(Run(sql, values), 1);
    const QVariantList row =
        db->Execute(QStringLiteral("SELECT NOM_CARG, SAL_BASI FROM NM_CONTR WHERE COD_EMPR = 2"))
            .Rows.value(0);
    // As a parameter the value is stored with its apostrophes as typed, without any doubling.
    EXPECT_EQ(row.value(0).toString().trimmed(), QStringLiteral("Jefa de 'planta'"));
    // The decimal comma is converted here too: 10,25 is stored as 10.25.
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 10.25);
}

// A date typed in the user's format is stored as a date, in the statement and as a parameter.
TEST_F(GnUpdateTest, DatesAreStoredAsDates) {
    QString sql;
    ASSERT_TRUE(Statement(QStringLiteral("SELECT * FROM NM_CONTR WHERE COD_EMPR = 2"),
                          {{QStringLiteral("FEC_INGR"), QStringLiteral("22/12/2026")}}, sql));
    // The typed order is day, month, year; the literal is written year first, and without a time
    // because none was typed.
    EXPECT_EQ(sql, QStringLiteral("Update NM_CONTR set FEC_INGR = '2026-12-22', ") + kAudit +
                       QStringLiteral(" WHERE COD_EMPR = 2"));
    EXPECT_EQ(Run(sql), 1);
    // A date without a time reads back as midnight. The contracts of company 1 were not updated
    // and stay null.
    EXPECT_EQ(Column(QStringLiteral("FEC_INGR")),
              (QVariantList{Null(), Null(), QDateTime(QDate(2026, 12, 22), QTime(0, 0))}));
    // Compared as a date, the stored value is found by a later query.
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT COD_EMPL FROM NM_CONTR WHERE FEC_INGR > '2026-12-01'")).Rows.size(),
              1);

    QList<TParamValue> values;
    ASSERT_TRUE(Statement(QStringLiteral("SELECT * FROM NM_CONTR WHERE COD_EMPR = 1"),
                          {{QStringLiteral("FEC_INGR"), QStringLiteral("23/12/2026 08:30")}}, sql, &values));
    // This time the value includes a time and travels as a parameter. Both contracts of company 1
    // get 08:30, and the third keeps the date from before.
    EXPECT_EQ(Run(sql, values), 2);
    EXPECT_EQ(Column(QStringLiteral("FEC_INGR")),
              (QVariantList{QDateTime(QDate(2026, 12, 23), QTime(8, 30)), QDateTime(QDate(2026, 12, 23), QTime(8, 30)),
                            QDateTime(QDate(2026, 12, 22), QTime(0, 0))}));

    // The marker text shows that a refused value leaves the caller's sql as it was.
    sql = QStringLiteral("sin cambios");
    EXPECT_FALSE(Statement(QStringLiteral("SELECT * FROM NM_CONTR"),
                           {{QStringLiteral("FEC_INGR"), QStringLiteral("mañana")}}, sql));
    EXPECT_EQ(sql, QStringLiteral("sin cambios"));
    EXPECT_EQ(dialog->Rechazo(),
              QStringLiteral("El valor \"mañana\" de \"FEC_INGR\" no es una fecha. No se actualizó ningún registro."));
}

TEST_F(GnUpdateTest, NoStatementWithoutAUsableValueAndTheUserIsToldWhy) {
    // One unusable value stops the whole statement: OBS_CONT is valid beside IND_FIRM, yet nothing
    // is built, so no update is ever partial. A value made only of blanks counts as no change.
    const struct {
        const char* name;
        QMap<QString, QString> typed;
        const char* why;
    } cases[] = {
        {"not a number",
         {{QStringLiteral("RMT_NIVE"), QStringLiteral("cinco")}},
         "El valor \"cinco\" de \"RMT_NIVE\" no es un número. No se actualizó ningún registro."},
        {"a column without type letter, even beside a usable one",
         {{QStringLiteral("IND_FIRM"), QStringLiteral("S")},
          {QStringLiteral("OBS_CONT"), QStringLiteral("x")}},
         "Los campos \"IND_FIRM\" no pueden actualizarse con una sola sentencia. No se actualizó ningún "
         "registro."},
        {"only blanks",
         {{QStringLiteral("OBS_CONT"), QStringLiteral("  ")}},
         "No Existen Modificaciones Para Actualizar!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString sql = QStringLiteral("sin cambios");
        EXPECT_FALSE(Statement(QStringLiteral("SELECT * FROM NM_CONTR"), c.typed, sql));
        EXPECT_EQ(sql, QStringLiteral("sin cambios"));
        EXPECT_EQ(dialog->Rechazo(), QString::fromUtf8(c.why));
    }
    QString sql;
    driver.AnswerModal(
        [](TCustomForm& f) {
            static_cast<TFrmGnUpdate&>(f).SpeedButton2->Click();
            return mrNone;
        },
        "TFrmGnUpdate");
    // The loop has just left a refusal text in the dialog, so this call also shows that the text
    // is cleared when a new one starts.
    EXPECT_FALSE(dialog->FboGn_EstructurarUpdate(lista, QString(), false, QString(), sql, &cds));
    EXPECT_TRUE(dialog->Rechazo().isEmpty()); // "No" needs no explanation
}

TEST_F(GnUpdateTest, RowByRowAssignmentsInGridOrder) {
    TypeAndConfirm({{QStringLiteral("NOM_CARG"), QStringLiteral(" Jefe, de área ")},
                    {QStringLiteral("RMT_NIVE"), QStringLiteral(" 5 ")},
                    {QStringLiteral("OBS_CONT"), QStringLiteral("x")}});
    QString changes;
    ASSERT_TRUE(dialog->FboGn_EstructurarCambios(lista, changes, false));
    // The assignments follow the rows of the grid, not the order of typing. Outer blanks are
    // trimmed, but a comma inside a value stays, so a comma does not always separate two
    // assignments.
    EXPECT_EQ(changes, QStringLiteral("RMT_NIVE=5,NOM_CARG=Jefe, de área,OBS_CONT=x"));
}

TEST_F(GnUpdateTest, TheDialogAsTheUserMeetsIt) {
    // The labels are set before the list is built, because the descriptions are taken from the
    // fields at that moment.
    cds.FieldByName(QStringLiteral("RMT_NIVE"))->SetDisplayLabel(QStringLiteral("Nivel salarial"));
    cds.FieldByName(QStringLiteral("OBS_CONT"))
        ->SetDisplayLabel(QStringLiteral("Observaciones del contrato"));
    TListaCampos labelled;
    dialog->PLsGn_GenerarEstructura(&cds, labelled, true);
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& dlg = static_cast<TFrmGnUpdate&>(f);
            TStringGrid* grid = dlg.StrngGrdUpdate;
            EXPECT_EQ(f.Caption(),
                      QStringLiteral("Tesmar %1 - Actualización en Grupo.").arg(QDate::currentDate().year()));
            EXPECT_EQ(grid->Rows(0), (QStringList{"DESCRIPCION", "CAMPO", "TIPO", "VALOR"}));
            EXPECT_EQ(grid->Rows(2), (QStringList{"Nivel salarial", "RMT_NIVE", "N", ""}));
            // One title row and seven columns: the table has eleven, less the company code and the
            // three audit columns.
            EXPECT_EQ(grid->RowCount(), 8);
            // Only column 3, the value, accepts the cursor; name and type cannot be edited.
            EXPECT_FALSE(grid->SelectCell(1, 2));
            EXPECT_FALSE(grid->SelectCell(2, 2));
            EXPECT_TRUE(grid->SelectCell(3, 2));

            // The search looks inside the descriptions and ignores case: OBSERV finds row 6, and
            // salar finds "Nivel salarial" in row 2 though it is not at the start. A text without
            // a match leaves the cursor where it was.
            dlg.EdtCampos->SetText(QStringLiteral("OBSERV"));
            EXPECT_EQ(grid->Row(), 6);
            dlg.EdtCampos->SetText(QStringLiteral("no hay tal campo"));
            EXPECT_EQ(grid->Row(), 6);
            dlg.EdtCampos->SetText(QStringLiteral("salar"));
            EXPECT_EQ(grid->Row(), 2);

            grid->SetCells(3, 2, QStringLiteral("3"));
            const QImage image = f.Widget()->grab().toImage();
            EXPECT_TRUE(image.save(ScreensDir() + QStringLiteral("/group-update.png")));

            // The value was typed only for the picture; clearing it gives the empty selection that
            // the next step needs.
            grid->SetCells(3, 2, QString());
            // With nothing typed the button raises an exception instead of closing the dialog, so
            // the user can still type a value or answer "No".
            try {
                dlg.SpeedButton1->Click();
                ADD_FAILURE() << "an empty selection was accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No Existen Modificaciones Para Actualizar!!!"));
            }
            EXPECT_EQ(f.ModalResult(), mrNone); // still open
            dlg.SpeedButton2->Click();
            return mrNone;
        },
        "TFrmGnUpdate");
    QString changes = QStringLiteral("anterior");
    // This call opens the dialog and so triggers the answer queued above. Leaving with "No"
    // returns false and keeps the caller's text.
    EXPECT_FALSE(dialog->FboGn_EstructurarCambios(labelled, changes, false));
    EXPECT_EQ(changes, QStringLiteral("anterior"));
    // This second list is separate from the fixture's and is not covered by TearDown.
    dialog->PLsGn_LiberarEstructura(labelled);
    EXPECT_TRUE(labelled.empty());
}

TEST_F(GnUpdateTest, TheGridGrowsWithTheWindowAndItsValueColumnFillsIt) {
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& dlg = static_cast<TFrmGnUpdate&>(f);
            TStringGrid* grid = dlg.StrngGrdUpdate;
            // The size at opening is noted because it is also the smallest the window may take,
            // which the second resize checks.
            const QSize drawn(f.Width(), f.Height());
            const int gridWidth = grid->Width(), gridHeight = grid->Height();
            const QPoint yes = dlg.SpeedButton1->BoundsRect().topLeft();

            f.Widget()->resize(f.Widget()->width() + 200, f.Widget()->height() + 150);
            // Pending events are handled first so that the layout has followed the new size before
            // it is measured.
            QCoreApplication::processEvents();
            EXPECT_EQ(grid->Width(), gridWidth + 200);
            EXPECT_EQ(grid->Height(), gridHeight + 150);
            // The button follows the right edge by 200 but does not move down, while the grid
            // takes up all the extra width and height.
            EXPECT_EQ(dlg.SpeedButton1->BoundsRect().topLeft(), yes + QPoint(200, 0));
            EXPECT_TRUE(layout_look::ColumnsFillTheGrid(grid));

            // A size far below the opening one must be refused, so the window may not get smaller
            // than it was.
            f.Widget()->resize(100, 100);
            QCoreApplication::processEvents();
            EXPECT_GE(f.Width(), drawn.width());
            EXPECT_GE(f.Height(), drawn.height());
            dlg.SpeedButton2->Click();
            return mrNone;
        },
        "TFrmGnUpdate");
    QString changes;
    EXPECT_FALSE(dialog->FboGn_EstructurarCambios(lista, changes, false));
}

TEST(GnUpdate, ListedColumnsAndTypeLetters) {
    TClientDataSet ds;
    // Returns the field so that a call can go on to set its label.
    const auto add = [&ds](TField* f, const char* name, TFieldKind kind = fkData) {
        f->SetFieldName(QString::fromLatin1(name));
        f->SetFieldKind(kind);
        f->SetDataSet(&ds);
        return f;
    };
    // The company code, the audit columns, ADJ_GUID and CAS_CONT must not be offered for update.
    // The mixed-case names show that the comparison ignores case.
    add(new TSmallintField(&ds), "COD_EMPR");
    add(new TStringField(&ds), "act_usua");
    add(new TDateTimeField(&ds), "ACT_HORA");
    add(new TStringField(&ds), "Act_Esta");
    add(new TStringField(&ds), "ADJ_GUID");
    add(new TIntegerField(&ds), "CAS_CONT");
    add(new TSmallintField(&ds), "RMT_NIVE")->SetDisplayLabel(QStringLiteral("Nivel"));
    auto* fixed = new TStringField(&ds);
    fixed->SetFixedChar(true);
    add(fixed, "NOM_CARG");
    add(new TFloatField(&ds), "SAL_BASI");
    add(new TDateTimeField(&ds), "FEC_INGR");
    add(new TDateField(&ds), "FEC_RETI");
    add(new TIntegerField(&ds), "COD_EMPL");
    add(new TLargeintField(&ds), "NRO_DOCU");
    add(new TStringField(&ds), "OBS_CONT");
    // Calculated and lookup fields are no columns of the table, so they must be left out as well.
    add(new TStringField(&ds), "DtfNomEmpl", fkCalculated);
    add(new TStringField(&ds), "DtfCiudad", fkLookup);

    TFrmGnUpdate dialog;
    TListaCampos lista;
    dialog.PLsGn_GenerarEstructura(&ds, lista, true);
    QStringList got;
    for (const auto& r : lista)
        got << r->CAMPO + QLatin1Char('|') + r->DESCRIPCION + QLatin1Char('|') + r->TIPO + r->VALOR;
    // The letter comes from the field class: N for smallint, integer and float, S for text of
    // fixed or variable length, D for date with time. TDateField and TLargeintField get no letter
    // but are still listed. The value is empty in each entry, so the text ends right after the
    // letter.
    EXPECT_EQ(got, (QStringList{"RMT_NIVE|Nivel|N", "NOM_CARG|NOM_CARG|S", "SAL_BASI|SAL_BASI|N",
                                "FEC_INGR|FEC_INGR|D", "FEC_RETI|FEC_RETI|", "COD_EMPL|COD_EMPL|N",
                                "NRO_DOCU|NRO_DOCU|", "OBS_CONT|OBS_CONT|S"}));
    dialog.PLsGn_LiberarEstructura(lista);
    EXPECT_TRUE(lista.empty());
}

} // namespace
