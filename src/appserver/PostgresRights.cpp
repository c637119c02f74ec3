/*
 * Compares the rights PostgreSQL's catalogs show for the client role with those the tables and
 * SV_PRTAB call for, and rewrites them when they differ. ReadCatalog gathers the present state in
 * a Catalog, Expected computes what each table should have, InPlace compares the two, and Script
 * turns the same Catalog into SQL. Expected and Script both take their policies from PoliciesOf,
 * so what is made and what is checked agree. The role must exist before the catalogs are read,
 * because the privilege queries name it. After a rewrite the catalogs are read once more, and a
 * remaining difference is an error.
 */
#include "appserver/PostgresRights.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>

namespace {

// Policy names carry the version of their expressions: a server with other expressions makes
// them again on start.
constexpr int kPolicyVersion = 2;

// Both names go into statements unquoted as well as inside string literals that are compared with
// catalog names, so they must stay plain lower-case identifiers: PostgreSQL folds the unquoted
// form to lower case, the literal form not.
const QString kRole = QString::fromLatin1(kPostgresClientRole);
const QString kViews = QString::fromLatin1(kPostgresClientViews);

// Functions every role may call by default that a client must not: set_config would change the
// settings the policies read (and the role), the large-object ones write outside any table, and
// a lock held for the session would outlive the call on a pooled connection.
const QStringList kRevokedFunctions{
    QStringLiteral("pg_catalog.set_config(text, text, boolean)"), QStringLiteral("pg_catalog.lo_creat(integer)"),
    QStringLiteral("pg_catalog.lo_create(oid)"), QStringLiteral("pg_catalog.lo_from_bytea(oid, bytea)"),
    QStringLiteral("pg_catalog.lo_import(text)"), QStringLiteral("pg_catalog.lo_import(text, oid)"),
    QStringLiteral("pg_catalog.lo_export(oid, text)"), QStringLiteral("pg_catalog.pg_advisory_lock(bigint)"),
    QStringLiteral("pg_catalog.pg_advisory_lock(integer, integer)"),
    QStringLiteral("pg_catalog.pg_advisory_lock_shared(bigint)"),
    QStringLiteral("pg_catalog.pg_advisory_lock_shared(integer, integer)"),
    QStringLiteral("pg_catalog.pg_try_advisory_lock(bigint)"),
    QStringLiteral("pg_catalog.pg_try_advisory_lock(integer, integer)"),
    QStringLiteral("pg_catalog.pg_try_advisory_lock_shared(bigint)"),
    QStringLiteral("pg_catalog.pg_try_advisory_lock_shared(integer, integer)")};

// Doubles embedded quotes, so a'b becomes 'a''b'. The copy is needed because replace changes the
// string it is called on.
QString Literal(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString Identifier(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The second argument, true, makes a setting that was never set read as null instead of raising an
// error. A condition built on null is not true, so a call without settings sees and writes no row
// that depends on them.
QString Setting(const char* name) {
    return QStringLiteral("current_setting('tesmar.%1', true)").arg(QLatin1String(name));
}

// The conditions of rows read take their setting once per statement (an init plan), not once
// per row; those of new rows, usually one per statement, read it directly, which costs less.
QString CompanyCondition() {
    // The setting holds an array literal: with {1,3} the rows of companies 1 and 3 pass. NULLIF
    // turns an empty setting into null, since casting '' to int[] would be an error. The outer
    // cast makes ANY take an array; without it ANY (SELECT ...) would compare COD_EMPR with whole
    // arrays, one per row.
    return QStringLiteral("COD_EMPR = ANY ((SELECT NULLIF(%1, '')::int[])::int[])").arg(Setting("empresas"));
}
QString NewRowCompanyCondition() {
    return QStringLiteral("COD_EMPR = ANY (NULLIF(%1, '')::int[])").arg(Setting("empresas"));
}
QString OwnRowCondition() {
    // Only the column is upper-cased and stripped of its padding, so the setting must already hold
    // the user in upper case without trailing blanks.
    return QStringLiteral("upper(rtrim(COD_USUA)) = (SELECT %1)").arg(Setting("usuario"));
}
QString ProgramCondition() {
    // An unset setting gives null and an empty one gives false; both hide the rows.
    return QStringLiteral("(SELECT %1) <> ''").arg(Setting("programa"));
}
QString WriteCondition(const QString& table, QChar kind) {
    return QStringLiteral("position(%1 IN %2) > 0").arg(Literal(u',' + table + u'=' + kind + u','), Setting("escritura"));
}

// Drops empty parts, so callers can pass an empty string for a condition that does not apply. Each
// part gets its own parentheses, as in (a) AND (b); with nothing left the result is true, which
// lets every row pass.
QString And(QStringList parts) {
    parts.removeAll(QString());
    return parts.isEmpty() ? QStringLiteral("true") : u'(' + parts.join(QStringLiteral(") AND (")) + u')';
}

/// One table as the catalogs have it, or as it should be.
struct TableRights {
    bool Company = false;
    bool Secure = false;   // row-level security enabled
    QString Policies;      // names, sorted, comma separated
    QString Grants;        // S (or C: some columns) and I, M, D; "-" for each missing
    bool operator==(const TableRights&) const = default;
};

// Sql is the part of CREATE POLICY after the name, with its leading blank, so Script can append it
// directly.
struct Policy {
    QString Name;
    QString Sql;
};

QString PolicyName(const char* verb, bool company) {
    // Gives tesmar_lee_2e for a table with a company column and tesmar_lee_2 for one without. The
    // suffix makes the names differ when a table gains or loses COD_EMPR, and so gets its policies
    // made again.
    return QStringLiteral("tesmar_%1_%2%3").arg(QLatin1String(verb)).arg(kPolicyVersion).arg(company ? "e" : "");
}

/// The policies of a client-visible table: its reads and each kind of write some program lists.
QList<Policy> PoliciesOf(const QString& table, bool company, const QString& kinds) {
    // A default SqlAccess answers for the table alone, independent of any call. Tables it lets
    // through are readable without a program in the settings.
    const bool catalogue = SqlAccess{}.MayReadWithoutProgram(table);
    const QString read = And({company ? CompanyCondition() : QString(),
                              table == u"SV_PERMI" ? OwnRowCondition() : QString(),
                              catalogue ? QString() : ProgramCondition()});
    const QString newRow = company ? NewRowCompanyCondition() : QString();
    const QString on = QStringLiteral(" ON %1 FOR %2 TO %3 ");
    QList<Policy> policies{{PolicyName("lee", company), on.arg(table, QStringLiteral("SELECT"), kRole) +
                                                            QStringLiteral("USING (%1)").arg(read)}};
    if (kinds.contains(u'I'))
        policies << Policy{PolicyName("inserta", company),
                           on.arg(table, QStringLiteral("INSERT"), kRole) +
                               QStringLiteral("WITH CHECK (%1)").arg(And({newRow, WriteCondition(table, u'I')}))};
    // The write condition stands only in WITH CHECK: an update the call may not make finds its
    // rows and then fails with an error, rather than quietly changing none. The new row is checked
    // for its company too, so a row cannot be moved to a company outside the setting.
    if (kinds.contains(u'M'))
        policies << Policy{PolicyName("modifica", company),
                           on.arg(table, QStringLiteral("UPDATE"), kRole) +
                               QStringLiteral("USING (%1) WITH CHECK (%2)")
                                   .arg(read, And({newRow, WriteCondition(table, u'M')}))};
    // DELETE has no new row and takes no WITH CHECK, so the write condition joins USING; a delete
    // the call may not make touches no rows.
    if (kinds.contains(u'D'))
        policies << Policy{PolicyName("borra", company),
                           on.arg(table, QStringLiteral("DELETE"), kRole) +
                               QStringLiteral("USING (%1)").arg(And({read, WriteCondition(table, u'D')}))};
    return policies;
}

// Spells the grants exactly as ReadCatalog's query does, since the two strings are compared: kinds
// "IM" gives "SIM-", and GN_USUAR with "M" gives "C-M-".
QString ExpectedGrants(const QString& table, const QString& kinds) {
    if (IsPrivateTable(table)) return QStringLiteral("----");
    // The mailbox passwords of GN_USUAR are read through the view, which shows only the user's own.
    return QString(table == u"GN_USUAR" ? u'C' : u'S') + (kinds.contains(u'I') ? u'I' : u'-') +
           (kinds.contains(u'M') ? u'M' : u'-') + (kinds.contains(u'D') ? u'D' : u'-');
}

TableRights Expected(const QString& table, bool company, const QString& kinds) {
    TableRights t;
    t.Company = company;
    // Private tables have row-level security enabled as well, but no policies, which by itself
    // shows no rows to a role that does not own them.
    t.Secure = true;
    QStringList names;
    if (!IsPrivateTable(table))
        for (const Policy& p : PoliciesOf(table, company, kinds))
            names << p.Name;
    names.sort();
    t.Policies = names.join(u',');
    t.Grants = ExpectedGrants(table, kinds);
    return t;
}

struct Catalog {
    QString Schema;
    QString Database;
    QHash<QString, TableRights> Tables;
    QHash<QString, QString> Kinds; // table -> the kinds some program writes
    bool GlobalsRight = false;
    QStringList Loose; // what PUBLIC still grants the client: "schema", "temp", "database", functions, "plpgsql"
    bool ViewRight = false;
    bool ViewExists = false;
    bool ViewSchemaExists = false;
};

Catalog ReadCatalog(SqlBackend& db) {
    Catalog c;
    const QString role = Literal(kRole);
    // Besides the policies named tesmar_, this lists permissive ones of any name that apply to
    // PUBLIC (role 0) or the client role, because permissive policies are joined with OR and would
    // widen access. Restrictive ones under other names can only narrow it and are left out. The
    // privilege functions also count what the role holds through PUBLIC.
    const SqlResult tables = db.Execute(
        QStringLiteral(
            "SELECT upper(c.relname::text), EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND "
            "a.attname = 'cod_empr' AND NOT a.attisdropped), c.relrowsecurity, "
            "COALESCE((SELECT string_agg(p.polname::text, ',' ORDER BY p.polname::text) FROM pg_policy p "
            "WHERE p.polrelid = c.oid AND (p.polname LIKE 'tesmar\\_%' OR p.polpermissive AND "
            "p.polroles && ARRAY[0::oid, %1::regrole::oid])), ''), "
            "CASE WHEN has_table_privilege(%1, c.oid, 'SELECT') THEN 'S' "
            "WHEN has_any_column_privilege(%1, c.oid, 'SELECT') THEN 'C' ELSE '-' END || "
            "CASE WHEN has_table_privilege(%1, c.oid, 'INSERT') THEN 'I' ELSE '-' END || "
            "CASE WHEN has_table_privilege(%1, c.oid, 'UPDATE') THEN 'M' ELSE '-' END || "
            "CASE WHEN has_table_privilege(%1, c.oid, 'DELETE') THEN 'D' ELSE '-' END "
            "FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'r'")
            .arg(role));
    for (const QVariantList& row : tables.Rows)
        c.Tables.insert(row[0].toString(), TableRights{row[1].toBool(), row[2].toBool(), row[3].toString(),
                                                       row[4].toString()});
    if (c.Tables.contains(QStringLiteral("SV_PRTAB")))
        for (const QVariantList& row :
             db.Execute(QStringLiteral("SELECT DISTINCT upper(NOM_TABL), upper(TIP_ESCR) FROM SV_PRTAB")).Rows)
            c.Kinds[row[0].toString().trimmed()] += row[1].toString().trimmed();

    // The order of these checks must match that of names below, because results are paired by
    // position.
    QStringList checks{QStringLiteral("has_schema_privilege(%1, current_schema(), 'CREATE')"),
                       QStringLiteral("has_database_privilege(%1, current_database(), 'TEMP')"),
                       QStringLiteral("has_database_privilege(%1, current_database(), 'CREATE')"),
                       QStringLiteral("has_language_privilege(%1, 'plpgsql', 'USAGE')")};
    // Passing "%1" as its own replacement keeps the placeholder for the role, which is filled in
    // after all checks are joined.
    for (const QString& function : kRevokedFunctions)
        checks << QStringLiteral("has_function_privilege(%1, %2, 'EXECUTE')").arg(QStringLiteral("%1"), Literal(function));
    const QString view = Literal(kViews + QStringLiteral(".gn_usuar"));
    const SqlResult globals = db.Execute(
        QStringLiteral("SELECT current_schema()::text, current_database()::text, "
                       "has_schema_privilege(%1, current_schema(), 'USAGE'), "
                       "COALESCE(has_table_privilege(%1, to_regclass(%2)::oid, 'SELECT'), false) AND "
                       "(SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass(%2) AND attnum > 0) = "
                       "(SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass('gn_usuar') AND attnum > 0 "
                       "AND NOT attisdropped), to_regclass(%2) IS NOT NULL, to_regnamespace(%3) IS NOT NULL, ")
                .arg(role, view, Literal(kViews)) +
            checks.join(QStringLiteral(", ")).arg(role));
    const QVariantList& g = globals.Rows.first();
    c.Schema = g[0].toString();
    c.Database = g[1].toString();
    // The view counts as right when the client may read it and it has as many columns as GN_USUAR
    // has live ones, so a column added to the table leads to a new script. Without GN_USUAR there
    // is nothing to show.
    c.ViewRight = g[3].toBool() || !c.Tables.contains(QStringLiteral("GN_USUAR"));
    const QStringList names = QStringList{QStringLiteral("schema"), QStringLiteral("temp"), QStringLiteral("database"),
                                          QStringLiteral("plpgsql")} +
                              kRevokedFunctions;
    c.ViewExists = g[4].toBool();
    c.ViewSchemaExists = g[5].toBool();
    // Six columns precede the checks, so g[6] belongs to "schema", g[7] to "temp", and so on.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (g[6 + i].toBool()) c.Loose << names[i];
    c.GlobalsRight = g[2].toBool() && c.Loose.isEmpty();
    return c;
}

bool InPlace(const Catalog& c) {
    if (!c.GlobalsRight || !c.ViewRight) return false;
    for (auto it = c.Tables.constBegin(); it != c.Tables.constEnd(); ++it)
        if (!(*it == Expected(it.key(), it->Company, c.Kinds.value(it.key())))) return false;
    return true;
}

QString OperatorHelp() {
    return QStringLiteral(
               "Un superusuario debe crear el rol y dárselo al rol del servidor (CREATE ROLE %1 NOLOGIN "
               "NOINHERIT; GRANT %1 TO <rol del servidor>) y ejecutar una vez tesmar-cli init-db o iniciar "
               "el servidor con un rol que pueda quitar a PUBLIC set_config, PL/pgSQL y los objetos "
               "grandes (véase db/README.md)")
        .arg(kRole);
}

// Must run outside a transaction: after a failed CREATE ROLE inside one, PostgreSQL would refuse
// the second exists() query.
void EnsureRole(SqlBackend& db) {
    const auto exists = [&] {
        return !db.Execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = %1").arg(Literal(kRole))).Rows.isEmpty();
    };
    if (!exists()) {
        try {
            db.Execute(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE "
                                      "NOREPLICATION NOBYPASSRLS")
                           .arg(kRole));
        } catch (const EDatabaseError& e) {
            // Another server may have made it meanwhile.
            if (!exists())
                throw EDatabaseError(QStringLiteral("No se pudo crear el rol %1 de PostgreSQL: %2. %3")
                                         .arg(kRole, e.Message(), OperatorHelp()));
        }
    }
    const QVariantList role =
        db.Execute(QStringLiteral("SELECT rolsuper OR rolbypassrls OR rolcanlogin, pg_has_role(current_user, %1, "
                                  "'MEMBER') FROM pg_roles WHERE rolname = %1")
                       .arg(Literal(kRole)))
            .Rows.first();
    // Superusers and roles with BYPASSRLS ignore the policies, so an existing role with such
    // attributes is refused, not altered.
    if (role[0].toBool())
        throw EDatabaseError(QStringLiteral("El rol %1 de PostgreSQL no debe ser superusuario, ni iniciar sesión, "
                                            "ni saltar la seguridad de filas")
                                 .arg(kRole));
    // The server's role needs membership to switch to the client role with SET ROLE.
    if (!role[1].toBool()) {
        try {
            db.Execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(kRole));
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(QStringLiteral("El rol del servidor no puede cambiar al rol %1: %2. %3")
                                     .arg(kRole, e.Message(), OperatorHelp()));
        }
    }
}

QStringList Script(SqlBackend& db, const Catalog& c) {
    QStringList s;
    const QString schema = Identifier(c.Schema);
    if (c.Loose.contains(u"schema")) s << QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(schema);
    const QString database = Identifier(c.Database);
    // What is taken from PUBLIC is granted back to the server's own role, which may have held it
    // only through PUBLIC. The same goes for PL/pgSQL and the functions below.
    if (c.Loose.contains(u"temp"))
        s << QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(database)
          << QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO CURRENT_USER").arg(database);
    if (c.Loose.contains(u"database")) s << QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC").arg(database);
    if (c.Loose.contains(u"plpgsql"))
        s << QStringLiteral("REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC")
          << QStringLiteral("GRANT USAGE ON LANGUAGE plpgsql TO CURRENT_USER");
    for (const QString& function : kRevokedFunctions)
        if (c.Loose.contains(function))
            s << QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(function)
              << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO CURRENT_USER").arg(function);
    s << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, kRole);

