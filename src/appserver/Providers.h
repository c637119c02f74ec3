#pragma once
// Providers by name: fetch runs the command text, apply resolves a delta to the statement's table.

#include "appserver/SqlBackend.h"

/// Runs the provider's query: the command text the client sends (every provider of the suite
/// runs its client's command text; the company header provider "DtsGnEmpre" has a statement of
/// its own for clients that send parameters only). Fields outside the statement's table come back
/// ReadOnly. Throws EDatabaseError for an unknown provider or bad SQL.
TDataPacketData ProviderFetch(SqlBackend& db, const QString& providerName, const QString& commandText,
                              const QList<TParamValue>& params);

/// Applies a delta to the single table of the command text (the first table of a join), keyed by
/// its primary key, with the old values of changed columns in the WHERE clause, in one transaction. A record that matches
/// no row is a record error. When more than maxErrors records fail (maxErrors -1: no limit) the
/// whole apply is rolled back.
QList<TRecordError> ProviderApply(SqlBackend& db, const QString& providerName, const QString& commandText,
                                  const TDeltaPacket& delta, int maxErrors, int& errorCount,
                                  const SqlAccess* access = nullptr);

/// True for a provider name the server offers.
bool ProviderExists(const QString& providerName);
