/*
 * Shows the GN_DIGIF variables whose codes the caller passed, limited to the current company and
 * its country. Each showing runs two queries in order over the same connection and provider: the
 * first finds the company's country, and the second needs it as a parameter. ComandoDigiflags
 * builds the text of the second from the codes. A calculated field carries each description from a
 * memo into the grid.
 */
#include "module/dialogs/UDlgDigiflags.h"

#include "module/data/USClientDataSet.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemoField.h"
#include "platform/db/TParam.h"
#include "platform/db/TStringField.h"
#include "platform/dbctrls/TDBGrid.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TApplication.h"

namespace {

const QString SProvider = QStringLiteral("DtsPTemporal");

// The field belongs to the dataset's owner, and its name is the dataset's name followed by the
// column's. It joins the dataset last, when its size and label are already set.
TStringField* NewStringField(SClientDataSet* dataSet, const QString& name, int size, const QString& label,
                             bool fixed) {
    auto* field = new TStringField(dataSet->Owner());
    field->SetName(dataSet->Name() + name);
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetFixedChar(fixed);
    field->SetDisplayLabel(label);
    field->SetDataSet(dataSet);
    return field;
}

} // namespace

// The codes are copied, so the caller's list may go away. The connection is kept only as a pointer
// and must still exist whenever the form is shown.
TDlgDigiflags::TDlgDigiflags(TComponent* AOwner, const TStrings& pSlCodDigi, TDCOMConnection* pConexionDcom)
    : TForm(AOwner), fDcomConnection(pConexionDcom) {
    fArCodVari.Assign(pSlCodDigi);

    SetName(QStringLiteral("DlgDigiflags"));
    SetCaption(QStringLiteral("Digiflags asociados al proceso"));
    SetBorderStyle(bsSizeToolWin);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientWidth(632);
    SetClientHeight(192);
    SetPosition(poOwnerFormCenter);

    QryTemporal = new SClientDataSet(this);
    QryTemporal->SetName(QStringLiteral("QryTemporal"));

    QryGnDigif = new SClientDataSet(this);
    QryGnDigif->SetName(QStringLiteral("QryGnDigif"));
    QryGnDigif->SetReadOnly(true);
    QryGnDigifCOD_VARI =
        NewStringField(QryGnDigif, QStringLiteral("COD_VARI"), 8, QStringLiteral("Código"), true);
    // Fetched but hidden: the grid has no column for it, and its text is shown through DtfDesVari.
    QryGnDigifDES_VARI = new TMemoField(this);
    QryGnDigifDES_VARI->SetName(QStringLiteral("QryGnDigifDES_VARI"));
    QryGnDigifDES_VARI->SetFieldName(QStringLiteral("DES_VARI"));
    QryGnDigifDES_VARI->SetVisible(false);
    QryGnDigifDES_VARI->SetDataSet(QryGnDigif);
    QryGnDigifVAL_VARI =
        NewStringField(QryGnDigif, QStringLiteral("VAL_VARI"), 20, QStringLiteral("Valor"), true);
    QryGnDigifDtfDesVari =
        NewStringField(QryGnDigif, QStringLiteral("DtfDesVari"), 4000, QStringLiteral("Descripción"), false);
    // The SELECT returns three columns and this is not one of them; its value comes from
    // OnCalcFields for each record.
    QryGnDigifDtfDesVari->SetFieldKind(fkCalculated);
    QryGnDigif->OnCalcFields = [this](TDataSet* d) { QryGnDigifCalcFields(d); };

    DtsGnDigif = new TDataSource(this);
    DtsGnDigif->SetName(QStringLiteral("DtsGnDigif"));
    DtsGnDigif->SetDataSet(QryGnDigif);

    DbgGnDigif = new TDBGrid(this);
    DbgGnDigif->SetName(QStringLiteral("DbgGnDigif"));
    DbgGnDigif->SetParent(this);
    DbgGnDigif->SetAlign(alClient);
    DbgGnDigif->SetReadOnly(true);
    DbgGnDigif->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                           dgRowSelect | dgAlwaysShowSelection);
    // Grid columns from left to right, each with its width; the names must match the field names
    // set above.
    const struct {
        const char* field;
        int width;
    } columns[] = {{"COD_VARI", 80}, {"DtfDesVari", 400}, {"VAL_VARI", 110}};
    for (const auto& c : columns) {
        TColumn* column = DbgGnDigif->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetWidth(c.width);
        column->Title()->SetAlignment(taCenter);
    }
    DbgGnDigif->SetDataSource(DtsGnDigif);

    OnShow = [this](TComponent* s) { FormShow(s); };
}