    for (auto it = c.Tables.constBegin(); it != c.Tables.constEnd(); ++it) {
        const QString& table = it.key();
        const QString kinds = c.Kinds.value(table);
        // Starting from no rights at all removes grants for kinds no longer listed in SV_PRTAB;
        // REVOKE ALL on a table clears its column grants too.
        s << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, %2").arg(table, kRole)
          << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table);
        // Ours, and any other that would let the client role see more.
        for (const QString& name : it->Policies.split(u',', Qt::SkipEmptyParts))
            s << QStringLiteral("DROP POLICY %1 ON %2").arg(Identifier(name), table);
        const QList<Policy> policies = IsPrivateTable(table) ? QList<Policy>() : PoliciesOf(table, it->Company, kinds);
        if (IsPrivateTable(table)) continue;
        if (table == u"GN_USUAR") {
            QStringList columns;
            for (const TFieldDesc& f : db.TableColumns(table))
                if (f.Name != u"PAS_MBOX") columns << f.Name;
            s << QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(columns.join(QStringLiteral(", ")), table, kRole);
        } else {
            s << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, kRole);
        }
        for (const auto& [letter, privilege] : {std::pair{u'I', "INSERT"}, std::pair{u'M', "UPDATE"}, std::pair{u'D', "DELETE"}})
            if (kinds.contains(letter))
                s << QStringLiteral("GRANT %1 ON %2 TO %3").arg(QLatin1String(privilege), table, kRole);
        for (const Policy& p : policies)
            s << QStringLiteral("CREATE POLICY %1").arg(p.Name) + p.Sql;
    }

    // GN_USUAR as clients see it: every user, the mailbox password only on the user's own row.
    if (!c.ViewSchemaExists) s << QStringLiteral("CREATE SCHEMA %1").arg(kViews);
    s << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(kViews, kRole);
    // CREATE OR REPLACE VIEW cannot drop or reorder columns, so the view is dropped and made anew,
    // which also loses its grant and calls for a new one.
    if (c.ViewExists) s << QStringLiteral("DROP VIEW %1.GN_USUAR").arg(kViews);
    if (c.Tables.contains(QStringLiteral("GN_USUAR"))) {
        // The view reads the table with its owner's rights, so it can reach PAS_MBOX, which the
        // client role is not granted. CASE without ELSE gives null on other users' rows.
        QStringList shown;
        for (const TFieldDesc& f : db.TableColumns(QStringLiteral("GN_USUAR")))
            shown << (f.Name == u"PAS_MBOX"
                          ? QStringLiteral("CASE WHEN %1 THEN PAS_MBOX END AS PAS_MBOX").arg(OwnRowCondition())
                          : f.Name);
        s << QStringLiteral("CREATE VIEW %1.GN_USUAR AS SELECT %2 FROM %3.GN_USUAR")
                 .arg(kViews, shown.join(QStringLiteral(", ")), schema)
          << QStringLiteral("GRANT SELECT ON %1.GN_USUAR TO %2").arg(kViews, kRole);
    }
    return s;
}

} // namespace

