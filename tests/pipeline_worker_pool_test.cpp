// The pool behind the frame's threads: every part of every job runs once, whatever the
// number of parts against threads, jobs posted at once after the pool starts, and a pool
// started again.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "pipeline/worker_pool.h"

TEST(WorkerPool, EveryPartOfEveryJobRunsOnce) {
    WorkerPool pool;
    for (int threads : {1, 2, 5, 16, 3}) {
        ASSERT_TRUE(pool.start(threads));
        EXPECT_EQ(pool.threads(), threads);
        for (int job = 0; job < 300; ++job) {
            const int parts = job % 4 == 0 ? 0 : job % 4 == 1 ? 1 : job % 4 == 2 ? threads : 97;
            std::vector<std::atomic<int>> runs(std::size_t(parts) + 1);
            auto task = [&](int part) { runs[std::size_t(part)].fetch_add(1); };
            pool.run(parts, task);
            for (int part = 0; part < parts; ++part) {
                ASSERT_EQ(runs[std::size_t(part)].load(), 1)
                    << threads << " threads, job " << job << ", part " << part;
            }
            ASSERT_EQ(runs[std::size_t(parts)].load(), 0);
        }
    }
    pool.stop();
    EXPECT_EQ(pool.threads(), 1);
    EXPECT_GE(usableProcessors(), 1);
}

// Parts given to threads of their own: each still runs once, whether its thread is there to
// take it (homes up to the threads), is not (more homes than threads, or fewer in use), or
// has none at all (empty homes), and jobs shared out as they come still run between them.
TEST(WorkerPool, EveryHomedPartRunsOnce) {
    struct Case {
        int threads, inUse;
        std::vector<int> homeFirst;
    };
    const Case cases[] = {
        {4, 4, {0, 1, 2, 3, 4}},       // one part each
        {4, 4, {0, 10, 11, 30, 31}},   // uneven: the others take the first thread's last
        {4, 4, {0, 0, 5, 5, 9}},       // threads without parts
        {3, 3, {0, 2, 4, 6, 8, 10}},   // more homes than threads
        {8, 2, {0, 3, 6, 9, 12}},      // fewer threads in use than homes
        {5, 5, {0, 0, 0}},             // no part at all
        {1, 1, {0, 4, 7}},             // no workers: in order on the caller
        {16, 16, {0, 1, 40, 41, 42}},  // workers without a home
    };
    WorkerPool pool;
    for (const Case& c : cases) {
        ASSERT_TRUE(pool.start(c.threads));
        pool.useThreads(c.inUse);
        const int homes = int(c.homeFirst.size()) - 1;
        const int parts = c.homeFirst.back();
        for (int job = 0; job < 200; ++job) {
            std::vector<std::atomic<int>> runs(std::size_t(parts) + 1);
            auto task = [&](int part) { runs[std::size_t(part)].fetch_add(1); };
            if (job % 3 == 2) {
                pool.run(parts, task, true);
            } else {
                pool.runHomed(c.homeFirst.data(), homes, task, job % 3 == 0);
            }
            for (int part = 0; part < parts; ++part) {
                ASSERT_EQ(runs[std::size_t(part)].load(), 1)
                    << c.threads << " threads, " << homes << " homes, job " << job << ", part "
                    << part;
            }
            ASSERT_EQ(runs[std::size_t(parts)].load(), 0);
        }
    }
}
