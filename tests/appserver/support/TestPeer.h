#pragma once
// What the peers a test program starts for itself (PostgreSQL, PgBouncer) share: one instance for
// the program, made on first use, and the repository's scripts that start and stop them.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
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

/// A peer that scripts/SCRIPT runs in a temporary folder of its own on a free loopback port:
/// "SCRIPT start FOLDER PORT ARGS... PID" (the script stops it should this program die first) and
/// "SCRIPT stop FOLDER". A port taken between the probe and the start is retried with another.
class ScriptedTestPeer {
public:
    /// Throws std::runtime_error ("WHAT did not start: ...") when it cannot be started.
    ScriptedTestPeer(const QString& script, const QString& what, const QStringList& args = {});
    ~ScriptedTestPeer();

    void Stop();
    int Port() const { return FPort; }

private:
    QString FScript;
    std::unique_ptr<QTemporaryDir> FDir;
    int FPort = 0;
    bool FRunning = false;
};
