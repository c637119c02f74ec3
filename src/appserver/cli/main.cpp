// tesmar-cli: the operator's tool.
//   init-db --db URL [--employees N] [--locations N] [--admin-password-file F]
//   [--server HOST:PORT [--tls-ca F] [--tls-require] | --db URL] --user U [--program P] call METHOD [ARG...]
//   [--server HOST:PORT [--tls-ca F] [--tls-require] | --db URL] --user U query "SQL"
//   [--server HOST:PORT [--tls-ca F] [--tls-require] | --db URL] --user U save-xml "SQL" FILE
//   --db URL journal [N]: the server's journal of client writes, newest first
// The password comes from TESMAR_PASSWORD or from a prompt without echo, never from the command
// line, where other users of the machine could read it.

#include "CliSupport.h"
#include "platform/rtl/Exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tesmar-cli"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Herramienta de operación de Tesmar"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Base de datos: sqlite:RUTA o postgresql://..."),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("Servidor de aplicaciones host:puerto"),
                      QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("tls-ca"),
                      QStringLiteral("Certificado PEM en que confiar para el servidor"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("tls-require"),
                      QStringLiteral("Cifrar desde el primer byte aunque no se indique --tls-ca")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Usuario"), QStringLiteral("code")});
    parser.addOption({QStringLiteral("program"),
                      QStringLiteral("Programa con cuyos permisos trabajar (p. ej. ZPelmar)"),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("employees"), QStringLiteral("Empleados de demostración"),
                      QStringLiteral("n"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("locations"),
                      QStringLiteral("Ubicaciones de demostración (0: una por dependencia con personal)"),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("admin-password-file"), QStringLiteral("Archivo con la clave inicial"),
                      QStringLiteral("file")});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init-db | call | query | save-xml | journal"));
    // Options may follow the command; an argument that looks like an option ("-1") goes after "--".
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    CliOptions options;
    options.DatabaseUrl = parser.value(QStringLiteral("db"));
    options.Server = parser.value(QStringLiteral("server"));
    options.CaFile = parser.value(QStringLiteral("tls-ca"));
    options.RequireTls = parser.isSet(QStringLiteral("tls-require"));
    options.User = parser.value(QStringLiteral("user"));
    options.Program = parser.value(QStringLiteral("program"));
    options.Employees = parser.value(QStringLiteral("employees")).toInt();
    options.Locations = parser.value(QStringLiteral("locations")).toInt();
    options.AdminPasswordFile = parser.value(QStringLiteral("admin-password-file"));
    options.Command = positional.first();
    options.Arguments = positional.mid(1);
    try {
        return RunCli(options, stdout);
    } catch (const Exception& e) {
        std::fprintf(stderr, "tesmar-cli: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
}
