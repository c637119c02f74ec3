/*
 * Runs one command of the command line tool and writes its result as UTF-8 text to the given
 * stream. RunCli picks the branch by name: init-db and journal open the database directly, while
 * call, query and save-xml go through a logged-in server connection made by Connect. Values cross
 * between text and variants in two ways: JSON for call, in both directions, and tab-separated
 * cells for query. Success returns 0 and a failure detected here is thrown as an Exception, so the
 * caller must catch it and report it.
 */
#include "CliSupport.h"

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/EmbeddedServer.h"
#include "appserver/InProcessTransport.h"
#include "appserver/Journal.h"
#include "appserver/PasswordHash.h"
#include "platform/db/TClientDataSet.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTime>
#include <algorithm>
#include <termios.h>
#include <unistd.h>

namespace {

// Unassigned and null stay distinct: the first becomes {"$unassigned":true}, the second a JSON
// null, and FromJson turns both back. Bytes travel as base64 under "$bytes". Dates and times go
// out as bare ISO text, so feeding one back gives a string unless it is wrapped in a "$date" or
// "$datetime" object.
QJsonValue ToJson(const QVariant& v) {
    if (VarIsEmpty(v)) return QJsonObject{{QStringLiteral("$unassigned"), true}};
    if (VarIsNull(v)) return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("$bytes"), QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(ToJson(item));
        return a;
    }
    // Types without a case, such as ULongLong, go out as a JSON string and not as a number.
    default:
        return v.toString();
    }
}

QVariant FromJson(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return Null();
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has a single number type, so the variant type is chosen by value: 5 and 5.0 both
        // give int 5, 3000000000 is above INT_MAX and gives qlonglong, and 2.5 stays a double.
        // Whole numbers of 9e15 or more stay doubles too, near the limit where a double no longer
        // holds every integer.
        if (d == double(qint64(d)) && std::abs(d) < 9e15) {
            const qint64 n = qint64(d);
            return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(qlonglong(n));
        }
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : v.toArray())
            list.append(FromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        // A marker key makes the object a typed value: {"$date":"2024-05-01"} gives a QDate. The
        // markers are tested in this order and the first one present wins, with other keys
        // ignored. An object without a marker becomes a map, whose values are converted by Qt and
        // not by this function.
        if (o.contains(QStringLiteral("$unassigned"))) return Unassigned();
        if (o.contains(QStringLiteral("$bytes")))
            return QByteArray::fromBase64(o.value(QStringLiteral("$bytes")).toString().toLatin1());
        if (o.contains(QStringLiteral("$date")))
            return QDate::fromString(o.value(QStringLiteral("$date")).toString(), Qt::ISODate);
        if (o.contains(QStringLiteral("$datetime")))
            return QDateTime::fromString(o.value(QStringLiteral("$datetime")).toString(), Qt::ISODateWithMs);
        return o.toVariantMap();
    }
    case QJsonValue::Undefined:
        return Unassigned();
    }
    return Unassigned();
}

// Text for one cell of the query output. A null prints like an empty string, and a date with time
// loses its milliseconds, so use call when the exact value matters.
QString CellText(const QVariant& v) {
    if (VarIsClear(v)) return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        break;
    }
    // Tabs and line breaks inside a value would break the columns.
    QString text = v.toString();
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

