/*
 * Lends out connections, with the counters and the idle list guarded by FLock. Acquire takes an
 * idle connection, opens one or waits; the lease hands it back through Release to GiveBack, which
 * keeps or closes it and wakes a waiter. FOpenCount includes connections still being opened. A
 * lease points to its pool, so the pool must outlive it.
 */
#include "appserver/SqlBackendPool.h"

#include "platform/rtl/Exceptions.h"

#include <chrono>

SqlBackendPool::SqlBackendPool(Opener open, int size, int waitMs)
    : FOpen(std::move(open)), FSize(qMax(1, size)), FWaitMs(qMax(0, waitMs)) {}

SqlBackendPool::~SqlBackendPool() = default;

SqlBackendPool::Lease::Lease(Lease&& other) noexcept
    : FPool(other.FPool), FBackend(std::move(other.FBackend)), FInterrupted(other.FInterrupted) {
    // Without a pool the moved-from lease releases nothing, so the connection is given back once.
    other.FPool = nullptr;
}

SqlBackendPool::Lease& SqlBackendPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        // The connection held so far goes back first, before its pool pointer is overwritten.
        Release();
        FPool = other.FPool;
        FBackend = std::move(other.FBackend);
        FInterrupted = other.FInterrupted;
        other.FPool = nullptr;
    }
    return *this;
}

SqlBackendPool::Lease::~Lease() {
    Release();
}

void SqlBackendPool::Lease::Interrupt() {
    if (!FBackend) return;
    FInterrupted = true;
    FBackend->Interrupt();
}

void SqlBackendPool::Lease::Release() {
    if (!FPool || !FBackend) return;
    bool reuse = !FInterrupted;
    if (reuse && FBackend->InTransaction()) {
        // A call never leaves a transaction behind for the next one.
        try {
            FBackend->Rollback();
        } catch (const Exception&) {
            reuse = false;
        }
        // A connection that still reports a transaction after the rollback is closed too.
        reuse = reuse && !FBackend->InTransaction();
    }
    FPool->GiveBack(std::move(FBackend), reuse);
    FPool = nullptr;
}

SqlBackendPool::Lease SqlBackendPool::Acquire() {
    std::unique_lock lock(FLock);
    // One deadline for the whole call, so repeated wake-ups do not lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FWaitMs);
    while (FIdle.empty() && FOpenCount >= FSize) {
        if (FFreed.wait_until(lock, until) == std::cv_status::timeout && FIdle.empty() && FOpenCount >= FSize)
            throw EDatabaseError(
                QStringLiteral("El servidor de aplicaciones está ocupado; intente de nuevo en unos momentos"));
    }
    Lease lease;
    lease.FPool = this;
    ++FBorrowed;
    if (!FIdle.empty()) {
        lease.FBackend = std::move(FIdle.back());
        FIdle.pop_back();
        return lease;
    }
    // The slot is taken before unlocking, so calls arriving while FOpen runs, without the lock,
    // cannot exceed the size.
    ++FOpenCount;
    lock.unlock();
    try {
        lease.FBackend = FOpen();
    } catch (...) {
        // A failed opening returns its slot and wakes one waiter, which can then try to open a
        // connection itself.
        lock.lock();
        --FOpenCount;
        --FBorrowed;
        lease.FPool = nullptr;
        FFreed.notify_one();
        throw;
    }
    return lease;
}

void SqlBackendPool::GiveBack(std::unique_ptr<SqlBackend> backend, bool reuse) {
    // Closed before it stops counting, so that never more than the size are open.
    if (!reuse) backend.reset();
    {
        std::lock_guard lock(FLock);
        --FBorrowed;
        if (reuse)
            FIdle.push_back(std::move(backend));
        else
            --FOpenCount;
    }
    FFreed.notify_one();
}

int SqlBackendPool::OpenCount() const {
    std::lock_guard lock(FLock);
    return FOpenCount;
}

int SqlBackendPool::BorrowedCount() const {
    std::lock_guard lock(FLock);
    return FBorrowed;
}
