#pragma once
// The host's log-in to the suite: the connection to the application server, the session the
// server opened, and what the user may run.

#include <QList>
#include <QString>
#include <memory>

class TDCOMConnection;

/// One program of the suite as the menu lists it.
struct TMenuProgram {
    QString Code;        // COD_PROG
    QString Name;        // NOM_PROG
    QString TipoUsuario; // TIP_USUA of the user's rights in it
    QString Permisos;    // FLA_PERM
    QString Library;     // the library that holds it here ("CPelmar.dll"), empty when none
};

class TMenuSession {
public:
    TMenuSession();
    ~TMenuSession();

    /// Connects to `server` ("host" or "host:port"; blank for the embedded demo database, created
    /// on its first start) and logs `user` in. Raises Exception with the server's message.
    void LogIn(const QString& server, const QString& user, const QString& password);
    void LogOut();
    bool LoggedIn() const { return !FSessionId.isEmpty(); }

    const QString& Server() const { return FServer; }
    const QString& User() const { return FUser; }
    const QString& Password() const { return FPassword; }
    const QString& SessionId() const { return FSessionId; }
    /// The company the session works in: the user's default company, else the first one; 0 when
    /// the user has none.
    int Company() const { return FCompany; }
    const QString& CompanyName() const { return FCompanyName; }
    /// True when this log-in created the embedded demo database.
    bool CreatedEmbeddedDatabase() const { return FCreatedEmbedded; }

    /// The programs the user has rights in, by name.
    const QList<TMenuProgram>& Programs() const { return FPrograms; }
    const TMenuProgram* FindProgram(const QString& code) const;
    /// Company code, user-type letter and permission flags, as a module's load call takes them
    /// ("1CSSSSSSSSS"); empty without a company.
    QString CompanyString(const TMenuProgram& program) const;

    /// The folder and file of the embedded demo's initial password.
    static QString EmbeddedPasswordFile();
    static QString EmbeddedDatabaseFile();
    /// Creates the embedded demo database when missing and serves it in this process.
    static void StartEmbeddedDatabase();

private:
    void ReadCompany();
    void ReadPrograms();

    std::unique_ptr<TDCOMConnection> FConnection;
    QString FServer, FUser, FPassword, FSessionId, FCompanyName;
    int FCompany = 0;
    bool FCreatedEmbedded = false;
    QList<TMenuProgram> FPrograms;
};
