// The QBE button: parsing the command text, the field list, re-opening with the company
// condition and the criteria, the joins of the additional filters, and a click through the dialog.

#include "QbeTestFixture.h"
#include "module/data/PostgresDemo.h"
#include "module/qbe/UGNDLG.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TClientDataSet.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TTabSheet.h"

using namespace qbe_test;

namespace {

// The query has no WHERE clause, so whatever follows it in the command text was added by the
// button. The tests compare the complete text, blanks included.
const QString kUbifi = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP FROM SO_UBIFI");

/// The grid row whose column text is `column`, or -1.
int RowOf(TZQBE& dialog, const QString& column) {
    for (int r = 1; r < dialog.StringGrid1->RowCount(); ++r)
        if (dialog.StringGrid1->Cells(3, r) == column) return r;
    return -1;
}

// Each TEST_P of this suite runs once per value of the Bool parameter, that is once on each
// engine, so its SQL has to be valid on both.
class QbeConsultaEnMotores : public data_test::OnBothEngines<QbeTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, QbeConsultaEnMotores, ::testing::Bool(), data_test::EngineName);

} // namespace

// The table for the company condition is the first one after FROM, or its alias if it has one, and
// a second table after a comma makes it a join. In the last case a line break follows FROM and no
// blank follows the comma: the result is SO_UBIFI, no alias, join.
TEST(QbeParse, TableAliasAndJoinColumnsComeFromTheCommandText) {
    struct Case {
        const char* sql;
        const char* table;
        bool alias;
        bool join;
    };
    const Case cases[] = {
        {"SELECT COD_EMPR, RMT_UBIF FROM SO_UBIFI WHERE COD_EMPR = 1", "SO_UBIFI", false, false},
        {"select RMT_UBIF from SO_UBIFI", "SO_UBIFI", false, false},
        {"SELECT U.RMT_UBIF FROM SO_UBIFI U WHERE U.COD_EMPR = 1", "U", true, false},
        {"SELECT U.RMT_UBIF, E.COD_EMPL FROM SO_UBIFI U, SO_UBIEM E WHERE U.RMT_UBIF = E.RMT_UBIF", "U", true,
         true},
        {"SELECT RMT_UBIF FROM\r\nSO_UBIFI,SO_UBIEM", "SO_UBIFI", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TClientDataSet cds;
        cds.SetCommandText(c.sql);
        TZSDBQbe qbe;
        qbe.SetDataset(&cds);
        // Inicializar captures and parses the command text, so dataset and text must be set before
        // it. The dataset is not opened for this.
        qbe.Inicializar(false);
        EXPECT_EQ(qbe.TabEmpr(), c.table);
        EXPECT_EQ(qbe.ExAlias(), c.alias);
        EXPECT_EQ(qbe.ExJoin(), c.join);
        // Trimmed on both sides, so blanks at the ends of the captured text make no difference.
        EXPECT_EQ(qbe.SQLOrig().trimmed(), QString(c.sql).trimmed());
    }
}

// Zquery builds each statement from the query captured by Inicializar and not from the current
// command text. That is why several calls on one object can be compared with the same base query.
TEST_P(QbeConsultaEnMotores, ZqueryAddsTheCompanyConditionAndTheTextOnTheCapturedQuery) {
    SClientDataSet* cds = Dataset(kUbifi);
    TZSDBQbe qbe(&FOwner);
    qbe.SetDataset(cds);
    qbe.Inicializar(false);
    qbe.FCodEmpr = "1";
    QString atSetup;
    // Records the text at the moment of the callback: the company condition is already in place by
    // then, so a handler that sets parameters sees the full statement.
    qbe.OnSetupParametros = [&] { atSetup = cds->CommandText(); };

    qbe.Zquery(QString());
    EXPECT_EQ(cds->CommandText(), kUbifi + " WHERE COD_EMPR = 1");
    EXPECT_EQ(atSetup, kUbifi + " WHERE COD_EMPR = 1");
    // The expected number comes from a separate query on the same engine, so the test does not
    // depend on the size of the demo data.
    const int company1 = Count(kUbifi + " WHERE COD_EMPR = 1");
    EXPECT_GT(company1, 0);
    EXPECT_EQ(cds->RecordCount(), company1);
    EXPECT_LT(company1, Count(kUbifi)) << "the demo data holds other companies too";

    // A criterion without matches must leave an open dataset with no rows, which is not the same
    // as a failed query.
    qbe.Zquery(" AND 1=0");
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 0);
    qbe.Zquery(" and (RMT_UBIF=1)");
    EXPECT_EQ(cds->CommandText(), kUbifi + " WHERE COD_EMPR = 1 and (RMT_UBIF=1)")
        << "criteria never accumulate";

    // No company: the plain query; a text that already has its WHERE clause is joined with AND.
    qbe.FCodEmpr = "0";
    qbe.Zquery(QString());
    EXPECT_EQ(cds->CommandText(), kUbifi);
    SClientDataSet* tagged = Dataset(kUbifi + " WHERE RMT_UBIF > 0");
    TZSDBQbe withWhere(&FOwner);
    withWhere.SetDataset(tagged);
    // The tag goes with a query that brings its own WHERE clause, and it is set before
    // Inicializar. The company condition is then added with AND; a second WHERE would make the
    // statement invalid.
    withWhere.SetTag(1);
    withWhere.Inicializar(false);
    withWhere.FCodEmpr = "1";
    withWhere.Zquery(QString());
    EXPECT_EQ(tagged->CommandText(), kUbifi + " WHERE RMT_UBIF > 0 AND COD_EMPR = 1");
    EXPECT_EQ(tagged->RecordCount(), company1);

    // An alias qualifies the company column.
    SClientDataSet* aliased = Dataset("SELECT U.COD_EMPR, U.RMT_UBIF FROM SO_UBIFI u");
    TZSDBQbe withAlias(&FOwner);
    withAlias.SetDataset(aliased);
    withAlias.Inicializar(false);
    withAlias.FCodEmpr = "1";
    withAlias.Zquery(QString());
    // The alias is written u in the FROM clause but appears as U in the added condition.
    EXPECT_EQ(aliased->CommandText(), "SELECT U.COD_EMPR, U.RMT_UBIF FROM SO_UBIFI u WHERE U.COD_EMPR = 1");
    EXPECT_EQ(aliased->RecordCount(), company1);
}

