#include "module/controls/ZInfoAyuda.h"

#include "platform/db/DBConsts.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TStringField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TWinControl.h"

#include <QRegularExpression>

namespace {

/// Added to every character code by CodificarK; Latin-1 codes then always take three digits.
constexpr int kDesplazamientoK = 137;

const QString SSinLibreriaParametros =
    QStringLiteral("No ha sido posible encontrar la librería de parámetros Tesmar Corvel: ZelParams.dll") +
    QLatin1Char('\r') + QStringLiteral("Verifique con el administrador del sistema por favor.");

using TSetParams = void (*)(BSTR);
using TActProgServ = void (*)(BSTR, BSTR, BSTR);

/// The text with every character beyond Latin-1 written as the percent escapes of its UTF-8 bytes.
QString Latin1Safe(const QString& text) {
    // The euro sign, U+20AC, becomes "%E2%82%AC"; characters up to U+00FF pass unchanged.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            out += c;
            continue;
        }
        // A surrogate pair is converted as one character, because half of it has no UTF-8 form;
        // the index then skips the second half.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        for (const char byte : text.mid(i, length).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        i += length - 1;
    }
    return out;
}

// Splitting at runs of white space yields no empty words, so a blank path gives an empty list.
QStringList Palabras(const QString& path) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return path.trimmed().split(blanks, Qt::SkipEmptyParts);
}

// Decides how a value is written in a condition: text fields are quoted and compared through
// UPPER, other fields are written bare.
bool EsCampoTexto(const TField* field) {
    return qobject_cast<const TStringField*>(field) != nullptr;
}

/// The data-aware control a label describes, and its dataset and field name.
struct TControlDatos {
    TDataSet* DataSet = nullptr;
    QString DataField;
};

// Reads the properties by name, so it works for any control that has them without knowing its
// class. A label without a focus control yields no dataset and an empty field name.
TControlDatos DatosDe(const TLabel* label) {
    TControlDatos datos;
    TWinControl* control = label ? label->FocusControl() : nullptr;
    if (!control) return datos;
    if (auto* source = control->property("DataSource").value<TDataSource*>())
        datos.DataSet = source->DataSet();
    datos.DataField = control->property("DataField").toString();
    return datos;
}

TField* CampoDe(TDataSet* dataSet, const QString& name) {
    if (!dataSet) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name});
    return dataSet->FieldByName(name);
}

} // namespace

// ---- links -----------------------------------------------------------------------------------

QString CodificarK(const QString& pTexto) {
    // The length is taken after the escaping, which can lengthen the text; every position below
    // counts in the escaped text.
    const QString texto = Latin1Safe(pTexto);
    const int n = Length(texto);
    QString result;
    result.reserve(n * 3);
    auto write = [&](int position) {
        result += QStringLiteral("%1").arg(texto.at(position - 1).unicode() + kDesplazamientoK, 3, 10,
                                           QLatin1Char('0'));
    };
    // Writes the even positions upwards and then the odd ones downwards, each as its code plus 137
    // in three digits. "ABC" gives B = 66 + 137 = 203, then C = 204 and A = 202, so "203204202".
    for (int i = 2; i <= n; i += 2)
        write(i);
    for (int i = (n % 2 == 1) ? n : n - 1; i >= 1; i -= 2)
        write(i);
    return result;
}

