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