TEST_P(QbeConsultaEnMotores, ADatabaseErrorCarriesTheStatementAndTheNextQueryStartsClean) {
    SClientDataSet* cds = Dataset(kUbifi);
    TZSDBQbe qbe(&FOwner);
    qbe.SetDataset(cds);
    qbe.Inicializar(false);
    qbe.FCodEmpr = "1";
    try {
        qbe.Zquery(" and (NO_COLU=1)");
        FAIL() << "the database accepted an unknown column";
    } catch (const EDatabaseError& e) {
        // The message consists of the database's own text, a label and the complete statement,
        // separated by carriage returns. MensajeError holds only the first part, as the last check
        // in this block shows.
        const QString tail = "\rCriterio de Busqueda :\r" + kUbifi + " WHERE COD_EMPR = 1 and (NO_COLU=1)";
        EXPECT_TRUE(e.Message().endsWith(tail)) << e.Message().toStdString();
        EXPECT_FALSE(qbe.MensajeError().isEmpty());
        EXPECT_EQ(e.Message(), qbe.MensajeError() + tail);
    }
    // The failed statement leaves the dataset closed. The next call succeeds because the refused
    // criterion is not part of the captured query.
    EXPECT_FALSE(cds->Active());
    qbe.Zquery(QString());
    EXPECT_EQ(cds->RecordCount(), Count(kUbifi + " WHERE COD_EMPR = 1"));
}