QString TDlgDigiflags::ComandoDigiflags(const TStrings& codes) {
    // A 0 in EMP_VARI or PAI_VARI makes a row apply to any company or country. Nothing chooses
    // between a general row and a specific one, so a code stored as both can appear twice.
    QString sql = QStringLiteral(" SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_DIGIF "
                                 " WHERE ((EMP_VARI = :EMPVARI) OR (EMP_VARI = 0)) AND "
                                 "       ((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0))");
    const int last = codes.Count() - 1;
    // The first code opens the bracket and the last one closes it. A, B and C give " AND (COD_VARI
    // = 'A'  OR COD_VARI = 'B'  OR COD_VARI = 'C')". A single code is both first and last, so it
    // closes the bracket itself. With no codes the loop does not run, and the statement has no
    // condition on COD_VARI.
    for (int i = 0; i <= last; ++i) {
        // QuotedStr adds the quotes and doubles any inside the code, so A'B becomes 'A''B'.
        const QString code = QuotedStr(codes[i]);
        if (i == 0) {
            sql += Format(QStringLiteral(" AND (COD_VARI = %s "), {code});
            if (last == 0) sql += QStringLiteral(")");
        } else if (i < last) {
            sql += Format(QStringLiteral(" OR COD_VARI = %s "), {code});
        } else {
            sql += Format(QStringLiteral(" OR COD_VARI = %s)"), {code});
        }
    }
    return sql;
}

void TDlgDigiflags::FormShow(TComponent*) {
    // The application's Tag carries the current company's number, used as a parameter in both
    // queries.
    const short company = short(Application->Tag());

    QryTemporal->Close();
    QryTemporal->SetRemoteServer(fDcomConnection);
    QryTemporal->SetProviderName(SProvider);
    QryTemporal->SetFilter(QString());
    // The text is set before the value, because ParamByName looks for a parameter that the text
    // names.
    QryTemporal->SetCommandText(QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = :CODEMPR"));
    QryTemporal->Params().ParamByName(QStringLiteral("CODEMPR")).SetAsSmallInt(company);
    QryTemporal->Open();
    // A company without a row in GN_EMPRE is treated as belonging to country 1.
    fSmPaiEmpr =
        QryTemporal->IsEmpty() ? 1 : short(QryTemporal->FieldByName(QStringLiteral("PAI_EMPR"))->AsInteger());
    QryTemporal->Close();

    // Closed first because the form can be shown more than once, and each showing sets the command
    // and parameters afresh.
    QryGnDigif->Close();
    QryGnDigif->SetRemoteServer(fDcomConnection);
    QryGnDigif->SetProviderName(SProvider);
    QryGnDigif->SetFilter(QString());
    QryGnDigif->SetCommandText(ComandoDigiflags(fArCodVari));
    QryGnDigif->Params().ParamByName(QStringLiteral("EMPVARI")).SetAsSmallInt(company);
    QryGnDigif->Params().ParamByName(QStringLiteral("PAIVARI")).SetAsSmallInt(fSmPaiEmpr);
    QryGnDigif->Open();
}

void TDlgDigiflags::QryGnDigifCalcFields(TDataSet*) {
    // Reads the memo of the record being calculated, so the description follows the row.
    QryGnDigifDtfDesVari->SetAsString(QryGnDigifDES_VARI->AsString());
}
