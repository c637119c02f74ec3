#pragma once
// The wait form of network requests: after a short moment without an answer it shows where the
// request went, how long it has waited, and a Cancel button. Programs install these two functions
// as their transports' wait hook (SetNetworkWaitHook).

#include <QString>

/// One step of a wait: shows or updates the form and lets it answer the user; raises EAbort once
/// the user pressed Cancel.
void NetworkWaiting(const QString& server, qint64 elapsedMs);
/// The wait is over: the form goes away.
void NetworkWaitDone();
