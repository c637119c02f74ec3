#include "appserver/DispatchMethods.h"

#include "appserver/Journal.h"
#include "appserver/PasswordHash.h"
#include "appserver/ServerConnection.h"
#include "appserver/SqlText.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>

namespace {

TParamValue Text(const char* name, const QString& value) {
    return {QString::fromLatin1(name), TFieldType::ftString, value};
}
TParamValue Small(const char* name, int value) {
    return {QString::fromLatin1(name), TFieldType::ftSmallint, value};
}

// Cuts the time to whole seconds, 10:15:07.840 to 10:15:07, so that a start time written to the
// database can be found again by equality and two starts within a second look the same.
QDateTime ServerNow() {
    QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

/// The companies the user may work in, by code, with their names.
QList<QPair<int, QString>> UserCompanies(SqlBackend& db, const QString& user) {
    // UPPER on the column matches only a parameter already in upper case, hence the toUpper below.
    // The order by code also decides the default company at log-in.
    const SqlResult r =
        db.Execute(QStringLiteral("SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U "
                                  "JOIN GN_EMPRE E ON E.COD_EMPR = U.COD_EMPR "
                                  "WHERE UPPER(U.COD_USUA) = :PST_COD_USUA ORDER BY E.COD_EMPR"),
                   {Text("PST_COD_USUA", user.toUpper())});
    QList<QPair<int, QString>> companies;
    for (const QVariantList& row : r.Rows)
        companies.append({row.at(0).toInt(), row.at(1).toString().trimmed()});
    return companies;
}

bool UserHasCompany(SqlBackend& db, const QString& user, int company) {
    const SqlResult r = db.Execute(
        QStringLiteral(
            "SELECT 1 FROM GN_UEMPR WHERE UPPER(COD_USUA) = :PST_COD_USUA AND COD_EMPR = :PSM_COD_EMPR"),
        {Text("PST_COD_USUA", user.toUpper()), Small("PSM_COD_EMPR", company)});
    return !r.Rows.isEmpty();
}

[[noreturn]] void RefuseCompany(const QString& user, int company) {
    throw Exception(
        QStringLiteral("El usuario %1 no tiene permisos para la empresa %2").arg(user).arg(company));
}

/// The request with its password slot blanked: arguments go back to the caller, secrets do not.
QVariantList WithoutSecret(QVariantList request, int passwordIndex) {
    if (passwordIndex < request.size()) request[passwordIndex] = QString();
    return request;
}

// -- ProgramLogin ------------------------------------------------------------------------------

int ProgramLogin(ServerConnection& c, QVariantList& args) {
    const QVariantList request = args.value(0).toList();
    args = {WithoutSecret(request, 2), Unassigned(), QString()};
    auto fail = [&](const QString& message) {
        args[2] = message;
        return 1;
    };
    const QString sessionId = request.value(0).toString().trimmed();
    const QString user = request.value(1).toString().trimmed().toUpper();
    const QString password = request.value(2).toString();
    const int requestedCompany = request.value(4).toInt();
    const QString program = request.value(5).toString().trimmed();
    const QString clientAddress = request.value(6).toString().trimmed();
    const QString protocol = request.value(7).toString().trimmed();

    if (user.isEmpty()) return fail(QStringLiteral("No se indicó el usuario de conexión"));
    SqlBackend& db = c.Db();
    // The same answer for an unknown user and a wrong password.
    bool passwordOk = false;
    try {
        passwordOk = c.CheckPassword(user, password);
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception& e) {
        return fail(e.Message());
    }
    if (!passwordOk) return fail(QStringLiteral("Usuario o clave inválidos"));
    const SqlResult programs =
        db.Execute(QStringLiteral("SELECT COD_PROG FROM GN_PROGR WHERE UPPER(COD_PROG) = :PST_COD_PROG"),
                   {Text("PST_COD_PROG", program.toUpper())});
    if (programs.Rows.isEmpty())
        return fail(QStringLiteral("El programa %1 no está registrado en el sistema").arg(program));
    const std::optional<SessionRights> rights = LoadUserRights(db, user, program);
    if (!rights) {
        c.Drop();
        return fail(InactiveUserMessage(user));
    }
    const QList<QPair<int, QString>> companies = UserCompanies(db, user);

    // The password is right: without a live session of this user for this start the connection
    // still gets one, but the caller learns that the start did not come with a valid session.
    int code = 0;
    const std::optional<SessionRecord> existing = FindSession(db, sessionId);
    if (existing && existing->User == user) {
        c.Adopt(*existing);
    } else {
        code = 2;
        c.Adopt(CreateSession(db, user, c.Core().Options().SessionLifetimeSeconds,
                              clientAddress.isEmpty() ? c.Peer() : clientAddress));
    }
    // A company the user may not use (or none) starts the session in the user's first company.
    const int company = rights->MayUseCompany(requestedCompany)
                            ? requestedCompany
                            : (companies.isEmpty() ? 0 : companies.first().first);
    c.SetCompany(company);
    SetSessionAppServer(db, c.Session().Id, c.Protocol.isEmpty() ? protocol : c.Protocol, c.AppServerName);

    // Without rights in the program the connection keeps the program, so that nothing of it
    // works: every data call checks the rights of the connection's program.
    QString accessMessage;
    bool blocked = false;
    const SqlResult permission = db.Execute(
        QStringLiteral("SELECT TIP_USUA, FLA_PERM FROM SV_PERMI "
                       "WHERE UPPER(COD_USUA) = :PST_COD_USUA AND UPPER(COD_PROG) = :PST_COD_PROG"),
        {Text("PST_COD_USUA", user), Text("PST_COD_PROG", program.toUpper())});
    QString type = QStringLiteral("A");
    QString flags = QStringLiteral("NNNNNNNNN");
    if (!rights->ProgramAllowed || permission.Rows.isEmpty()) {
        accessMessage = QStringLiteral("El usuario %1 no tiene acceso al programa %2").arg(user, program);
        blocked = true;
    } else {
        type = permission.Rows.first().at(0).toString().trimmed().toUpper();
        flags = permission.Rows.first().at(1).toString().trimmed().toUpper().leftJustified(9, u'N', true);
    }

    c.Program = program.toUpper();
    c.ProgramStarted = ServerNow();
    const QList<TParamValue> entry{
        Text("PST_IDE_SESI", c.Session().Id),
        Text("PST_COD_PROG", c.Program),
        {QStringLiteral("PDT_FEC_ENTR"), TFieldType::ftDateTime, c.ProgramStarted}};
    const QString entryKey =
        QStringLiteral(" FROM SV_SALID WHERE IDE_SESI = :PST_IDE_SESI AND COD_PROG = :PST_COD_PROG "
                       "AND FEC_ENTR = :PDT_FEC_ENTR");
    // Starts of one program within the same second of one session are one entry.
    if (db.Execute(QStringLiteral("SELECT 1") + entryKey, entry).Rows.isEmpty()) {
        try {
            db.Execute(QStringLiteral("INSERT INTO SV_SALID (IDE_SESI, COD_PROG, FEC_ENTR) "
                                      "VALUES (:PST_IDE_SESI, :PST_COD_PROG, :PDT_FEC_ENTR)"),
                       entry);
        } catch (const EDatabaseError&) {
            // Another connection of the session recorded the same start meanwhile; the record of
            // entries must never refuse a log-in.
        }
    }

    QStringList codes, names;
    for (const auto& [code_, name] : companies) {
        codes << QString::number(code_);
        // The client splits the names at commas; one inside a name would shift every pair after it.
        names << QString(name).replace(u',', u' ');
    }
    const AppServerCore& core = c.Core();
    args[1] = QVariantList{
        core.EngineCode(),                                  // 0 engine
        core.DatabaseName(),                                // 1 database
        core.ServerName(),                                  // 2 server
        accessMessage,                                      // 3 access message
        blocked,                                            // 4 access blocked
        Null(),                                             // 5 not used
        !companies.isEmpty(),                               // 6 has companies
        codes.join(u','),                                   // 7 company codes
        names.join(u','),                                   // 8 company names
        kAppServerVersion,                                  // 9 server version
        ServerNow().toString(QStringLiteral("dd/MM/yyyy")), // 10 server date
        QString::number(company) + type + flags,            // 11 permission string
        core.Options().SessionLifetimeSeconds / 60,         // 12 session minutes
        QStringLiteral("dd/mm/yyyy"),                       // 13 short date format
        core.Options().WorkerThreads,                       // 14 worker threads
        false,                                              // 15 trace
    };
    return code;
}

// -- EjecutarSQL -------------------------------------------------------------------------------

int EjecutarSQL(ServerConnection& c, QVariantList& args) {
    const QVariantList request = args.value(0).toList();
    args = {request, Unassigned(), QString()};
    try {
        const QString sql = request.value(0).toString();
        if (sql.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("No se recibió la sentencia SQL"));
        const QStringList names = StatementParameters(sql, c.Db().Dialect());
        if (request.size() - 1 < names.size())
            throw EDatabaseError(QStringLiteral("La sentencia tiene %1 parámetros y se recibieron %2 valores")
                                     .arg(names.size())
                                     .arg(request.size() - 1));
        QList<TParamValue> params;
        for (qsizetype i = 0; i < names.size(); ++i)
            params.append({names[i], TFieldType::ftUnknown, request.at(i + 1)});
        const SqlAccess access = c.ClientAccess();
        SqlBackend& db = c.Db();
        // The statement and its journal entry are kept together or not at all.
        const ScopedSqlAccess scoped(db, access);
        db.Begin();
        SqlResult r;
        try {
            r = db.Execute(sql, params);
            const QString keyword = SqlLeadingKeyword(sql, db.Dialect());
            if (keyword != u"SELECT" && keyword != u"VALUES")
                WriteJournal(db, access, u'S', ResolveSqlTable(sql, db.Dialect()), r.RowsAffected);
            db.Commit();
        } catch (...) {
            db.Rollback();
            throw;
        }
        args[1] = QVariantList{qlonglong(r.RowsAffected)};
        return 0;
    } catch (const Exception& e) {
        args[2] = e.Message();
        return 1;
    }
}

// -- GenerarRMT --------------------------------------------------------------------------------

int GenerarRMT(ServerConnection& c, QVariantList& args) {
    const QVariantList request = args.value(0).toList();
    // Unlike EjecutarSQL, this handler throws on failure, since its return value is the number
    // itself. args stay as they were.
    if (request.size() < 3) throw Exception(QStringLiteral("GenerarRMT espera [empresa, tabla, columna]"));
    const int company = request.at(0).toInt();
    const QString table = request.at(1).toString().trimmed().toUpper();
    const QString column = request.at(2).toString().trimmed().toUpper();
    if (company != 0 && !UserHasCompany(c.Db(), c.Session().User, company))
        RefuseCompany(c.Session().User, company);
    SqlBackend& db = c.Db();
    // Only real columns of real tables are ever written into the statement.
    const QList<TFieldDesc> columns = IsSqlIdentifier(table) ? db.TableColumns(table) : QList<TFieldDesc>();
    const bool hasColumn =
        IsSqlIdentifier(column) &&
        std::any_of(columns.begin(), columns.end(), [&](const TFieldDesc& f) { return f.Name == column; });
    if (!hasColumn)
        throw Exception(
            QStringLiteral("No se puede numerar la columna %1 de la tabla %2").arg(column, table));
    // A table with a company column is numbered within the company; otherwise the maximum spans
    // the whole table.
    const bool perCompany = std::any_of(columns.begin(), columns.end(), [](const TFieldDesc& f) {
        return f.Name == QStringLiteral("COD_EMPR");
    });
    const QString maxSql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table) +
                           (perCompany ? QStringLiteral(" WHERE COD_EMPR = :PSM_COD_EMPR") : QString());
    // COD_EMPR has to stay first: the MAX query takes key.first() as its only parameter.
    const QList<TParamValue> key{Small("PSM_COD_EMPR", company), Text("PST_NOM_TABL", table),
                                 Text("PST_NOM_COLU", column)};
    const QString where = QStringLiteral(
        " WHERE COD_EMPR = :PSM_COD_EMPR AND NOM_TABL = :PST_NOM_TABL AND NOM_COLU = :PST_NOM_COLU");

    // The counter row is locked by the UPDATE (a write transaction on SQLite) until the commit,
    // so concurrent callers, in this process or another, queue behind it. Two first callers may
    // both find no counter row; the loser's INSERT fails on the key and it tries again.
    for (int attempt = 0;; ++attempt) {
        // Each attempt has a transaction of its own, because the failed INSERT has to be rolled
        // back before the next try.
        db.Begin();
        try {
            // Comes before the MAX query so that the lock is held when the highest number is read.
            const SqlResult bumped =
                db.Execute(QStringLiteral("UPDATE SV_NUMER SET ULT_NUME = ULT_NUME + 1") + where, key);
            const SqlResult highest = db.Execute(maxSql, {key.first()});
            // MAX over no rows gives NULL, which counts as 0, so the first number is 1.
            const qint64 stored = highest.Rows.isEmpty() || VarIsNull(highest.Rows.first().at(0))
                                      ? 0
                                      : highest.Rows.first().at(0).toLongLong();
            qint64 next = stored + 1;
            // No row was updated, so the counter is started at the table's next number: a maximum
            // of 41 stores and returns 42.
            if (bumped.RowsAffected == 0) {
                db.Execute(
                    QStringLiteral("INSERT INTO SV_NUMER (COD_EMPR, NOM_TABL, NOM_COLU, ULT_NUME) "
                                   "VALUES (:PSM_COD_EMPR, :PST_NOM_TABL, :PST_NOM_COLU, :PIN_ULT_NUME)"),
                    key + QList<TParamValue>{{QStringLiteral("PIN_ULT_NUME"), TFieldType::ftInteger, next}});
            } else {
                const SqlResult counter =
                    db.Execute(QStringLiteral("SELECT ULT_NUME FROM SV_NUMER") + where, key);
                // This is the counter after the increment. From 10 it becomes 11: with a maximum
                // of 8 the number is 11, with a maximum of 25 it is 26 and the counter is moved up
                // to 26.
                const qint64 counted = counter.Rows.first().at(0).toLongLong();
                // Rows numbered without the server (imports, demo data) must not be handed out again.
                if (counted > stored) {
                    next = counted;
                } else {
                    db.Execute(QStringLiteral("UPDATE SV_NUMER SET ULT_NUME = :PIN_ULT_NUME") + where,
                               key + QList<TParamValue>{
                                         {QStringLiteral("PIN_ULT_NUME"), TFieldType::ftInteger, next}});
                }
            }
            // From here on the number is used up, even if the caller never stores a row with it;
            // gaps are possible.
            db.Commit();
            return int(next);
        } catch (const EDatabaseError&) {
            db.Rollback();
            // Attempts count from 0, so the sixth failure goes to the caller. Other database
            // errors are retried in the same way.
            if (attempt >= 5) throw;
        }
    }
}

// -- the others --------------------------------------------------------------------------------

void AsignaEmpresa(ServerConnection& c, QVariantList& args) {
    // The company comes either as a plain value or as the first element of a list; a missing value
    // gives 0, which passes without a check.
    const QVariant value = args.value(0);
    const int company = VarIsArray(value) ? value.toList().value(0).toInt() : value.toInt();
    if (company != 0 && !UserHasCompany(c.Db(), c.Session().User, company))
        RefuseCompany(c.Session().User, company);
    c.SetCompany(company);
}

void ActualizarSalidas(ServerConnection& c, QVariantList& args) {
    const QString program = args.value(0).toString().trimmed().toUpper();
    // Entries already closed keep their time; all open ones of this program in the session are
    // closed with the same one.
    c.Db().Execute(
        QStringLiteral("UPDATE SV_SALID SET FEC_SALI = :PDT_FEC_SALI "
                       "WHERE IDE_SESI = :PST_IDE_SESI AND COD_PROG = :PST_COD_PROG AND FEC_SALI IS NULL"),
        {{QStringLiteral("PDT_FEC_SALI"), TFieldType::ftDateTime, ServerNow()},
         Text("PST_IDE_SESI", c.Session().Id),
         Text("PST_COD_PROG", program)});
}

void SetAppserver(ServerConnection& c, QVariantList& args) {
    // Allowed before log-in, when there is no session to write to: the values then wait on the
    // connection and ProgramLogin stores them.
    c.Protocol = args.value(0).toString().trimmed();
    c.AppServerName = args.value(1).toString().trimmed();
    if (c.Authenticated()) SetSessionAppServer(c.Db(), c.Session().Id, c.Protocol, c.AppServerName);
}

int Generic(ServerConnection& c, QVariantList& args) {
    const QVariantList request = args.value(0).toList();
    const QString name = request.value(0).toString().trimmed();
    QVariantList results;
    QString error;
    int code = 1;
    const RemoteFunction* function = c.Core().RemoteFunctions().Find(name);
    if (!function) {
        error = QStringLiteral("La función remota '%1' no existe en el servidor").arg(name);
    } else {
        try {
            code = (*function)(c, request.mid(1), results, error);
        } catch (const Exception& e) {
            code = 1;
            error = e.Message();
        }
    }
    // The error text is first, so results begin at index 1: results 7 and 9 give ["", 7, 9] when
    // error is empty.
    QVariantList reply{error};
    reply.append(results);
    args = {request, reply};
    return code;
}

int BuscarPathProgramaArreglo(ServerConnection& c, QVariantList& args) {
    // [0] [codes as one text], [1] log-in text, [2] type letter, [3] user, [4] reply. The log-in
    // text carries the password; the session already vouches for the caller, so it is not used.
    const QVariant first = args.value(0);
    const QString codesText = VarIsArray(first) ? first.toList().value(0).toString() : first.toString();
    QStringList paths;
    // Blank codes are skipped, but an unknown program adds an empty path, so paths keep the order
    // of the codes: "A,,B" with B unknown gives A's path and a trailing comma.
    for (QString code : codesText.split(u',')) {
        code = code.trimmed();
        code.remove(u'"');
        code = code.trimmed();
        if (code.isEmpty()) continue;
        const SqlResult r = c.Db().Execute(
            QStringLiteral("SELECT RUT_PROG FROM GN_PROGR WHERE UPPER(COD_PROG) = :PST_COD_PROG"),
            {Text("PST_COD_PROG", code.toUpper())});
        paths << (r.Rows.isEmpty() || VarIsNull(r.Rows.first().at(0))
                      ? QString()
                      : r.Rows.first().at(0).toString().trimmed());
    }
    // The slots written below must exist; a call with fewer arguments is filled up to five.
    while (args.size() < 5)
        args.append(Unassigned());
    // Blanks the log-in text, so that the password in it is not sent back.
    args[1] = QString();
    args[4] = QVariantList{paths.join(u',')};
    return 0;
}

QVariant RunProgramLogin(ServerConnection& c, QVariantList& args) {
    return ProgramLogin(c, args);
}
QVariant RunSetAppserver(ServerConnection& c, QVariantList& args) {
    SetAppserver(c, args);
    return Unassigned();
}
QVariant RunAsignaEmpresa(ServerConnection& c, QVariantList& args) {
    AsignaEmpresa(c, args);
    return Unassigned();
}
QVariant RunBuscarFechaServidor(ServerConnection&, QVariantList&) {
    return ServerNow();
}
QVariant RunActualizarSalidas(ServerConnection& c, QVariantList& args) {
    ActualizarSalidas(c, args);
    return Unassigned();
}
QVariant RunEjecutarSQL(ServerConnection& c, QVariantList& args) {
    return EjecutarSQL(c, args);
}
QVariant RunGeneric(ServerConnection& c, QVariantList& args) {
    return Generic(c, args);
}
QVariant RunGenerarRMT(ServerConnection& c, QVariantList& args) {
    return GenerarRMT(c, args);
}
QVariant RunBuscarPathProgramaArreglo(ServerConnection& c, QVariantList& args) {
    return BuscarPathProgramaArreglo(c, args);
}

// Every method the server answers, with who may call it: the log-in and the naming of the server
// behind a bridge come before any session; numbering and client SQL need a program the user has
// rights in (their statements are checked further against the program's tables and flags).
const DispatchMethod kDispatchMethods[] = {
    {u"ProgramLogin", DispatchAccess::Anyone, RunProgramLogin},
    {u"Set_Appserver", DispatchAccess::Anyone, RunSetAppserver},
    {u"AsignaEmpresa", DispatchAccess::Session, RunAsignaEmpresa},
    {u"BuscarFechaServidor", DispatchAccess::Session, RunBuscarFechaServidor},
    {u"ActualizarSalidas", DispatchAccess::Session, RunActualizarSalidas},
    {u"Generic", DispatchAccess::Session, RunGeneric},
    {u"BuscarPathProgramaArreglo", DispatchAccess::Session, RunBuscarPathProgramaArreglo},
    {u"EjecutarSQL", DispatchAccess::Program, RunEjecutarSQL},
    {u"GenerarRMT", DispatchAccess::Program, RunGenerarRMT},
};

} // namespace

const DispatchMethod* FindDispatchMethod(const QString& name) {
    for (const DispatchMethod& m : kDispatchMethods)
        if (name == QStringView(m.Name)) return &m;
    return nullptr;
}

QStringList StatementParameters(const QString& sql, SqlDialect dialect) {
    const SqlTranslation t = TranslateSqlParams(sql, dialect);
    if (t.MultipleStatements)
        throw EDatabaseError(QStringLiteral("Solo se admite una sentencia SQL por llamada"));
    return t.ParamNames;
}

QVariant DispatchCall(ServerConnection& c, const QString& method, QVariantList& args) {
    const DispatchMethod* m = FindDispatchMethod(method);
    if (!m)
        throw Exception(QStringLiteral("El servidor de aplicaciones no tiene el método '%1'").arg(method));
    switch (m->Access) {
    case DispatchAccess::Anyone:
        break;
    case DispatchAccess::Session:
        c.RequireSession();
        break;
    case DispatchAccess::Program:
        c.RequireProgram();
        break;
    }
    return m->Run(c, args);
}