void Print(FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

// The environment variable comes first, and an empty one counts as unset. Otherwise the prompt and
// the answer use the terminal device itself, so standard input and output can be redirected
// without the prompt landing in the results.
QString ReadPassword() {
    const QByteArray fromEnvironment = qgetenv("TESMAR_PASSWORD");
    if (!fromEnvironment.isEmpty()) return QString::fromUtf8(fromEnvironment);
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) throw Exception(QStringLiteral("Sin terminal para pedir la clave: defina TESMAR_PASSWORD"));
    std::fputs("Clave: ", tty);
    std::fflush(tty);
    termios saved{};
    const int fd = fileno(tty);
    const bool canHide = tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed but not yet read, so keys pressed before echo went off
        // do not become part of the password.
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    char buffer[512] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // The terminal settings come back before the result of the read is checked; throwing first
    // would leave the user's shell without echo.
    if (canHide) tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputs("\n", tty);
    std::fclose(tty);
    if (!read) throw Exception(QStringLiteral("No se leyó la clave"));
    QString password = QString::fromUtf8(buffer);
    // Strips just the line end that fgets keeps; blanks typed around the password remain part of
    // it.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

// Creates the demonstration database with one starting password, taken from the first line of the
// given file or generated when no file is named.
int InitDb(const CliOptions& options, FILE* out) {
    if (options.DatabaseUrl.isEmpty()) throw Exception(QStringLiteral("init-db necesita --db"));
    QString password;
    if (!options.AdminPasswordFile.isEmpty()) {
        QFile file(options.AdminPasswordFile);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("No se puede leer %1").arg(options.AdminPasswordFile));
        password = QString::fromUtf8(file.readLine()).trimmed();
        // A blank first line is an error. Letting it through would make the code below generate a
        // password although the operator had chosen a file.
        if (password.isEmpty())
            throw Exception(
                QStringLiteral("El archivo %1 no contiene una clave").arg(options.AdminPasswordFile));
    }
    const bool generated = password.isEmpty();
    if (generated) password = RandomHex(8);
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(options.DatabaseUrl);
    // Zero or a negative number of employees means 300, whereas a negative number of locations
    // becomes 0.
    const int employees = options.Employees > 0 ? options.Employees : 300;
    SeedDemoDatabase(*db, password, employees, std::max(0, options.Locations));
    const SqlResult users = db->Execute(QStringLiteral("SELECT COD_USUA FROM GN_USUAR"));
    Print(out, QStringLiteral("Base de datos creada: %1 usuarios, %2 empleados de demostración\n")
                   .arg(users.Rows.size())
                   .arg(employees));
    if (generated)
        Print(out,
              QStringLiteral("Clave inicial de los usuarios (se muestra solo esta vez): %1\n").arg(password));
    return 0;
}

// Returns a connection already logged in, and with --program also admitted to that program. When
// both --server and --db are given, --server wins. Any refusal throws, so callers never get a
// half-open session.
std::unique_ptr<TRemoteAppServer> Connect(const CliOptions& options) {
    if (options.User.trimmed().isEmpty()) throw Exception(QStringLiteral("Falta --user"));
    std::unique_ptr<TRemoteAppServer> server;
    // Asked before connecting: the server gives a connection only so long to log in.
    const QString password = ReadPassword();
    if (!options.Server.isEmpty()) {
        TConnectOptions connect;
        if (options.RequireTls) connect.Tls = TTlsMode::Require;
        if (!options.CaFile.isEmpty()) {
            connect.CaCertificates = QSslCertificate::fromPath(options.CaFile);
            // Stops when no certificate could be loaded, so a mistyped path is reported here by
            // name.
            if (connect.CaCertificates.isEmpty())
                throw Exception(QStringLiteral("No hay certificados en %1").arg(options.CaFile));
        }
        server = ConnectAppServer(options.Server, connect);
    } else if (!options.DatabaseUrl.isEmpty()) {
        AppServerOptions local;
        local.DatabaseUrl = options.DatabaseUrl;
        // The server must be installed in this process before the connection below is asked for.
        InstallInProcessServer(local);
        server = ConnectAppServer(QString());
    } else {
        throw Exception(QStringLiteral("Indique --server HOST:PUERTO o --db URL"));
    }
    const QString session = server->LogIn(options.User, password);
    if (!options.Program.trimmed().isEmpty()) {
        // Three arguments: the request list, then two places that are read after the call. A
        // result of 1 is an error with its message in args[2]. Otherwise args[1] holds the reply
        // list, where a true element 4 means refusal and element 3 is the message.
        QVariantList args{QVariantList{session, options.User.trimmed().toUpper(), password, QStringLiteral("C"), 0,
                                       options.Program.trimmed(), QString(), QStringLiteral("DCOM")},
                          Unassigned(), QString()};
        if (server->Call(QStringLiteral("ProgramLogin"), args).toInt() == 1)
            throw Exception(args.value(2).toString());
        const QVariantList reply = args.value(1).toList();
        if (reply.value(4).toBool()) throw Exception(reply.value(3).toString());
    }
    return server;
}

} // namespace

