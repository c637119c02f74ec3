// Saved queries of the master form: the toolbar drop-down lists the form's query files, and a
// chosen one re-opens the master with its criteria and ordering on the company's base text.

#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/data/USClientDataSet.h"
#include "module/qbe/QbeSql.h"
#include "platform/db/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace {

bool EsFecha(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftDateTime || t == TFieldType::ftTimeStamp;
}

bool EsTexto(TFieldType t) {
    return t == TFieldType::ftString || t == TFieldType::ftFixedChar || t == TFieldType::ftWideString ||
           t == TFieldType::ftFixedWideChar;
}

/// An "OR" outside quotes and parentheses would let the criterion stand beside the company
/// condition instead of within it.
bool TieneOrSuelto(const QString& texto) {
    // Letters, digits and underscores gather into a word, which is judged when another character
    // ends it, so COLOR never matches. In "5 OR X=1" the space after OR closes the word at level 0
    // and gives true; in "IN (1 OR 2)" the level is 1 and the word passes.
    int nivel = 0;
    bool comillas = false;
    QString palabra;
    auto cierra = [&palabra, &nivel]() {
        const bool suelto = nivel == 0 && palabra.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
        palabra.clear();
        return suelto;
    };
    for (const QChar c : texto) {
        if (comillas) {
            // A doubled quote inside a literal closes it and the next character opens it again, so
            // the text after it still counts as quoted.
            if (c == u'\'') comillas = false;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            palabra += c;
            continue;
        }
        // The word is judged before the parenthesis changes the level, so in "1 OR(2)" the OR
        // still counts as outside.
        if (cierra()) return true;
        if (c == u'\'')
            comillas = true;
        else if (c == u'(')
            ++nivel;
        else if (c == u')')
            --nivel;
    }
    // A word at the very end has no separator after it and is judged here.
    return cierra();
}

/// Text written into the statement as it stands must stay this one condition.
bool Seguro(const QString& texto) {
    return QbeFragmentoSeguro(texto) && !TieneOrSuelto(texto);
}

// A value that still holds a year placeholder, such as "dd/mm/yyyy" or "01/01/yy", is a mask
// nobody filled in and gives no criterion.
bool EsMascara(const QString& v) {
    return v.compare(QLatin1String("yyyy/mm/dd"), Qt::CaseInsensitive) == 0 ||
           v.contains(QLatin1String("yyyy"), Qt::CaseInsensitive) ||
           v.contains(QLatin1String("/yy"), Qt::CaseInsensitive) ||
           v.contains(QLatin1String("yy/"), Qt::CaseInsensitive);
}

} // namespace

// C is the column as the query file writes it, F the same name in capitals without the table
// alias. The order of the tests matters, since the first match decides the form. An empty result
// means no condition. For a text column "a.NOM", "PE%" gives a.NOM like 'PE%' and "PEDRO" gives
// NOM='PEDRO'.
QString TfrmFormaMaestro::CondicionConsultaGuardada(const QString& C, const QString& V, const QString& F,
                                                    TFieldType pTipo) {
    if (EsMascara(V)) return QString();
    auto escrito = [](const QString& condicion, const QString& tal) {
        return Seguro(tal) ? condicion : QString();
    };
    const bool between = V.contains(QLatin1String("BETWEEN"), Qt::CaseInsensitive);
    // The value brings its own operator whatever the column type, so ">=100" becomes the column
    // followed by >=100 and is checked because it goes in unquoted.
    if (V.startsWith(u'<') || V.startsWith(u'>')) return escrito(C + V, V);
    if (EsFecha(pTipo))
        return between ? escrito(C + QStringLiteral(" ") + V, V) : C + QStringLiteral("=") + QuotedStr(V);
    // The first four characters are dropped and the rest is the whole condition, with no column
    // put in front: "EXPR A > B" leaves " A > B".
    if (V.contains(QLatin1String("EXPR"), Qt::CaseInsensitive)) return escrito(V.mid(4), V.mid(4));
    if (between) return escrito(C + QStringLiteral(" ") + V, V);
    if (EsTexto(pTipo))
        return V.contains(u'%') ? C + QStringLiteral(" like ") + QuotedStr(V)
                                : F + QStringLiteral("=") + QuotedStr(V);
    return escrito(C + QStringLiteral("=") + V, V);
}

