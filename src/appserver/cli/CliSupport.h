#pragma once
// The commands of tesmar-cli, apart from its argument parsing so that tests can run them.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdio>

struct CliOptions {
    QString Command;           // init-db, call, query, save-xml
    QStringList Arguments;     // after the command
    QString DatabaseUrl;       // --db: in-process server on this database (init-db: the target)
    QString Server;            // --server host:port
    QString CaFile;            // --tls-ca (TLS from the first byte then)
    bool RequireTls = false;   // --tls-require
    QString User;              // --user
    QString Program;           // --program: the program log-in that data changes need
    int Employees = 300;       // init-db
    int Locations = 0;         // init-db
    QString AdminPasswordFile; // init-db
};

/// Runs the command, printing its output to out; returns the exit code. Throws Exception.
/// The password is read from TESMAR_PASSWORD or asked for on the terminal without echo.
int RunCli(const CliOptions& options, FILE* out);

/// The JSON form of a variant for printing: Null is null, Unassigned {"$unassigned": true},
/// byte arrays {"$bytes": base64}, dates and times ISO text.
QString VariantToJsonText(const QVariant& value);
/// An argument of "call": JSON when it parses as JSON ("[1,\"SO_UBIFI\"]", "5", "null"), else the
/// plain text.
QVariant ParseCliArgument(const QString& text);
