#include "module/host/Gn_globa.h"

#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/WideStrings.h"

#include <QStringList>

QString gStProtocolo;
QString gStSesion;
QString gStServidor;
QString gStUsuarioHost;
QString gStClaveHost;
QString gStEmpresaHost;
QString gStCriterio;
QString gStVersionCliente;
QString gStFechaCliente;

const QString gStServerGUID = QStringLiteral("{46881203-A1C0-4461-A0D4-9ACBF1446950}");
const QString gStServerName = QStringLiteral("ZPelmar.ZPelmarDmr");
// This value and the next two repeat the constants of CPelmar.cpp: the BSTR getters copy these,
// the wide-pointer getters return the addresses of those, so both sets have to change together.
const QString gStServerGUIDNet = QStringLiteral("{2C112C9A-E741-4559-A6C6-6398F24C4979}");
const QString gStServerNameNet = QStringLiteral("ZPelmarBD.ZPelmar");
const QString gStPublicKeyToken = QStringLiteral("5b07d19e84c6a0f3");

QString gStUsuarioWindows;
QString gStUsuario;
QString gStClave;
QString gStEmpresa;
QString gStEmpresaInicial;
QString gStTipoUsuario;
qint16 gSmPosTipo = 0;
bool gBoCriterioCampo = false;

QString gStPrograma;

namespace {

// Counts control characters as blanks too, but not the no-break space U+00A0, which
// QString::trimmed would remove.
bool IsBlank(QChar c) { return c <= QLatin1Char(' '); }

QString TrimBlanks(const QString& s) {
    int first = 0, last = int(s.size()) - 1;
    while (first <= last && IsBlank(s[first])) ++first;
    while (last >= first && IsBlank(s[last])) --last;
    return s.mid(first, last - first + 1);
}

}  // namespace

// Splits the text into quoted tokens and blank-separated words, consuming S from the front, then
// reuses S for the result. Given "AND X=1" foo, with those quotes, the tokens are AND X=1 and foo,
// and S ends as AND X=1.
void ParseCriteria(QString& S) {
    const QChar quote(u'"');
    QStringList tokens;
    while (!TrimBlanks(S).isEmpty()) {
        if (S.startsWith(quote)) {
            const qsizetype close = S.indexOf(quote, 1);
            // An unclosed quote takes the rest of the text as its token.
            tokens.append(TrimBlanks(close < 0 ? S.mid(1) : S.mid(1, close - 1)));
            S = close < 0 ? QString() : TrimBlanks(S.mid(close + 1));
            continue;
        }
        const QString whole = TrimBlanks(S);
        QString token;
        bool ended = false;
        for (const QChar c : std::as_const(S)) {
            if (!IsBlank(c) && c != quote) token += c;
            // A blank ends a word; the last word has none after it, so it ends once it equals all
            // the text that is left.
            if (IsBlank(c) || TrimBlanks(token) == whole) {
                ended = true;
                break;
            }
        }
        token = TrimBlanks(token);
        if (!ended) {
            // A quote inside an unquoted word keeps the token from ever matching the rest of the
            // text; take what remains as the last token instead of looping for ever.
            tokens.append(token);
            S.clear();
            continue;
        }
        tokens.append(token);
        if (!token.isEmpty()) {
            const qsizetype at = S.indexOf(token);
            if (at >= 0) S.remove(at, token.size());
        }
        S = TrimBlanks(S);
    }
    S.clear();
    // Walking backwards lets the earliest match overwrite later ones, and removing an entry does
    // not shift those still to be visited.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (tokens[i].toUpper().startsWith(QLatin1String("AND"))) {
            S = tokens[i];
            tokens.removeAt(i);
        }
    }
}

void ClearSessionContext() {
    for (QString* value : {&gStProtocolo, &gStSesion, &gStServidor, &gStUsuarioHost, &gStClaveHost,
                           &gStEmpresaHost, &gStCriterio, &gStVersionCliente, &gStFechaCliente,
                           &gStUsuarioWindows, &gStUsuario, &gStClave, &gStEmpresa, &gStEmpresaInicial,
                           &gStTipoUsuario, &gStPrograma})
        value->clear();
    gSmPosTipo = 0;
    gBoCriterioCampo = false;
}

namespace {

using TGetParams = void (*)(BSTR*);
using TSetParams = void (*)(BSTR);

QString ConsumirParametros() {
    // Loaded at every check and kept, as the suite's libraries are.
    HMODULE library = LoadLibrary(QStringLiteral("ZelParams.dll"));
    if (!library) return QString();
    auto getParams = reinterpret_cast<TGetParams>(GetProcAddress(library, "GetParams"));
    auto setParams = reinterpret_cast<TSetParams>(GetProcAddress(library, "SetParams"));
    // Parameters that cannot be consumed would let every later start pass: a library without
    // both entry points counts as none.
    if (!getParams || !setParams) return QString();
    BSTR value = nullptr;
    getParams(&value);
    const QString parametros = BSTRToQString(value);
    SysFreeString(value);
    setParams(OwnedBSTR(QString()).get());
    return parametros;
}

QString ConsumirMarca() {
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    QString marca;
    // The key is opened only if it exists and is not created, so a missing key yields an empty
    // mark; the value is read before it is overwritten.
    if (registry.KeyExists(QStringLiteral("CoSymUndoAsq")) &&
        registry.OpenKey(QStringLiteral("CoSymUndoAsq"), false)) {
        marca = registry.ReadString(QStringLiteral("CusVerK"));
        registry.WriteString(QStringLiteral("CusVerK"), QString());
    }
    registry.CloseKey();
    return marca;
}

}  // namespace

void VerificarLanzamiento(int pInResultadoLogin) {
    // Both traces are consumed before the test, so finding one does not leave the other for a
    // later start. With both empty, code 2 raises and code 0 passes.
    const QString parametros = ConsumirParametros();
    const QString marca = ConsumirMarca();
    if (parametros.isEmpty() && marca.isEmpty() && pInResultadoLogin == 2)
        throw Exception(QStringLiteral(
            "No ha ejecutado el programa a través del Menú TESMAR HCM o el tiempo de sesión ha sido superado."));
}
