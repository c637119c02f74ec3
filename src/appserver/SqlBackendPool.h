#pragma once
// A bounded pool of database connections shared by every client of one server. A call borrows a
// connection for its own duration only, so nothing but the transaction a call opens and closes
// itself lives on a connection: any number of clients hold at most the pool's size of database
// connections, and a transaction pooler in front of the database sees one transaction at a time.

#include "appserver/SqlBackend.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class SqlBackendPool {
public:
    using Opener = std::function<std::unique_ptr<SqlBackend>()>;

    /// size: the most connections open at once; waitMs: how long a call waits for one.
    SqlBackendPool(Opener open, int size, int waitMs);
    ~SqlBackendPool();
    SqlBackendPool(const SqlBackendPool&) = delete;
    SqlBackendPool& operator=(const SqlBackendPool&) = delete;

    /// One borrowed connection; goes back to the pool when destroyed, its open transaction rolled
    /// back. A connection interrupted or failing the rollback is closed instead.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        explicit operator bool() const { return bool(FBackend); }
        SqlBackend& operator*() const { return *FBackend; }
        SqlBackend* operator->() const { return FBackend.get(); }
        /// Cancels the statement running on it now (any thread); the connection is not reused.
        void Interrupt();
        void Release();

    private:
        friend class SqlBackendPool;
        SqlBackendPool* FPool = nullptr;
        std::unique_ptr<SqlBackend> FBackend;
        bool FInterrupted = false;
    };

    /// A connection: an idle one, a new one while fewer than the size are open, else the first
    /// given back within the wait. Throws EDatabaseError when none comes or it cannot be opened.
    Lease Acquire();

    int Size() const { return FSize; }
    /// Connections open now (idle and borrowed).
    int OpenCount() const;
    int BorrowedCount() const;

private:
    void GiveBack(std::unique_ptr<SqlBackend> backend, bool reuse);

    Opener FOpen;
    int FSize;
    int FWaitMs;
    mutable std::mutex FLock;
    std::condition_variable FFreed;
    std::vector<std::unique_ptr<SqlBackend>> FIdle;
    int FOpenCount = 0;
    int FBorrowed = 0;
};