// Each value has fixed positions counted from 1: the column in 1 to 8, the direction from 12 on.
// "COD_CLIE - ASC" gives "ORDER BY COD_CLIE ASC". If no entry qualifies the result is empty.
QString TfrmFormaMaestro::OrdenConsultaGuardada(const QStringList& pValores) {
    static const QRegularExpression columna(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    QString orden;
    for (const QString& valor : pValores) {
        const QString col = Trim(Copy(valor, 1, 8));
        const QString dir = Trim(Copy(valor, 12, valor.size()));
        // Only a column and a direction may reach the statement.
        if (!columna.match(col).hasMatch()) continue;
        if (dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0 &&
            dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0)
            continue;
        // The prefix depends on what was already accepted, not on the position in the list, so a
        // skipped entry leaves no stray comma.
        orden += (orden.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(",")) + col +
                 QStringLiteral(" ") + dir;
    }
    return orden;
}

void TfrmFormaMaestro::TBtnFiltroClick(TComponent*) {
    // MyPopupHandler builds the file path from this folder, so it has to be set before an entry
    // can be chosen.
    gStCarpetaConsultas = QStringLiteral("c:\\Tesmar\\Consultas\\") + QStringLiteral("T") + Name();
    PpFiltro->Items()->Clear();
    const QString carpeta = SuitePath(gStCarpetaConsultas);
    if (!DirectoryExists(carpeta)) return;
    for (const QString& archivo :
         QDir(carpeta).entryList({QStringLiteral("*.zqb")}, QDir::Files, QDir::Name)) {
        auto* item = new TMenuItem(this);
        // Drops the four characters of ".zqb", which MyPopupHandler adds again to find the file.
        item->SetCaption(archivo.left(archivo.size() - 4));
        PpFiltro->Items()->Add(item);
    }
}

void TfrmFormaMaestro::PpFiltroPopup(TComponent*) {
    // TBtnFiltroClick creates the entries without a handler; they receive it here, as the menu
    // opens.
    for (int i = 0; i < PpFiltro->Items()->Count(); ++i)
        PpFiltro->Items()->Items(i)->OnClick = [this](TComponent* s) { MyPopupHandler(s); };
}

void TfrmFormaMaestro::MyPopupHandler(TComponent* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    TDataSet* ds = MasterDataSet();
    if (!item || !ds) return;
    auto* scds = qobject_cast<SClientDataSet*>(ds);
    const QString alias = scds ? AliasTablaPrincipal(scds->CommandText(), scds->SMainTable()) : QString();
    // The field types, known before closing takes the dataset's own fields away.
    QHash<QString, TFieldType> tipos;
    // Live fields are inserted after the definitions, so their type replaces the defined one under
    // the same name. The keys are in capitals because F is looked up that way.
    for (const TFieldDef& d : ds->FieldDefs().Items())
        tipos.insert(UpperCase(d.Name), d.DataType);
    for (const TField* f : ds->Fields())
        tipos.insert(UpperCase(f->FieldName()), f->DataType());
    ds->Close();

    QString nombre = item->Caption();
    const int amp = nombre.indexOf(u'&');
    if (amp >= 0) nombre.remove(amp, 1);
    TIniFile ini(gStCarpetaConsultas + QStringLiteral("\\") + nombre + QStringLiteral(".zqb"));
    TStringList columnas;
    ini.ReadSection(QStringLiteral("SQL"), columnas);
    QStringList condiciones;
    for (int i = 0; i < columnas.Count(); ++i) {
        const QString C = columnas.Strings(i);
        const QString V = ini.ReadString(QStringLiteral("SQL"), C, QString());
        // Skipped before the type lookup, so an unfilled mask on a column the dataset lacks raises
        // no error.
        if (EsMascara(V)) continue;
        QString F = UpperCase(C);
        if (!alias.isEmpty()) {
            // With alias "a", "a.FEC_DOCU" is first put in capitals and then loses two characters,
            // the alias and its dot, leaving FEC_DOCU.
            const int donde = F.indexOf(UpperCase(alias) + QStringLiteral("."));
            if (donde >= 0) F.remove(donde, alias.size() + 1);
        }
        TFieldType tipo;
        if (const TField* campo = ds->FindField(F))
            tipo = campo->DataType();
        else if (tipos.contains(F))
            tipo = tipos.value(F);
        else
            tipo = ds->FieldByName(F)->DataType(); // the dataset's own field-not-found error
        const QString condicion = CondicionConsultaGuardada(C, V, F, tipo);
        if (!condicion.isEmpty()) condiciones << condicion;
    }

    const QString codigo = QString::number(Application->Tag());
    // The company condition comes first, even when there are no criteria, and the rest are joined
    // to it with AND. With alias "a" and Tag 3 the clause starts "WHERE a.COD_EMPR = 3". A bare OR
    // in an unquoted criterion would break this, hence the check in Seguro.
    QString clausula = QStringLiteral("WHERE ") +
                       (alias.isEmpty() ? QString() : alias + QStringLiteral(".")) +
                       QStringLiteral("COD_EMPR = ") + codigo;
    if (!condiciones.isEmpty())
        clausula += QStringLiteral(" AND ") + condiciones.join(QStringLiteral(" and "));

    TStringList claves;
    ini.ReadSection(QStringLiteral("ORDER"), claves);
    QStringList valores;
    for (int i = 0; i < claves.Count(); ++i)
        valores << ini.ReadString(QStringLiteral("ORDER"), claves.Strings(i), QString());
    const QString orden = OrdenConsultaGuardada(valores);

    // A master that is not an SClientDataSet keeps its statement and is simply opened again.
    if (scds) scds->SetCommandText(ReconstruirSql(clausula, orden));
    ds->Open();
    if (ds->AfterScroll) ds->AfterScroll(ds);
    DBGFrm->SetFocus();
}
