#include "module/qbe/ZDBQBE.h"

#include "module/qbe/QbeSql.h"
#include "module/qbe/UGNDLG.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Resources.h"

#include <QHash>

// Element i names the column of element i in FiltrosContrato, so both lists must change together.
// The last one, FEC_INGR, takes its value from FFecCont.
const std::array<const char*, 20> kColumnasContrato = {
    "COD_CARG", "COD_CCOS", "COD_CENP", "COD_AREA", "COD_GPRO", "COD_TNOM", "TIP_CONT",
    "TIP_SALA", "FOR_PAGO", "COD_ARBO", "IDE_ARBO", "COD_NIV1", "COD_NIV2", "COD_NIV3",
    "COD_NIV4", "COD_NIV5", "COD_NIV6", "COD_NIV7", "RMT_NIVE", "FEC_INGR"};
// Paired by index with FiltrosEmpleado in the same way.
const std::array<const char*, 8> kColumnasEmpleado = {"NOM_EMPL", "APE_EMPL", "TIP_DOCU", "COD_INTE",
                                                      "SEX_EMPL", "NAC_IONA", "FEC_NACI", "EST_CIVI"};

namespace {

// Words end at NUL, line feed, carriage return or space; a tab counts as part of a word.
bool EsBlanco(QChar c) {
    return c == QChar(0) || c == QChar(10) || c == QChar(13) || c == QChar(32);
}

/// The words of `text` split at blanks.
QStringList Palabras(const QString& text) {
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (EsBlanco(c)) {
            if (!word.isEmpty()) words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word may have no blank after it, so the loop alone would lose it.
    if (!word.isEmpty()) words << word;
    return words;
}

/// Everything of `s` from the first "FROM" on (all of it when there is none).
QString DesdeFrom(const QString& s) {
    // The search runs on an upper-case copy and the cut on the original, so the case of the result
    // is kept. Pos counts from 1 and gives 0 when nothing is found.
    const int p = Pos(QStringLiteral("FROM"), UpperCase(s));
    return p > 0 ? Copy(s, p, Length(s)) : s;
}

/// The first table named after FROM in a FROM list.
QString PrimeraTabla(const QString& fr) {
    // Commas become blanks first: "FROM NM_CONTR,BI_EMPLE" splits into FROM, NM_CONTR and
    // BI_EMPLE, and the second word is the result. With fewer than two words the result is empty.
    QStringList words = Palabras(QString(fr).replace(QLatin1Char(','), QLatin1Char(' ')));
    return words.size() > 1 ? words.at(1) : QString();
}

// Columns that AgregarFiltro compares as text with LIKE; a column left out of this list is treated
// there as a date or as a condition typed by the user.
const QStringList kColumnasLike = {"COD_CARG", "TIP_CONT", "TIP_SALA", "FOR_PAGO", "IDE_ARBO", "NOM_EMPL",
                                   "APE_EMPL", "TIP_DOCU", "COD_INTE", "SEX_EMPL", "NAC_IONA", "EST_CIVI"};

bool EsColumnaFecha(const QString& columna) {
    return columna == QLatin1String("FEC_INGR") || columna == QLatin1String("FEC_NACI");
}

} // namespace

TZSDBQbe::TZSDBQbe(TComponent* AOwner)
    : TSpeedButton(AOwner), FSQLOrig(new TStringList), FCampos(new TStringList),
      FCamposExcluir(new TStringList) {
    SetWidth(28);
    SetHeight(28);
    SetFlat(true);
    SetNumGlyphs(2);
    SetGlyph(LoadBitmapResource(QStringLiteral("QBE")));
    SetHint(QStringLiteral("Query By Example"));
    SetShowHint(true);
    SetParentShowHint(true);
}

TZSDBQbe::~TZSDBQbe() {
    delete FSQLOrig;
    delete FCampos;
    delete FCamposExcluir;
}

// The free notification moves from the old dataset to the new one, so that Notification hears when
// the bound dataset is destroyed. Null just detaches the button.
void TZSDBQbe::SetDataset(TDataSet* value) {
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (value) value->FreeNotification(this);
}

void TZSDBQbe::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

void TZSDBQbe::SetExcluirCampos(const TStrings* value) {
    if (value)
        FCamposExcluir->Assign(*value);
    else
        FCamposExcluir->Clear();
}

void TZSDBQbe::SetExcluirCamposList(const QStringList& value) {
    FCamposExcluir->Clear();
    FCamposExcluir->AddStrings(value);
}

// The pointers lead to this button's own members, so what the dialog writes through them is still
// there on the next click. The order must match kColumnasContrato.
std::array<QString*, 20> TZSDBQbe::FiltrosContrato() {
    return {&FCodCarg, &FCodCcos, &FCodCenp, &FCodArea, &FCodGpro, &FCodTnom, &FTipCont,
            &FTipSala, &FForPago, &FCodArbo, &FIdeArbo, &FCodNiv1, &FCodNiv2, &FCodNiv3,
            &FCodNiv4, &FCodNiv5, &FCodNiv6, &FCodNiv7, &FRmtNive, &FFecCont};
}

std::array<QString*, 8> TZSDBQbe::FiltrosEmpleado() {
    return {&FNomEmpl, &FApeEmpl, &FTipDocu, &FCodInte, &FSexEmpl, &FNaciona, &FFecNaci, &FEstCivi};
}

// Gives an empty text for a dataset that is not a TClientDataSet, which leaves AnalizarSQL nothing
// to parse.
QString TZSDBQbe::CommandText() const {
    auto* cds = qobject_cast<TClientDataSet*>(FDataSet.data());
    return cds ? cds->CommandText() : QString();
}

void TZSDBQbe::SetCommandText(const QString& text) {
    if (auto* cds = qobject_cast<TClientDataSet*>(FDataSet.data())) cds->SetCommandText(text);
}

bool TZSDBQbe::HayEmpresa() const {
    const QString code = Trim(FCodEmpr);
    return !code.isEmpty() && code != QLatin1String("0");
}

// Looks for a part of the name, so "NRO_CONT" also finds "A.NRO_CONT". Only the field name is
// upper-cased, hence `parte` must already be in upper case.
bool TZSDBQbe::ExisteCampo(const QString& parte) const {
    for (const TArCampos& campo : gArCampos)
        if (UpperCase(campo.lStNombCampo).contains(parte)) return true;
    return false;
}

void TZSDBQbe::Inicializar(bool Auditor) {
    gArCampos.clear();
    gSiCantCampos = 0;
    FAuditor = Auditor;
    // AnalizarSQL only raises these two flags, so they are lowered here before a new text is
    // parsed.
    FExJoin = false;
    FExAlias = false;
    // With FRefrescar the parse waits for Zquery or ZqueryJoin, which analyse the captured text
    // when they run.
    if (!FRefrescar) AnalizarSQL();
    FSQLOrig->Clear();
    FSQLOrig->Add(CommandText());
    FInicializo = true;
}

void TZSDBQbe::AnalizarSQL() {
    const QString S = CommandText();
    GStTabEmpr.clear();
    QString F = DesdeFrom(S);
    const int w = Pos(QStringLiteral("WHERE"), UpperCase(F));
    if (w > 0) F = Copy(F, 1, w - 1);
    FBoBiEmple = UpperCase(F).contains(QLatin1String("BI_EMPLE"));
    FBoNmContr = UpperCase(F).contains(QLatin1String("NM_CONTR"));
    if (F.contains(QLatin1Char(','))) FExJoin = true;

    // The last word before the first comma: the first table, or its alias.
    bool pastKeyword = false;
    bool inWord = false;
    int words = 0;
    for (QChar c : F) {
        if (c == QLatin1Char(',')) break;
        if (EsBlanco(c)) {
            pastKeyword = true;
            inWord = false;
            continue;
        }
        if (!pastKeyword) continue;
        if (!inWord) {
            inWord = true;
            if (++words > 1) {
                FExAlias = true;
                GStTabEmpr.clear();
            }
        }
        GStTabEmpr += c;
    }

    if (!FExJoin) return;
    const int p = Pos(QStringLiteral("FROM"), UpperCase(S));
    const QString selectList = p > 0 ? Copy(S, 1, p - 1) : S;
    FCampos->Clear();
    const QStringList pieces = selectList.split(QLatin1Char(','));
    for (int i = 0; i < pieces.size(); ++i) {
        // "SELECT DISTINCT A.X" still names its column last: skipping it would pair every later
        // column with the label of the one before.
        QStringList piece = Palabras(pieces.at(i));
        if (i == 0 && !piece.isEmpty()) piece.removeFirst(); // the keyword SELECT
        FCampos->Add(piece.isEmpty() ? QString() : piece.last());
    }
}

void TZSDBQbe::CargarCampos() {
    TField* casCont = FDataSet ? FDataSet->FindField(QStringLiteral("CAS_CONT")) : nullptr;
    // CAS_CONT is searchable only while the dataset has it and shows it. The exclusion list itself
    // is edited on each call, so a change of visibility takes effect at the next click.
    const int casIndex = FCamposExcluir->IndexOf(QStringLiteral("CAS_CONT"));
    if (casCont && casCont->Visible()) {
        if (casIndex >= 0) FCamposExcluir->Delete(casIndex);
    } else if (casIndex < 0) {
        FCamposExcluir->Add(QStringLiteral("CAS_CONT"));
    }

    // Criteria already filled in are saved here before gArCampos is emptied and rebuilt.
    QHash<QString, TValorCampo> recordados;
    for (const TArCampos& campo : gArCampos) {
        if (Trim(campo.lStValoCampo).isEmpty()) continue;
        QString key = UpperCase(Trim(campo.lStNombCampo));
        const int dot = Pos(QStringLiteral("."), key);
        // The key drops the table prefix, since the dataset's field names used for the lookup have
        // none. In "A.NRO_CONT" the dot is at 2, and eight characters from 3 give "NRO_CONT".
        if (dot > 0) key = Copy(key, dot + 1, 8);
        recordados.insert(key, TValorCampo{Trim(campo.lStValoCampo)});
    }
    gArCampos.clear();

    if (FDataSet) {
        QStringList excluidos;
        for (int i = 0; i < FCamposExcluir->Count(); ++i)
            excluidos << UpperCase(Trim(FCamposExcluir->Strings(i)));
        const QList<TField*>& fields = FDataSet->Fields();
        for (int i = 0; i < fields.size(); ++i) {
            TField* field = fields.at(i);
            const QString name = UpperCase(field->FieldName());
            if (name == QLatin1String("COD_EMPR") && !FRefrescar) continue;
            // Calculated and lookup fields get their values in the client, so the server could not
            // evaluate a condition on them.
            if (field->Calculated() || field->Lookup()) continue;
            if (UpperCase(field->ClassName()) == QLatin1String("TBLOBFIELD")) continue;
            if (!field->Visible() || name == QLatin1String("ADJ_GUID")) continue;
            if (excluidos.contains(UpperCase(Trim(field->FieldName())))) continue;
            if (!FAuditor && (name == QLatin1String("ACT_USUA") || name == QLatin1String("ACT_HORA") ||
                              name == QLatin1String("ACT_ESTA")))
                continue;
            TArCampos campo;
            // In a join the name comes from the SELECT list at the same position as the field, so
            // i must go on counting fields that were skipped. For "SELECT A.COD_EMPL, B.NOM_EMPL"
            // field 1 becomes "B.NOM_EMPL".
            if (FExJoin && i < FCampos->Count())
                campo.lStNombCampo = FCampos->Strings(i);
            else if (FExAlias)
                campo.lStNombCampo = GStTabEmpr + "." + field->FieldName();
            else
                campo.lStNombCampo = field->FieldName();
            switch (field->DataType()) {
            case TFieldType::ftString:
                campo.lStTipoCampo = QStringLiteral("S");
                break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime:
                campo.lStTipoCampo = QStringLiteral("D");
                break;
            case TFieldType::ftMemo:
                campo.lStTipoCampo = QStringLiteral("M");
                break;
            default:
                campo.lStTipoCampo = QStringLiteral("I");
                break;
            }
            // A field without a saved criterion gets a default TValorCampo, hence an empty value.
            campo.lStValoCampo = recordados.value(name).VAL_CAMP;
            campo.lStDescCampo = field->DisplayLabel();
            gArCampos << campo;
        }
    }
    gSiCantCampos = qint16(gArCampos.size());
}

void TZSDBQbe::Click() {
    TSpeedButton::Click();
    if (!FInicializo) {
        if (!FRefrescar) AnalizarSQL();
        FSQLOrig->Clear();
        FSQLOrig->Add(CommandText());
        FInicializo = true;
    }
    const bool W = Tag() == 0 && !HayEmpresa();
    FStTabla = GStTabEmpr;
    TScopedForm<TZQBE> dialog(CreateForm<TZQBE>(Owner()));
    CargarCampos();
    QString texto;
    const bool ok = dialog->FboGn_LlamarQBE(
        FBoBiEmple, FBoNmContr, FPermiteFiltro, FStTabla, FBoFiltroAdicionalContr, FBoFiltroAdicionalEmple,
        FiltrosContrato(), FiltrosEmpleado(), FStValorIndicador, gArCampos, gSiCantCampos, W, texto,
        FRestringir, FPregTodo, FFormatoFecha);
    if (!ok) return;
    if (FBoFiltroAdicionalContr || FBoFiltroAdicionalEmple || !FStValorIndicador.isEmpty())
        ZqueryJoin(texto);
    else
        Zquery(texto);
}

// FMensajeError keeps the bare database message, while the exception passed on also carries the
// command text.
void TZSDBQbe::AbrirConsulta() {
    try {
        FDataSet->Open();
    } catch (EDatabaseError& e) {
        FMensajeError = e.Message();
        throw EDatabaseError(e.Message() + "\rCriterio de Busqueda :\r" + CommandText());
    }
}

// With the captured text "SELECT * FROM NM_CONTR", Tag 0 and company 12, the dataset opens with
// "SELECT * FROM NM_CONTR WHERE COD_EMPR = 12" followed by `pStConsulta`. A Tag other than 0 joins
// the company with AND, as the captured text then has its own WHERE.
void TZSDBQbe::Zquery(const QString& pStConsulta) {
    if (!FDataSet) return;
    FDataSet->Close();
    // Other dataset kinds have no command text to change here, so they are only reopened and the
    // criteria are not applied.
    if (!qobject_cast<TClientDataSet*>(FDataSet.data())) {
        FDataSet->Open();
        return;
    }
    SetCommandText(QString());
    SetCommandText(FSQLOrig->Text().trimmed());
    // AnalizarSQL reads the dataset's command text, so the captured text must be back in place
    // first.
    if (FRefrescar) AnalizarSQL();
    if (HayEmpresa()) {
        const QString keyword = Tag() == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        const QString column =
            FExJoin || FExAlias ? GStTabEmpr + ".COD_EMPR = " : QStringLiteral("COD_EMPR = ");
        SetCommandText(Trim(CommandText()) + UpperCase(keyword + column + Trim(FCodEmpr)));
    }
    if (OnSetupParametros) OnSetupParametros();
    SetCommandText(Trim(CommandText()) + pStConsulta);
    AbrirConsulta();
}

bool QbeFiltroAdicionalRechazado(const QString& columna, const QString& valor) {
    const QString v = Trim(valor);
    if (v.isEmpty() || kColumnasLike.contains(columna)) return false;
    if (EsColumnaFecha(columna)) {
        bool noEsFecha = false;
        QbeFechasSql(v.at(0).isDigit() ? QbeComillas(v) : v, QString(), &noEsFecha);
        if (noEsFecha) return true;
        if (v.at(0).isDigit()) return false;
    }
    return !QbeFragmentoSeguro(v);
}

void TZSDBQbe::AgregarFiltro(const QString& tabla, QString& J, const QString& columna, const QString& valor) {
    if (valor.isEmpty()) return;
    const QString column = tabla + "." + columna;
    if (kColumnasLike.contains(columna)) {
        J += " AND (UPPER (" + column + ") LIKE UPPER (" + QbeComillas(valor) + "))";
        return;
    }
    // Dates are quoted (apostrophes doubled); anything else written as typed must stay a condition.
    const QString v = Trim(valor);
    if (v.isEmpty()) return;
    const bool date = EsColumnaFecha(columna);
    if (QbeFiltroAdicionalRechazado(columna, v))
        return;
    else if (v.at(0).isDigit() && date)
        J += " AND (" + column + "=" + QbeFechasSql(QbeComillas(v), QString()) + ")";
    else if (date)
        J += " AND (" + column + " " + QbeFechasSql(v, QString()) + ")";
    else if (!v.at(0).isDigit())
        J += " AND (" + column + " " + v + ")";
    else
        J += " AND (" + column + "=" + v + ")";
}

void TZSDBQbe::ZqueryJoin(const QString& pStConsulta) {
    if (!FDataSet) return;
    gStDriver = QStringLiteral("MSSQL");
    FDataSet->Close();
    if (!qobject_cast<TClientDataSet*>(FDataSet.data())) {
        FDataSet->Open();
        return;
    }
    const QString O = FSQLOrig->Text().trimmed();
    SetCommandText(QString());
    if (FRefrescar) {
        // Parse the captured text: the dataset's own is empty at this point.
        SetCommandText(O);
        AnalizarSQL();
        SetCommandText(QString());
    }
    QString FR = Trim(DesdeFrom(O));
    // `M` qualifies the columns of the main table in the conditions below. It is the alias or
    // table found by the parse, or else the first name after FROM.
    const QString M = Trim(GStTabEmpr).isEmpty() ? PrimeraTabla(FR) : GStTabEmpr;
    const QString code = Trim(FCodEmpr);
    // Without a company the condition is still a whole one, so that every join condition and the
    // dialog's text can follow with AND.
    QString C;
    // `C` continues the captured text, which may already hold a WHERE, while `COuter` belongs to
    // the new outer SELECT built at the end and therefore opens with WHERE whatever the Tag.
    QString COuter;
    if (HayEmpresa()) {
        C = UpperCase(Tag() == 0 ? " WHERE " + M + ".COD_EMPR =" + code
                                 : " AND " + M + ".COD_EMPR = " + code);
        COuter = UpperCase(" WHERE " + M + ".COD_EMPR =" + code);
    } else {
        C = Tag() == 0 ? QStringLiteral(" WHERE 1=1") : QStringLiteral(" AND 1=1");
        COuter = QStringLiteral(" WHERE 1=1");
    }
    QString J;
    const bool nroCont = ExisteCampo(QStringLiteral("NRO_CONT"));
    auto anyFilled = [](const auto& values) {
        for (const QString* v : values)
            if (!Trim(*v).isEmpty()) return true;
        return false;
    };
    const auto contr = FiltrosContrato();
    const auto emple = FiltrosEmpleado();
    // The contract table is joined only when there is something to filter by, so a switch left on
    // with blank filters does not drop rows. Indicators are a column of that table and need the
    // join even without the switch.
    if ((FBoFiltroAdicionalContr && anyFilled(contr)) || !FStValorIndicador.isEmpty()) {
        if (!UpperCase(FR).contains(QLatin1String("NM_CONTR"))) FR += QStringLiteral(", NM_CONTR");
        J += " AND  " + M + ".COD_EMPR = NM_CONTR.COD_EMPR AND";
        // With NRO_CONT a row meets its own contract. Without it the join goes by employee and can
        // match several contracts, which the DISTINCT below makes up for.
        if (nroCont)
            J += " " + M + ".COD_EMPL = NM_CONTR.COD_EMPL AND " + M + ".NRO_CONT = NM_CONTR.NRO_CONT";
        else
            J += " " + M + ".COD_EMPL = NM_CONTR.COD_EMPL";
        if (FBoFiltroAdicionalContr)
            for (size_t i = 0; i < contr.size(); ++i)
                AgregarFiltro(QStringLiteral("NM_CONTR"), J, QString::fromLatin1(kColumnasContrato[i]),
                              *contr[i]);
        if (!FStValorIndicador.isEmpty()) {
            QStringList letters;
            // The letters are tested in a fixed order and other characters are ignored: "PA" gives
            // in ('A','P').
            for (const QString letter : {"A", "I", "P", "J", "B"})
                if (FStValorIndicador.contains(letter)) letters << "'" + letter + "'";
            J += " AND NM_CONTR.IND_ACTI in (" + letters.join(QLatin1Char(',')) + ")";
        }
    }
    if (FBoFiltroAdicionalEmple && anyFilled(emple)) {
        if (!UpperCase(FR).contains(QLatin1String("BI_EMPLE"))) FR += QStringLiteral(", BI_EMPLE");
        J += QStringLiteral(" AND ");
        if (FDataSet->FindField(QStringLiteral("COD_EMPR")))
            J += " " + M + ".COD_EMPR = BI_EMPLE.COD_EMPR AND";
        J += " " + M + ".COD_EMPL = BI_EMPLE.COD_EMPL";
        for (size_t i = 0; i < emple.size(); ++i)
            AgregarFiltro(QStringLiteral("BI_EMPLE"), J, QString::fromLatin1(kColumnasEmpleado[i]),
                          *emple[i]);
    }
    // The dialog opens its text with "where" when no company is set; here a condition precedes it.
    QString consulta = pStConsulta;
    // Six characters, "where" and its space, are replaced: "where X = 1" becomes " and X = 1".
    if (TrimLeft(consulta).startsWith(QLatin1String("where "), Qt::CaseInsensitive))
        consulta = " and " + TrimLeft(consulta).mid(6);
    // With NRO_CONT the joined rows are selected directly. Otherwise the join moves into a
    // subquery that yields employee codes, and the outer SELECT reads the first table under the
    // name `M`, so an employee with several matching contracts does not repeat its rows.
    if (nroCont) {
        SetCommandText("SELECT " + M + ".*" + " " + FR + " " + C + " " + J);
        if (OnSetupParametros) OnSetupParametros();
        SetCommandText(CommandText() + " " + consulta);
    } else {
        SetCommandText("SELECT DISTINCT " + M + ".COD_EMPL" + " " + FR + " " + C + " " + J);
        // The hook sees the inner query as the command text. It must run before the next line,
        // which reads that text back to wrap it.
        if (OnSetupParametros) OnSetupParametros();
        const QString Q = "( " + CommandText() + ")";
        const QString T1 = PrimeraTabla(FR);
        // The subquery matches on COD_EMPL alone, so `COuter` repeats the company condition
        // outside. The dialog's text also applies to the outer SELECT.
        SetCommandText("SELECT " + M + ".* " + " " + "FROM " + T1 + " " + M + " " + COuter + " " + " AND " +
                       M + ".COD_EMPL IN " + Q + " " + consulta);
    }
    AbrirConsulta();
}
