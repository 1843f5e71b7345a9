// Threads that run the parts of one job side by side: a frame's vertex ranges, face ranges
// and row bands. The caller takes parts too and returns once every part is done; between
// jobs the workers sleep. A pool of one thread has no workers and runs the parts in
// order on the caller, which is also what a build without threads gets.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Whether this build can run workers at all: what only workers run is left out of a build
// without threads.
#ifdef QUINTARRA_NO_THREADS
inline constexpr bool kBuildHasThreads = false;
#else
inline constexpr bool kBuildHasThreads = true;
#endif

class WorkerPool {
   public:
    WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Starts threads - 1 workers, named quintarra-1, quintarra-2 ...; false, with no
    // workers, when they cannot be had (or the build has no threads). A pool that runs is
    // stopped first.
    bool start(int threads);
    // Ends the workers once they are idle.
    void stop();
    // The caller and the workers.
    int threads() const { return workerCount + 1; }
    // How many of them a job wakes, the caller among them (1 .. threads(); all after
    // start): work too small to pay for the wakes of every worker takes fewer. Workers
    // that are awake already join in all the same.
    void useThreads(int count);
    int threadsInUse() const { return inUse; }

    // Calls task(part) for every part 0 .. parts - 1 (fewer than 2^20), each once, spread
    // over the threads. `moreFollow`: another job comes at once, so the workers stay awake
    // for it a little; otherwise they sleep as soon as this one is done. Allocates nothing.
    template <typename Task>
    void run(int parts, Task& task, bool moreFollow = false) {
        runParts(
            parts, [](void* t, int part) { (*static_cast<Task*>(t))(part); }, &task, moreFollow);
    }

    // run, with each thread's own parts first: thread t (the caller 0, the workers 1, 2
    // ...) takes parts homeFirst[t] .. homeFirst[t + 1] - 1 in order; then each thread
    // that has none of its own left takes the last part left of whichever thread has the
    // most. So a thread given the same parts every job finds their data in its own cache,
    // and one that the system runs late, or that is asleep or not there at all (fewer
    // threads in use, or more homes than threads), delays nothing. homeFirst holds
    // homes + 1 rising entries, from 0 to the parts.
    template <typename Task>
    void runHomed(const int* homeFirst, int homes, Task& task, bool moreFollow = false) {
        runHomedParts(
            homeFirst, homes, [](void* t, int part) { (*static_cast<Task*>(t))(part); }, &task,
            moreFollow);
    }

    // Whether the workers wait a little for a job that follows at once (the default), or
    // sleep after every job: slower to start the next, but no processor time spent waiting.
    void stayAwakeBetweenJobs(bool awake);
    // Puts the workers to sleep now rather than after their short wait for a next job:
    // nothing follows for a while.
    void rest();

   private:
    using PartFunction = void (*)(void*, int);
    void runParts(int parts, PartFunction function, void* context, bool moreFollow);
    void runHomedParts(const int* homeFirst, int homes, PartFunction function, void* context,
                       bool moreFollow);
    void post(PartFunction function, void* context, int parts);
    void wake(bool moreFollow);
    void waitForParts(int parts);
    void takeParts(int thread);
    bool takeFrontPart(std::atomic<uint64_t>& word);
    bool takeOwnPart(int thread);
    bool takeOthersPart();
    void runPart(int part);
    void workerLoop(uint32_t seen, int thread);

    struct Job {
        PartFunction function = nullptr;
        void* context = nullptr;
        int parts = 0;
    };
    Job job;
    // The job's number, its parts and the next part to claim, 20 bits each.
    static constexpr int kPartBits = 20;
    static constexpr uint64_t kPartMask = (uint64_t(1) << kPartBits) - 1;
    std::atomic<uint64_t> claims{0};
    // A homed job's parts per thread: the job's number, the end of the thread's parts
    // left and the next of them, 20 bits each (the owner takes from the front, others
    // from the back), on a cache line each as their threads claim side by side. Empty
    // whenever no homed job runs.
    struct alignas(64) Home {
        std::atomic<uint64_t> claims{0};
    };
    static constexpr int kMaxHomes = 256;
    Home homeClaims[kMaxHomes];
    std::atomic<int> homeCount{0};
    std::atomic<int> partsDone{0};
    uint32_t jobNumber = 0;
    std::atomic<uint32_t> generation{0};
    std::atomic<bool> quitting{false};
    std::atomic<int> spinsBetweenJobs{4000};
    std::atomic<int> workersRunning{0};
    int workerCount = 0;
    int inUse = 1;
    struct Workers;
    std::unique_ptr<Workers> workers;
};

// The processors this process may run on (its affinity mask), at least 1.
int usableProcessors();
