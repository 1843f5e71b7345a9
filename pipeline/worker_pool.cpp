#include "pipeline/worker_pool.h"

#include <emmintrin.h>

#include <new>

#ifndef QUINTARRA_NO_THREADS
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <thread>
#include <vector>
#endif

namespace {

// How long a thread looks for the next job before it sleeps: a frame's steps follow each
// other within microseconds, and a wake from sleep costs more than that; after the last
// step of a frame the threads sleep at once.
constexpr int kSpinsBeforeSleep = 4000;

template <typename Value>
void waitWhileEqual(const std::atomic<Value>& value, Value old, int spins = kSpinsBeforeSleep) {
    for (int spin = 0; spin < spins; ++spin) {
        if (value.load(std::memory_order_acquire) != old) return;
        _mm_pause();
    }
#ifndef QUINTARRA_NO_THREADS
    value.wait(old, std::memory_order_acquire);
#endif
}

}  // namespace

#ifndef QUINTARRA_NO_THREADS

struct WorkerPool::Workers {
    std::vector<std::thread> threads;
};

bool WorkerPool::start(int threads) {
    stop();
    if (threads <= 1) return true;
    auto made = std::unique_ptr<Workers>(new (std::nothrow) Workers);
    if (!made) return false;
    quitting.store(false);
    try {
        made->threads.reserve(std::size_t(threads - 1));
        // Each worker waits for the job after this generation, which may be posted before
        // the worker first runs.
        const uint32_t posted = generation.load();
        for (int i = 1; i < threads; ++i) {
            made->threads.emplace_back([this, posted, i] { workerLoop(posted, i); });
            char name[32];
            std::snprintf(name, sizeof name, "quintarra-%d", i);
            pthread_setname_np(made->threads.back().native_handle(), name);
        }
    } catch (...) {
        // Threads or their room could not be had: end those that started.
        quitting.store(true);
        generation.fetch_add(2);
        generation.notify_all();
        for (std::thread& t : made->threads) t.join();
        quitting.store(false);
        workersRunning.store(0);
        return false;
    }
    // Every worker running and asleep before the caller goes on: a process that forks (the
    // importer's child) must not do so while a thread is still being set up, holding the
    // locks of that.
    for (int running = workersRunning.load(); running < threads - 1;
         running = workersRunning.load()) {
        workersRunning.wait(running);
    }
    workerCount = threads - 1;
    inUse = threads;
    workers = std::move(made);
    return true;
}

void WorkerPool::stop() {
    if (!workers) return;
    quitting.store(true);
    generation.fetch_add(2, std::memory_order_release);
    generation.notify_all();
    for (std::thread& t : workers->threads) t.join();
    workers.reset();
    workersRunning.store(0);
    workerCount = 0;
    inUse = 1;
    quitting.store(false);
}

void WorkerPool::workerLoop(uint32_t seen, int thread) {
    workersRunning.fetch_add(1);
    workersRunning.notify_all();
    for (;;) {
        // Asleep until the next job (or the end) is posted.
        // The job's number's low bit: whether another follows at once.
        waitWhileEqual(generation, seen,
                       seen & 1 ? spinsBetweenJobs.load(std::memory_order_relaxed) : 0);
        const uint32_t now = generation.load(std::memory_order_acquire);
        if (now == seen) continue;
        seen = now;
        if (quitting.load(std::memory_order_acquire)) return;
        takeParts(thread);
    }
}

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count < 1 ? 1 : count;
}

#else

struct WorkerPool::Workers {};

bool WorkerPool::start(int threads) {
    return threads <= 1;
}
void WorkerPool::stop() {}
void WorkerPool::workerLoop(uint32_t, int) {}
int usableProcessors() {
    return 1;
}

#endif

WorkerPool::WorkerPool() = default;
WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::runPart(int part) {
    // The job cannot change before its parts are done, this one among them.
    const int parts = job.parts;
    job.function(job.context, part);
    const int done = partsDone.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (done == parts) partsDone.notify_one();
}

bool WorkerPool::takeFrontPart(std::atomic<uint64_t>& word) {
    // A part is claimed with the job's number, so that a thread late for a job claims
    // nothing of the next one.
    uint64_t claim = word.load(std::memory_order_acquire);
    do {
        if ((claim & kPartMask) >= (claim >> kPartBits & kPartMask)) return false;
    } while (!word.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel));
    runPart(int(claim & kPartMask));
    return true;
}