QString VariantToJsonText(const QVariant& value) {
    const QJsonValue json = ToJson(value);
    // QJsonDocument holds only arrays and objects; wrap scalars and unwrap the text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // Cuts the two brackets off again: 5 is wrapped as "[5]", three bytes, and the one byte from
    // position 1 is "5".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Reads an argument as JSON when it is exactly one JSON value, and as plain text otherwise. So 12
// gives an int, "12" in quotes gives a string, and abc is not JSON and stays text. The input 1,2
// parses as two elements and is also kept as the text "1,2"; an empty argument gives no element
// and stays empty.
QVariant ParseCliArgument(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) return text;
    return FromJson(doc.array().at(0));
}

int RunCli(const CliOptions& options, FILE* out) {
    if (options.Command == QStringLiteral("init-db")) return InitDb(options, out);
    if (options.Command == QStringLiteral("call")) {
        if (options.Arguments.isEmpty())
            throw Exception(QStringLiteral("call necesita el nombre del método"));
        QVariantList args;
        for (const QString& a : options.Arguments.mid(1))
            args.append(ParseCliArgument(a));
        auto server = Connect(options);
        const QVariant result = server->Call(options.Arguments.first(), args);
        // The arguments are printed after the call because the server may change them in place.
        // Both texts go into one arg() call: with two chained calls, a "%2" inside the result
        // would be replaced as well.
        Print(out, QStringLiteral("{\"result\":%1,\"args\":%2}\n")
                       .arg(VariantToJsonText(result), VariantToJsonText(QVariant(args))));
        return 0;
    }
    if (options.Command == QStringLiteral("query")) {
        if (options.Arguments.size() != 1)
            throw Exception(QStringLiteral("query necesita una sentencia SQL"));
        auto server = Connect(options);
        const TDataPacketData packet =
            server->AS_GetRecords(QStringLiteral("DtsPTemporal"), options.Arguments.first(), {});
        QStringList header;
        for (const TFieldDesc& f : packet.Fields)
            header << f.Name;
        Print(out, header.join(u'\t') + u'\n');
        for (const QVariantList& row : packet.Rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << CellText(v);
            Print(out, cells.join(u'\t') + u'\n');
        }
        return 0;
    }
    if (options.Command == QStringLiteral("save-xml")) {
        if (options.Arguments.size() != 2)
            throw Exception(QStringLiteral("save-xml necesita una sentencia SQL y un archivo"));
        // The dataset keeps a plain pointer to the server, so the server is declared first and is
        // destroyed last.
        auto server = Connect(options);
        TClientDataSet dataset;
        dataset.SetAppServer(server.get());
        dataset.SetProviderName(QStringLiteral("DtsPTemporal"));
        dataset.SetCommandText(options.Arguments.at(0));
        dataset.Open();
        dataset.SaveToFile(options.Arguments.at(1));
        Print(out, QStringLiteral("%1 registros guardados en %2\n")
                       .arg(dataset.RecordCount())
                       .arg(options.Arguments.at(1)));
        return 0;
    }
    if (options.Command == QStringLiteral("journal")) {
        // The operator reads the journal from the database itself: no client session can.
        if (options.DatabaseUrl.isEmpty()) throw Exception(QStringLiteral("journal necesita --db"));
        const int limit = options.Arguments.isEmpty() ? 100 : options.Arguments.first().toInt();
        // toInt gives 0 for text that is not a number, so "abc" is refused here together with 0
        // and negative limits.
        if (limit <= 0) throw Exception(QStringLiteral("journal espera un número de entradas positivo"));
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(options.DatabaseUrl);
        EnsureServerSchema(*db);
        Print(out, QStringLiteral("FECHA\tUSUARIO\tSESION\tPROGRAMA\tTIPO\tTABLA\tFILAS\n"));
        for (const JournalEntry& e : ReadJournal(*db, limit))
            Print(out, QStringList{e.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.User, e.Session,
                                   e.Program, QString(e.Kind), e.Table, QString::number(e.Rows)}
                               .join(u'\t') +
                           u'\n');
        return 0;
    }
    throw Exception(
        QStringLiteral("Orden desconocida: %1 (init-db, call, query, save-xml, journal)").arg(options.Command));
}