void EnsurePostgresClientRights(SqlBackend& db) {
    if (db.EngineName() != u"PostgreSQL") return;
    EnsureRole(db);
    // The usual start ends here, without a transaction or the lock.
    if (InPlace(ReadCatalog(db))) return;
    db.Begin();
    try {
        // Servers starting together on one database take turns; the later finds the work done.
        db.Execute(QStringLiteral("SELECT pg_advisory_xact_lock(74310014)"));
        const Catalog before = ReadCatalog(db);
        // DDL is transactional in PostgreSQL, so a statement that fails undoes the whole script
        // and clients never meet a table between its REVOKE and its new grants.
        if (!InPlace(before)) db.ExecuteScript(Script(db, before).join(QStringLiteral(";\n")));
        db.Commit();
    } catch (const EDatabaseError& e) {
        db.Rollback();
        throw EDatabaseError(
            QStringLiteral("No se pudieron establecer los permisos del rol %1: %2. %3").arg(kRole, e.Message(), OperatorHelp()));
    }
    // A REVOKE by a role that did not make the grant can end in a mere warning, so a script that
    // ran without error does not prove that the rights changed.
    if (!InPlace(ReadCatalog(db)))
        throw EDatabaseError(QStringLiteral("Los permisos del rol %1 no quedaron como deben. %2").arg(kRole, OperatorHelp()));
}