bool WorkerPool::takeOwnPart(int thread) {
    if (thread >= homeCount.load(std::memory_order_acquire)) return false;
    return takeFrontPart(homeClaims[thread].claims);
}

bool WorkerPool::takeOthersPart() {
    for (;;) {
        // The last part of the thread with the most left: the one likeliest to end late.
        const int homes = homeCount.load(std::memory_order_acquire);
        int most = -1;
        uint64_t mostLeft = 0, mostClaim = 0;
        for (int t = 0; t < homes; ++t) {
            const uint64_t claim = homeClaims[t].claims.load(std::memory_order_acquire);
            const uint64_t next = claim & kPartMask, end = claim >> kPartBits & kPartMask;
            if (end > next && end - next > mostLeft) {
                most = t;
                mostLeft = end - next;
                mostClaim = claim;
            }
        }
        if (most < 0) return false;
        if (homeClaims[most].claims.compare_exchange_strong(
                mostClaim, mostClaim - (uint64_t(1) << kPartBits), std::memory_order_acq_rel)) {
            runPart(int((mostClaim >> kPartBits & kPartMask) - 1));
            return true;
        }
    }
}

void WorkerPool::takeParts(int thread) {
    while (takeFrontPart(claims) || takeOwnPart(thread) || takeOthersPart()) {
    }
}

void WorkerPool::useThreads(int count) {
    inUse = count < 1 ? 1 : count > workerCount + 1 ? workerCount + 1 : count;
}

void WorkerPool::post(PartFunction function, void* context, int parts) {
    job = {function, context, parts};
    partsDone.store(0, std::memory_order_relaxed);
    ++jobNumber;
}

void WorkerPool::wake(bool moreFollow) {
    generation.store(((generation.load(std::memory_order_relaxed) >> 1) + 1) << 1 | moreFollow,
                     std::memory_order_release);
    if (inUse == workerCount + 1) {
        generation.notify_all();
    } else {
        // Each wakes one sleeper, whichever: the parts go to whoever comes.
        for (int i = 1; i < inUse; ++i) generation.notify_one();
    }
}

void WorkerPool::waitForParts(int parts) {
    // The caller waits for the parts, not for the workers: one that the system has not
    // run yet delays nothing, and finds the job's parts all claimed when it does run.
    takeParts(0);
    for (int done = partsDone.load(std::memory_order_acquire); done != parts;
         done = partsDone.load(std::memory_order_acquire)) {
        waitWhileEqual(partsDone, done);
    }
}

void WorkerPool::runParts(int parts, PartFunction function, void* context, bool moreFollow) {
    if (inUse == 1 || parts <= 1) {
        for (int part = 0; part < parts; ++part) function(context, part);
        return;
    }
    post(function, context, parts);
    claims.store(uint64_t(jobNumber) << (2 * kPartBits) | uint64_t(parts) << kPartBits,
                 std::memory_order_release);
    wake(moreFollow);
    waitForParts(parts);
}

void WorkerPool::runHomedParts(const int* homeFirst, int homes, PartFunction function,
                               void* context, bool moreFollow) {
    const int parts = homeFirst[homes];
    if (inUse == 1 || parts <= 1) {
        for (int part = 0; part < parts; ++part) function(context, part);
        return;
    }
    post(function, context, parts);
    // More homes than the pool holds: the last takes those after it, all left to others.
    const int held = homes < kMaxHomes ? homes : kMaxHomes;
    homeCount.store(held, std::memory_order_relaxed);
    for (int t = 0; t < held; ++t) {
        const int end = t == held - 1 ? parts : homeFirst[t + 1];
        homeClaims[t].claims.store(uint64_t(jobNumber) << (2 * kPartBits) |
                                       uint64_t(end) << kPartBits | uint64_t(homeFirst[t]),
                                   std::memory_order_release);
    }
    wake(moreFollow);
    waitForParts(parts);
}

void WorkerPool::stayAwakeBetweenJobs(bool awake) {
    spinsBetweenJobs.store(awake ? kSpinsBeforeSleep : 0, std::memory_order_relaxed);
}

void WorkerPool::rest() {
    if (workerCount == 0) return;
    // An empty job that asks for no wait after it; the workers asleep stay asleep.
    ++jobNumber;
    claims.store(uint64_t(jobNumber) << (2 * kPartBits), std::memory_order_release);
    generation.store(((generation.load(std::memory_order_relaxed) >> 1) + 1) << 1,
                     std::memory_order_release);
}