// The expected counts come from SQL written by hand, with its own joins and subqueries, so the
// join built by the button is compared with an independent one.
TEST_P(QbeConsultaEnMotores, JoinedFiltersSelectTheRowsOfMatchingContractsAndEmployees) {
    const QString byContract = "SELECT COD_EMPR, RMT_UBIF, COD_EMPL, NRO_CONT FROM SO_UBIEM";
    SClientDataSet* cds = Dataset(byContract);
    TZSDBQbe qbe(&FOwner);
    PrepararJoin(qbe, cds);

    // Company, employee and contract number must all match. Without the contract number, an
    // employee with two contracts would count twice for each location row.
    const QString matchContract =
        "SELECT E.RMT_UBIF FROM SO_UBIEM E, NM_CONTR C WHERE E.COD_EMPR = 1 AND "
        "C.COD_EMPR = E.COD_EMPR AND C.COD_EMPL = E.COD_EMPL AND C.NRO_CONT = E.NRO_CONT";
    // Contract numbers in the list: one row per matching contract.
    qbe.FStValorIndicador = "PA";
    qbe.ZqueryJoin(QString());
    EXPECT_TRUE(cds->CommandText().contains("NM_CONTR.IND_ACTI in ('A','P')"))
        << cds->CommandText().toStdString();
    EXPECT_EQ(cds->RecordCount(), Count(matchContract + " AND C.IND_ACTI IN ('A','P')"));

    // Indicators alone on employees: those with a contract in one of the states.
    SClientDataSet* people = Dataset("SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE");
    TZSDBQbe byState(&FOwner);
    byState.SetDataset(people);
    byState.Inicializar(false);
    byState.FCodEmpr = "1";
    byState.FStValorIndicador = "JI";
    byState.ZqueryJoin(QString());
    // EXISTS counts an employee once, however many contracts in these states he has, and the
    // button must give one row per employee in the same way.
    const int inactive =
        Count("SELECT COD_EMPL FROM BI_EMPLE B WHERE COD_EMPR = 1 AND EXISTS (SELECT 1 FROM "
              "NM_CONTR C WHERE C.COD_EMPR = 1 AND C.COD_EMPL = B.COD_EMPL AND C.IND_ACTI IN ('I','J'))");
    EXPECT_GT(inactive, 0);
    EXPECT_LT(inactive, Count("SELECT COD_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1"))
        << "most employees are active";
    EXPECT_EQ(people->RecordCount(), inactive);

    // A contract filter by value and the dialog's own text after it.
    qbe.FStValorIndicador.clear();
    qbe.FBoFiltroAdicionalContr = true;
    *qbe.FiltrosContrato()[19] = "> '1900-01-01'";
    // The dialog's text is placed after the filters because it can end in an ORDER BY, which must
    // close the statement.
    qbe.ZqueryJoin(" and (SO_UBIEM.RMT_UBIF >= 1) order by SO_UBIEM.RMT_UBIF");
    EXPECT_EQ(cds->RecordCount(),
              Count(matchContract + " AND C.FEC_INGR > '1900-01-01' AND E.RMT_UBIF >= 1"));
    // A value that would close the condition is left out, so the filter does not hold.
    *qbe.FiltrosContrato()[19] = "> '1900-01-01') OR (1=1";
    qbe.ZqueryJoin(QString());
    EXPECT_FALSE(cds->CommandText().contains("OR (1=1")) << cds->CommandText().toStdString();

    // Biodata filters on a dataset without contract numbers: an employee subquery, one row per location row.
    SClientDataSet* byEmployee = Dataset("SELECT COD_EMPR, RMT_UBIF, COD_EMPL FROM SO_UBIEM");
    TZSDBQbe employees(&FOwner);
    employees.SetDataset(byEmployee);
    employees.Inicializar(false);
    employees.FCodEmpr = "1";
    employees.FBoFiltroAdicionalEmple = true;
    *employees.FiltrosEmpleado()[0] = "%a%";
    employees.ZqueryJoin(QString());
    // The filter was typed as %a% but the expected query compares upper case with upper case, so
    // the name filter ignores case.
    const int named =
        Count("SELECT RMT_UBIF FROM SO_UBIEM WHERE COD_EMPR = 1 AND COD_EMPL IN (SELECT COD_EMPL FROM "
              "BI_EMPLE WHERE COD_EMPR = 1 AND UPPER(NOM_EMPL) LIKE '%A%')");
    // Without this check, two empty results would also be equal and the comparison below would
    // prove nothing.
    EXPECT_GT(named, 0);
    EXPECT_EQ(byEmployee->RecordCount(), named);

    // Without a company the join still forms one valid statement, also with the dialog's " where ".
    employees.FCodEmpr.clear();
    employees.ZqueryJoin(" where  (SO_UBIEM.RMT_UBIF >= 1)");
    EXPECT_TRUE(byEmployee->Active());
    // Only a lower bound is checked: without a company the rows of the other companies can be in
    // the result too.
    EXPECT_GE(byEmployee->RecordCount(), named);
}

