#pragma once
// What the peers a test program starts for itself (PostgreSQL, PgBouncer) share: one instance for
// the program, made on first use, and the repository's scripts that start and stop them.

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

/// The program's instance of a peer in slot, made by make() on first use. A start that failed is
/// not tried again: its reason is thrown to every later caller too.
template <class Peer, class Make> Peer& SharedTestPeer(std::unique_ptr<Peer>& slot, Make make) {
    static QString failure;
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    if (!slot) {
        try {
            slot.reset(make());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            throw;
        }
    }
    return *slot;
}

/// Runs scripts/NAME of the source tree with bash; ok tells whether it ended well. Returns what it
/// printed.
QString RunTestScript(const QString& name, const QStringList& args, bool& ok);

/// A loopback port free at the time of asking.
int FreeTestPort();
