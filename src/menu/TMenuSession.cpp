/*
 * Logs a user in to the application server and holds what the menu needs afterwards: the
 * connection, the session id, the company and the programs with their rights. LogIn drops the
 * previous session first and, when no server is named, starts the embedded one. It stores the new
 * connection and user before it reads company and programs, because both queries run through that
 * connection for that user. CompanyString later combines the two results for a module.
 */
#include "menu/TMenuSession.h"

#include "appserver/EmbeddedServer.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <QFileInfo>

namespace {

// The programs whose library is installed with this menu.
struct TInstalledProgram {
    const char16_t* Code;
    const char16_t* Library;
};
const TInstalledProgram kInstalled[] = {{u"ZPelmar", u"CPelmar.dll"}};

// Ignores case; a program that is not in the table gives an empty string.
QString InstalledLibrary(const QString& code) {
    for (const TInstalledProgram& p : kInstalled)
        if (code.compare(QStringView(p.Code), Qt::CaseInsensitive) == 0) return QString::fromUtf16(p.Library);
    return QString();
}

TParamValue Texto(const QString& name, const QString& value) {
    return {name, TFieldType::ftString, value};
}

} // namespace

TMenuSession::TMenuSession() = default;
TMenuSession::~TMenuSession() {
    LogOut();
}

// The leading :: is needed here and in the next method; without it each would call itself.
QString TMenuSession::EmbeddedPasswordFile() {
    return ::EmbeddedPasswordFile();
}

QString TMenuSession::EmbeddedDatabaseFile() {
    return ::EmbeddedDatabaseFile();
}

void TMenuSession::StartEmbeddedDatabase() {
    StartEmbeddedServer();
}

void TMenuSession::LogIn(const QString& server, const QString& user, const QString& password) {
    LogOut();
    FCreatedEmbedded = false;
    const QString computer = Trim(server);
    // Held locally until the server has given a session id. If the log-in fails before that, the
    // object stays logged out, since LogOut has already run.
    auto connection = std::make_unique<TDCOMConnection>();
    connection->SetComputerName(computer);
    if (computer.isEmpty()) {
        // Asked before the start creates the file; the flag is set only if the start did not
        // throw.
        const bool existed = QFileInfo::exists(EmbeddedDatabaseFile());
        StartEmbeddedServer();
        FCreatedEmbedded = !existed;
    }
    // " ana " is sent and stored as "ANA"; the password goes exactly as typed.
    const QString code = Trim(user).toUpper();
    const QString session = connection->LogIn(code, password);
    if (session.isEmpty())
        throw Exception(QStringLiteral("El servidor no abrió una sesión para %1").arg(code));
    FConnection = std::move(connection);
    FServer = computer;
    FUser = code;
    FPassword = password;
    FSessionId = session;
    ReadCompany();
    ReadPrograms();
}

// The server and user names are kept; LoggedIn turns false because the session id is cleared.
void TMenuSession::LogOut() {
    FConnection.reset();
    FSessionId.clear();
    FPassword.clear();
    FPrograms.clear();
    FCompany = 0;
    FCompanyName.clear();
}

void TMenuSession::ReadCompany() {
    const TDataPacketData data = FConnection->AppServer()->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT E.COD_EMPR, E.NOM_EMPR, E.EMP_DEFA FROM GN_UEMPR U, GN_EMPRE E "
                       "WHERE E.COD_EMPR = U.COD_EMPR AND U.COD_USUA = :PST_COD_USUA ORDER BY E.COD_EMPR"),
        {Texto(QStringLiteral("PST_COD_USUA"), FUser)});
    FCompany = 0;
    for (const QVariantList& row : data.Rows) {
        const bool isDefault = Trim(row.value(2).toString()) == QStringLiteral("S");
        // The first row is taken provisionally and replaced by the first one marked "S". Companies
        // 1, 3 and 5 with only 3 marked give 3; with none marked they give 1.
        if (FCompany == 0 || isDefault) {
            FCompany = row.value(0).toInt();
            FCompanyName = Trim(row.value(1).toString());
        }
        if (isDefault) break;
    }
}

void TMenuSession::ReadPrograms() {
    const TDataPacketData data = FConnection->AppServer()->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT P.COD_PROG, P.NOM_PROG, S.TIP_USUA, S.FLA_PERM FROM GN_PROGR P, SV_PERMI S "
                       "WHERE S.COD_PROG = P.COD_PROG AND S.COD_USUA = :PST_COD_USUA ORDER BY P.NOM_PROG"),
        {Texto(QStringLiteral("PST_COD_USUA"), FUser)});
    FPrograms.clear();
    for (const QVariantList& row : data.Rows) {
        TMenuProgram program;
        program.Code = Trim(row.value(0).toString());
        program.Name = Trim(row.value(1).toString());
        program.TipoUsuario = Trim(row.value(2).toString());
        program.Permisos = Trim(row.value(3).toString());
        program.Library = InstalledLibrary(program.Code);
        FPrograms.append(program);
    }
}

// The pointer leads into FPrograms, so it must not be kept across a LogIn or LogOut; null when the
// code is not listed.
const TMenuProgram* TMenuSession::FindProgram(const QString& code) const {
    for (const TMenuProgram& p : FPrograms)
        if (p.Code.compare(code, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QString TMenuSession::CompanyString(const TMenuProgram& program) const {
    if (FCompany == 0) return QString();
    // Joined without separators: company 12, type "C" and permissions "SN" give "12CSN".
    return QString::number(FCompany) + program.TipoUsuario + program.Permisos;
}