QString DecodificarK(const QString& pTexto) {
    static const QRegularExpression group(QStringLiteral("^\\d{3}$"));
    // Rounded up, so an incomplete last group is also visited and rejected: four characters make
    // two groups, the second with one digit. Empty input gives an empty text.
    const int n = int((pTexto.size() + 2) / 3);
    QList<QChar> codes;
    codes.reserve(n);
    for (int k = 0; k < n; ++k) {
        const QString digits = pTexto.mid(k * 3, 3);
        const int code = digits.toInt() - kDesplazamientoK;
        // The pattern is needed besides the number, since toInt also accepts signs. Groups below
        // 137 would give a negative character code.
        if (!group.match(digits).hasMatch() || code < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
        codes.append(QChar(code));
    }
    // Position 2k is group k; position 2k-1 is group n-k+1 (1-based).
    QString result(n, QChar());
    // Undoes the order of CodificarK. For "203204202" the groups are B, C, A: group 1 goes to
    // position 2, group 3 to position 1 and group 2 to position 3, which gives "ABC". Percent
    // escapes stay as they are.
    for (int k = 1; 2 * k <= n; ++k)
        result[2 * k - 1] = codes[k - 1];
    for (int k = 1; 2 * k - 1 <= n; ++k)
        result[2 * k - 2] = codes[n - k];
    return result;
}

// Looks for the letters anywhere in the path and in either case, so "https" counts as well.
bool EsVinculoWeb(const QString& pPath) {
    return UpperCase(pPath).contains(QStringLiteral("HTTP"));
}

// For a text field NOMBRE holding O'Hara this gives AND UPPER(NOMBRE) = UPPER ('O''Hara'), and for
// a number COD holding 5, AND COD=5. An empty value gives no condition, so the link opens
// unfiltered.
QString CondicionCampo(TField* pField) {
    const QString texto = pField->AsString();
    if (texto.isEmpty()) return QString();
    if (EsCampoTexto(pField))
        return QStringLiteral("AND UPPER(") + pField->FieldName() + QStringLiteral(") = UPPER (") +
               QuotedStr(texto) + QStringLiteral(")");
    return QStringLiteral("AND ") + pField->FieldName() + QStringLiteral("=") + texto;
}

QString ConstruirVinculoWeb(const QString& pPath, const QString& pCondicion, int pEmpresa) {
    const int posK = Pos(QStringLiteral("K="), UpperCase(pPath));
    // An address without scrambled parameters has nothing to adapt.
    if (posK == 0) return pPath;
    // Pos counts from 1: in "p?K=203" it finds 3, so the encoded part starts at 5 and runs to the
    // end of the path. Text that is not in groups of three digits raises EConvertError.
    QStringList partes = DecodificarK(Copy(pPath, posK + 2, Length(pPath))).split(QLatin1Char('&'));
    // The third parameter begins with the company number, which is replaced by the current one:
    // "3x" with company 12 becomes "12x". Fewer parameters, or no leading digits, leave it alone.
    if (partes.size() >= 3) {
        static const QRegularExpression leading(QStringLiteral("^\\d+"));
        const QString numero = leading.match(partes[2]).captured(0);
        if (!numero.isEmpty()) partes[2].replace(numero, QString::number(pEmpresa));
    }
    QString parametros = Trim(partes.join(QLatin1Char('&')));
    const QString condicion = QLatin1Char('"') + pCondicion + QLatin1Char('"');
    // With fewer than six separators the quoted condition becomes a parameter of its own; from six
    // on it joins the last one after a blank. An empty condition is still added, as two quotes.
    parametros +=
        (parametros.count(QLatin1Char('&')) < 6 ? QStringLiteral("&") : QStringLiteral(" ")) + condicion;
    return Copy(pPath, 1, posK + 1) + CodificarK(parametros);
}

void AbrirVinculoWeb(const QString& pPath, const QString& pCondicion, int pEmpresa) {
    const QString address = ConstruirVinculoWeb(pPath, pCondicion, pEmpresa);
    {
        const TLibraryHandle params(LoadLibrary(QStringLiteral("ZelParams.dll")));
        auto setParams =
            params ? reinterpret_cast<TSetParams>(GetProcAddress(params.get(), "SetParams")) : nullptr;
        if (!setParams) throw Exception(SSinLibreriaParametros);
        setParams(OwnedBSTR(SProductoTesmar).get());
    }
    // The browser is the desktop's; a failure to start it is not reported.
    ShellOpen(address);
}

// A COD_EMPR field in the dataset decides; without the dataset or the field, the application's Tag
// supplies the company. FindField is used because it answers null where FieldByName would raise.
int EmpresaVinculo(TDataSet* pDataSet) {
    if (pDataSet)
        if (TField* field = pDataSet->FindField(QStringLiteral("COD_EMPR"))) return field->AsInteger();
    return Application->Tag();
}

// The first word is the program and the others its arguments, so "prog a b" starts prog with a, b
// and the condition. The condition stays one argument even with blanks inside. A blank path
// returns false.
bool EjecutarVinculo(const QString& pPath, const QString& pCondicion) {
    QStringList arguments = Palabras(pPath);
    if (arguments.isEmpty()) return false;
    const QString program = arguments.takeFirst();
    arguments.append(pCondicion);
    return ShellStartProgram(program, arguments);
}

// ---- field help ------------------------------------------------------------------------------

TInfoAyudaControls::TInfoAyudaControls(TLabel* pOBjectoLabel, quintptr pHandleTareas,
                                       const QString& pParametros, const QString& pPath)
    : ObjetoLabel(pOBjectoLabel), Path(pPath), Parametros(pParametros), HandleTareas(pHandleTareas) {}

TZInfoAyuda::TZInfoAyuda(TComponent* AOwner) : TComponent(AOwner) {}

TZInfoAyuda::~TZInfoAyuda() {
    // The click handlers put on the labels hold a pointer to this object, so they must be taken
    // off before it goes.
    LiberarControles();
    if (gHzelsrlocal) FreeLibrary(gHzelsrlocal);
}

void TZInfoAyuda::AsignarEventosMouseDown(const QList<TComponent*>& pLabels, const QVariantList& pPaths) {
    // Lists of different lengths change nothing, and the earlier registration stays. Otherwise it
    // is dropped first, so this call replaces it, while AsignarEventosMouseDownDLL adds to it.
    if (pLabels.size() != pPaths.size()) return;
    if (!FListaObjetosControls.empty()) LiberarControles();
    for (int i = 0; i < pLabels.size(); ++i)
        if (auto* label = qobject_cast<TLabel*>(pLabels[i]))
            GenerarInfoLabels(label, pPaths[i].toString(), 0, QString());
    AsignarEventosMouseControls();
}

void TZInfoAyuda::AsignarEventosMouseDownDLL(const QList<TComponent*>& pLabels, quintptr pHandleTareas,
                                             const QVariantList& pPaths) {
    for (int i = 0; i < pPaths.size(); ++i) {
        const QVariant& element = pPaths[i];
        // Each element is expected to be a pair of path and parameters; the parameters are what
        // later tells a library entry from a plain program.
        const bool isList =
            element.typeId() == QMetaType::QVariantList || element.typeId() == QMetaType::QStringList;
        const QVariantList pair = isList ? element.toList() : QVariantList();
        auto* label = i < pLabels.size() ? qobject_cast<TLabel*>(pLabels[i]) : nullptr;
        // A broken element is passed over; the others still register.
        if (!label || pair.size() < 2 || pair[0].isNull() || !pair[0].isValid()) continue;
        GenerarInfoLabels(label, pair[0].toString(), pHandleTareas, pair[1].toString());
    }
    AsignarEventosMouseControls();
}

void TZInfoAyuda::CrearLlavesInformacion(const QString& pStringCampos, const QString& pStringLlaves,
                                         TComponent* PLblInfo) {
    auto* label = qobject_cast<TLabel*>(PLblInfo);
    if (!label) return;
    const QStringList campos = pStringCampos.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList llaves = pStringLlaves.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (campos.isEmpty() || llaves.isEmpty()) return;
    QString linea;
    // Pairs the two lists up to the shorter one: "A;B" with "X;Y" is stored as "A,X;B,Y;". The
    // first name of a pair is the column written in the condition, the second the dataset field
    // its value is read from.
    for (int k = 0; k < qMin(campos.size(), llaves.size()); ++k)
        linea += Trim(campos[k]) + QLatin1Char(',') + Trim(llaves[k]) + QLatin1Char(';');
    // The label is stored as a QObject pointer, and CondicionEtiqueta must search with the same
    // type to find it.
    ListaObjetosLLaves.AddObject(linea, QVariant::fromValue<QObject*>(label));
}

void TZInfoAyuda::GenerarInfoLabels(TLabel* pLabel, const QString& pPath, quintptr pHandleTareas,
                                    const QString& pParametros) {
    FListaObjetosControls.push_back(
        std::make_unique<TInfoAyudaControls>(pLabel, pHandleTareas, pParametros, pPath));
}

void TZInfoAyuda::AsignarEventosMouseControls() {
    for (const auto& entry : FListaObjetosControls) {
        TLabel* label = entry->ObjetoLabel;
        if (!label) continue;
        // A label may have several entries but is hooked once. A second hook would run
        // ClickEtiqueta twice and save our own handler as the original.
        const bool hooked =
            std::any_of(FHooked.begin(), FHooked.end(), [&](const THooked& h) { return h.Label == label; });
        if (hooked) continue;
        THooked saved{label, label->OnClick, label->OnMouseEnter, label->OnMouseLeave, label->Cursor()};
        FHooked.push_back(saved);
        label->SetCursor(crHandPoint);
        // The handler the label had before is kept in the lambda and runs after ours, so the
        // form's own behaviour remains.
        label->OnMouseEnter = [label, previous = saved.OnMouseEnter](TComponent* sender) {
            label->Font()->SetColor(clBlue);
            if (previous) previous(sender);
        };
        label->OnMouseLeave = [label, previous = saved.OnMouseLeave](TComponent* sender) {
            label->Font()->SetColor(clWindowText);
            if (previous) previous(sender);
        };
        label->OnClick = [this, previous = saved.OnClick](TComponent* sender) {
            ClickEtiqueta(sender);
            if (previous) previous(sender);
        };
    }
    FByIntervalo = 0;
    gByPunteroCola = 0;
}

// Restores the saved handlers and cursors before the lists are cleared, as the originals are kept
// only there. The key pairs in ListaObjetosLLaves stay, so labels registered again still find
// them.
void TZInfoAyuda::LiberarControles() {
    for (const THooked& h : FHooked) {
        if (!h.Label) continue;
        h.Label->OnClick = h.OnClick;
        h.Label->OnMouseEnter = h.OnMouseEnter;
        h.Label->OnMouseLeave = h.OnMouseLeave;
        h.Label->SetCursor(h.Cursor);
    }
    FHooked.clear();
    FListaObjetosControls.clear();
}

QString TZInfoAyuda::CondicionEtiqueta(TLabel* pLabel) const {
    const TControlDatos datos = DatosDe(pLabel);
    const int index = ListaObjetosLLaves.IndexOfObject(QVariant::fromValue<QObject*>(pLabel));
    QString condicion;
    // Pairs registered for the label take precedence over the field of its focus control. With X
    // holding "ab" and Y holding 5, "A,X;B,Y;" gives conditions on A and B, each opened by AND;
    // text is trimmed and compared without regard to case.
    if (index >= 0) {
        for (const QString& par : ListaObjetosLLaves[index].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString campo = par.section(QLatin1Char(','), 0, 0);
            const QString llave = par.section(QLatin1Char(','), 1);
            condicion += QStringLiteral(" AND ");
            TField* field = CampoDe(datos.DataSet, llave);
            if (field->IsNull()) {
                // A null text key is compared with '0' and other null keys with 0, except
                // smallint, where the condition gathered so far is emptied and later pairs
                // continue from there.
                if (EsCampoTexto(field))
                    condicion += campo + QStringLiteral(" = ") + QStringLiteral("'0'");
                else if (field->DataType() == TFieldType::ftSmallint)
                    condicion.clear();
                else
                    condicion += campo + QStringLiteral(" = ") + QStringLiteral("0");
            } else if (EsCampoTexto(field)) {
                condicion += QStringLiteral(" UPPER(") + campo + QStringLiteral(") = ") +
                             QStringLiteral("UPPER (") + QuotedStr(Trim(field->AsString())) +
                             QStringLiteral(")");
            } else {
                condicion += campo + QStringLiteral(" = ") + QStringLiteral(" ") + field->AsString();
            }
        }
        return condicion;
    }
    // Without pairs, the focus control's own field makes the condition; no field name or a null
    // value gives an empty one.
    if (datos.DataField.isEmpty()) return condicion;
    TField* field = CampoDe(datos.DataSet, datos.DataField);
    if (field->IsNull()) return condicion;
    if (EsCampoTexto(field))
        return QStringLiteral("AND UPPER(") + datos.DataField + QStringLiteral(") = ") +
               QStringLiteral("UPPER(") + QuotedStr(field->AsString()) + QStringLiteral(")");
    return QStringLiteral("AND ") + datos.DataField + QStringLiteral(" = ") + field->AsString();
}

void TZInfoAyuda::ClickEtiqueta(TComponent* Sender) {
    auto* label = qobject_cast<TLabel*>(Sender);
    if (!label) return;
    // Copies: opening a link may run code that registers the labels again.
    std::vector<TInfoAyudaControls> entries;
    for (const auto& entry : FListaObjetosControls)
        if (entry->ObjetoLabel == label) entries.push_back(*entry);
    for (const TInfoAyudaControls& entry : entries) {
        // Built anew for each entry, so it reflects the record as it stands when that link opens.
        const QString condicion = CondicionEtiqueta(label);
        if (!EsVinculoWeb(entry.Path)) {
            // A program inside a library (an entry with parameters) is not started: no such
            // library states how its entry point is called, and a guessed call could bring the
            // host down.
            if (entry.Parametros.isEmpty()) AbrirPrograma(entry, condicion);
        } else {
            AbrirVinculoWeb(entry.Path, condicion, EmpresaVinculo(DatosDe(label).DataSet));
        }
    }
}

void TZInfoAyuda::AvisarActualizacion(const QString& path) {
    // The update library is a courtesy to the suite's local service: nothing of it may stop the
    // program from starting, so every failure here is passed over.
    if (!gHzelsrlocal) gHzelsrlocal = LoadLibrary(QStringLiteral("zelsrlocal.dll"));
    if (!gHzelsrlocal) return;
    auto actprogserv = reinterpret_cast<TActProgServ>(GetProcAddress(gHzelsrlocal, "actprogserv"));
    if (!actprogserv) return;
    const QStringList words = Palabras(path);
    actprogserv(OwnedBSTR(words.value(1)).get(), OwnedBSTR(words.value(2)).get(),
                OwnedBSTR(words.value(0)).get());
}

void TZInfoAyuda::AbrirPrograma(const TInfoAyudaControls& entry, const QString& condicion) {
    // The notice goes out before the program starts. It returns nothing, so the start follows
    // whether or not the library was there.
    AvisarActualizacion(entry.Path);
    EjecutarVinculo(entry.Path, condicion);
}
