#pragma once
// The session context: the facts of the user's log-in handed over by the host, one set per
// process, empty until the load call and cleared when the library is unloaded.

#include <QString>

// Filled by the load call.
extern QString gStProtocolo;
extern QString gStSesion;
extern QString gStServidor;
extern QString gStUsuarioHost;
extern QString gStClaveHost;
extern QString gStEmpresaHost;
extern QString gStCriterio;
extern QString gStVersionCliente;
extern QString gStFechaCliente;

// The module's server identity.
extern const QString gStServerGUID;
extern const QString gStServerName;
extern const QString gStServerGUIDNet;
extern const QString gStServerNameNet;
extern const QString gStPublicKeyToken;

// Derived by the session step.
extern QString gStUsuarioWindows;
extern QString gStUsuario;
extern QString gStClave;
extern QString gStEmpresa;
extern QString gStEmpresaInicial;
extern QString gStTipoUsuario;
extern qint16 gSmPosTipo;
extern bool gBoCriterioCampo;

// Set by the descendant form before the master start-up.
extern QString gStPrograma;

/// Replaces the launch criteria by the first token that begins with "AND" (any case), without its
/// quotes; empty when there is none.
void ParseCriteria(QString& S);

/// The launch check, run after the log-in call with its result code: consumes the launch
/// parameters of "ZelParams.dll" and the launch mark, and raises when neither was left by the host
/// and the server found no valid session (code 2).
void VerificarLanzamiento(int pInResultadoLogin);

/// Empties every value of the session context (the identity constants stay).
void ClearSessionContext();