// Three clicks on one component: the first filters, the second must show the stored criterion and
// is cancelled, the third empties it. The criterion is kept by the component, since each click
// opens a new dialog.
TEST_P(QbeConsultaEnMotores, AClickQueriesWithTheTypedCriterionAndOffersItAgain) {
    const QString sql = "SELECT ACT_USUA, COD_EMPR, RMT_UBIF, DIR_UBIC, CAS_CONT, ADJ_GUID FROM SO_UBIFI U";
    SClientDataSet* cds = Dataset(sql);
    TForm form;
    auto* qbe = new TZSDBQbe(&form);
    qbe->SetDataset(cds);
    qbe->FCodEmpr = "1";
    qbe->Inicializar(false);
    cds->Open();
    // Fields exist once the dataset is open. The display label set here is expected as the
    // description in grid column 0.
    cds->FieldByName("DIR_UBIC")->SetDisplayLabel("Dirección");

    QStringList offered;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& dialog = static_cast<TZQBE&>(f);
            for (int r = 1; r < dialog.StringGrid1->RowCount(); ++r)
                offered << dialog.StringGrid1->Cells(3, r);
            EXPECT_EQ(dialog.StringGrid1->Cells(0, RowOf(dialog, "U.DIR_UBIC")), "Dirección");
            dialog.StringGrid1->SetCells(1, RowOf(dialog, "U.RMT_UBIF"), "<= 3");
            dialog.SpdBttnAceptar->Click();
            return mrNone;
        },
        "TZQBE");
    qbe->Click();
    // The company column, the audit columns, the attachment key and CAS_CONT (shown) as decided.
    EXPECT_EQ(offered, (QStringList{"U.RMT_UBIF", "U.DIR_UBIC", "U.CAS_CONT"}));
    // The alias qualifies both the company column and the criterion. The dialog's condition is
    // joined with and, because the company condition already uses the WHERE.
    EXPECT_EQ(cds->CommandText(), sql + " WHERE U.COD_EMPR = 1 and (U.RMT_UBIF <= 3)");
    EXPECT_EQ(cds->RecordCount(),
              Count("SELECT RMT_UBIF FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF <= 3"));

    // Next click: the criterion is back; CAS_CONT hidden is no longer offered. Cancel leaves the data.
    cds->FieldByName("CAS_CONT")->SetVisible(false);
    const int before = cds->RecordCount();
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& dialog = static_cast<TZQBE&>(f);
            EXPECT_EQ(dialog.StringGrid1->Cells(1, RowOf(dialog, "U.RMT_UBIF")), "<= 3");
            EXPECT_EQ(RowOf(dialog, "U.CAS_CONT"), -1);
            dialog.SpdBttnCancelar->Click();
            return mrNone;
        },
        "TZQBE");
    qbe->Click();
    EXPECT_EQ(cds->RecordCount(), before);

    // An emptied grid asks before every record is fetched.
    driver
        .AnswerModal(
            [&](TCustomForm& f) {
                auto& dialog = static_cast<TZQBE&>(f);
                dialog.StringGrid1->SetCells(1, RowOf(dialog, "U.RMT_UBIF"), QString());
                dialog.SpdBttnAceptar->Click();
                return mrNone;
            },
            "TZQBE")
        .AnswerMessage(IDYES);
    qbe->Click();
    EXPECT_EQ(driver.Messages().last(), "Consulta Todos los Registros ?");
    // An empty grid removes the criterion but not the company condition, so all records still
    // means those of one company.
    EXPECT_EQ(cds->RecordCount(), Count("SELECT RMT_UBIF FROM SO_UBIFI WHERE COD_EMPR = 1"));
}

TEST_P(QbeConsultaEnMotores, IndicatorsTickedInTheDialogQueryThroughTheContracts) {
    SClientDataSet* cds = Dataset("SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE");
    TForm form;
    auto* qbe = new TZSDBQbe(&form);
    qbe->SetDataset(cds);
    // Allows the filter page, which the script then expects to be visible.
    qbe->SetPermiteFiltro(true);
    qbe->FCodEmpr = "1";
    qbe->Inicializar(false);
    cds->Open();
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& dialog = static_cast<TZQBE&>(f);
            EXPECT_TRUE(dialog.TSConsulta->TabVisible());
            dialog.CBIndActiI->SetChecked(true);
            dialog.SpeedButton1->Click(); // no confirmation: the indicator is a filter
            return mrNone;
        },
        "TZQBE");
    qbe->Click();
    // Each state has its own tick box, and the component keeps the choice as a letter: CBIndActiI
    // alone gives "I".
    EXPECT_EQ(qbe->FStValorIndicador, "I");
    const int inactive =
        Count("SELECT COD_EMPL FROM BI_EMPLE B WHERE COD_EMPR = 1 AND EXISTS (SELECT 1 FROM "
              "NM_CONTR C WHERE C.COD_EMPR = 1 AND C.COD_EMPL = B.COD_EMPL AND C.IND_ACTI = 'I')");
    EXPECT_GT(inactive, 0);
    EXPECT_EQ(cds->RecordCount(), inactive);
}

// The fields cover each reason for leaving one out: company, audit and attachment columns, a blob,
// a hidden field and a name excluded by the caller. The remaining ones show which type letter each
// field type receives.
TEST(QbeFields, SearchableFieldsAndTheirTypeLetters) {
    TClientDataSet cds;
    const std::pair<const char*, TFieldType> defs[] = {
        {"COD_EMPR", TFieldType::ftSmallint},  {"ACT_USUA", TFieldType::ftString},
        {"RMT_UBIF", TFieldType::ftInteger},   {"DIR_UBIC", TFieldType::ftString},
        {"FEC_INGR", TFieldType::ftDate},      {"ACT_HORA", TFieldType::ftDateTime},
        {"LIT_NOTA", TFieldType::ftMemo},      {"FOT_EMPL", TFieldType::ftBlob},
        {"NRO_PISO", TFieldType::ftFixedChar}, {"NOM_WIDE", TFieldType::ftWideString},
        {"ADJ_GUID", TFieldType::ftString},    {"EXT_CORP", TFieldType::ftString},
        {"OCU_LTOS", TFieldType::ftString}};
    for (const auto& [name, type] : defs) {
        // Only the character types are given a length; the others are defined with size 0.
        const bool sized = type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
                           type == TFieldType::ftWideString;
        cds.FieldDefs().Add(name, type, sized ? 10 : 0);
    }
    cds.CreateDataSet();
    cds.FieldByName("OCU_LTOS")->SetVisible(false);
    cds.SetCommandText("SELECT * FROM SO_UBIFI");
    auto listed = [](const TZSDBQbe& qbe) {
        QStringList out;
        for (const TArCampos& c : qbe.Campos())
            out << c.lStNombCampo + ":" + c.lStTipoCampo;
        return out;
    };

    TZSDBQbe qbe;
    qbe.SetDataset(&cds);
    // Written in lower case with blanks around it on purpose: the exclusion must still match
    // EXT_CORP.
    qbe.SetExcluirCamposList({" ext_corp "});
    qbe.Inicializar(false);
    qbe.CargarCampos();
    EXPECT_EQ(listed(qbe), (QStringList{"RMT_UBIF:I", "DIR_UBIC:S", "FEC_INGR:D", "LIT_NOTA:M", "NRO_PISO:I",
                                        "NOM_WIDE:I"}));
    EXPECT_TRUE(qbe.ExcluirCampos()->IndexOf("CAS_CONT") >= 0) << "a dataset without CAS_CONT excludes it";

    // Refrescar offers the company column; an auditor also gets the audit columns.
    TZSDBQbe audit;
    audit.SetDataset(&cds);
    audit.SetRefrescar(true);
    audit.Inicializar(true);
    audit.CargarCampos();
    // EXT_CORP is back because this object has no exclusion list of its own. The attachment key,
    // the blob and the hidden field stay out even for an auditor.
    EXPECT_EQ(listed(audit),
              (QStringList{"COD_EMPR:I", "ACT_USUA:S", "RMT_UBIF:I", "DIR_UBIC:S", "FEC_INGR:D", "ACT_HORA:D",
                           "LIT_NOTA:M", "NRO_PISO:I", "NOM_WIDE:I", "EXT_CORP:S"}));
}
