// One frame: clear (or fade), rotate the mesh, project every vertex and draw the faces
// with the current mode's drawer. The steps one by one, for tests, benchmarks and tools,
// are in pipeline/frame_testing.h.
#pragma once

#include <cstdint>
#include <memory>

#include "pipeline/render_mode.h"
#include "pipeline/setup.h"
#include "pipeline/view_turn.h"
#include "pipeline/worker_pool.h"
#include "raster/raster.h"
#include "scene/types.h"

// The turn about x: twice the turn about y, so that the object tumbles, or a fixed
// 10 degrees.
enum class Tilt : uint8_t { Tumbling, Fixed };

// The zoom at which the mesh's unit cube spans the frame's height.
constexpr float kStartScale = 337.0f;

// Everything one frame reads besides the stores it draws from.
struct FrameParams {
    RenderMode mode = RenderMode::Points;
    bool trail = false;  // fade the previous frame instead of clearing it
    float scale = kStartScale;
    int16_t centreX = 600;
    int16_t centreY = 337;
    int16_t depthOffset = 1000;
    uint32_t frameCounter = 0;  // 0..255, one rotation step each
    Tilt tilt = Tilt::Tumbling;
    ViewTurn view{};  // the spin, the up axis and the user's turn
};

// Draws the frame for params.frameCounter into the frame and depth buffers from the
// shown store (scene/mesh.h). Nothing is allocated.
void renderFrame(const FrameParams& params);

// The threads that draw each frame, the caller among them: 1 draws as one thread always
// has, with no other thread; more cut the frame into bands of rows (two per thread), each
// drawn by one thread, into the same frame to the bit. Starts the threads once, not per
// frame; false, drawing with one thread, when they cannot be had.
bool setFrameThreads(int threads);
int frameThreads();
// Those threads, for other work on whole frames between two frames (the grid's scaling).
WorkerPool& frameThreadPool();
// After a frame, when none follows at once (the frame step shows it, the demo pauses):
// the threads sleep now instead of waiting a little for the next frame.
void restFrameThreads();
// Whether the threads stay awake between the steps of a frame (the default: the quickest
// frames) or sleep whenever they are idle (the demo, which pauses between frames anyway
// and so spends no processor time waiting).
void keepFrameThreadsAwake(bool awake);
// How many of the threads a frame uses (1 .. frameThreads(); all of them after
// setFrameThreads). The frame is the same to the bit at every count.
int frameThreadsInUse();
void useFrameThreads(int threads);
// Whether the threads in use follow the work of the frames (the demo), and that work for
// a frame just drawn: the processor time of its drawing, all threads together. Processor
// time and not the clock's, as a machine busy with other programs makes a frame late
// without more threads making it less so. A frame whose drawing takes a thread no more
// than kFrameDrawBudgetMs, with its presentation and the pause after it, already comes
// more often than a screen shows frames: one thread draws it, and no other is woken to
// spend processor time on frames that cannot be seen. More work wakes as many threads
// as share it out within the budget, starting from one. Off, every thread is used.
void fitFrameThreadsToWork(bool fit);
void noteFrameWork(double processorMs);
constexpr double kFrameDrawBudgetMs = 12.0;

// Stores of its own for one frame apart from the frame path's: the vertices' and faces'
// stores for up to kMaxVertices and kMaxFaces, and a frame and a depth buffer. Frames drawn
// side by side on several threads (the grid's techniques) each take one. Made once, not
// per frame; null when the memory cannot be had.
struct FrameWorkspace;
struct FrameWorkspaceDeleter {
    void operator()(FrameWorkspace* workspace) const;
};
using FrameWorkspacePtr = std::unique_ptr<FrameWorkspace, FrameWorkspaceDeleter>;
FrameWorkspacePtr makeFrameWorkspace();
// Whether the shown store's frames can be drawn into a workspace: always for the Mesh,
// for the model store when it holds at most kMaxVertices and kMaxFaces.
bool shownStoreFitsWorkspace();

// The frame renderFrame draws with one thread, drawn by the calling thread alone into the
// frame path's own stores and the frame and depth buffers, so that other threads may draw
// into workspaces meanwhile. Allocates nothing.
void renderFrameOnThisThread(const FrameParams& params);

// The most rows a FrameSink keeps from one band for the next.
constexpr int kMaxKeptRows = 16;
// Where renderFrameInWorkspace hands its frame, band by band of rows.
struct FrameSink {
    void* context;
    // Given the rows the frame's vertices reach (empty, 0 0, when none), the rows to draw:
    // those, and any around them that rowsDrawn reads, which stay 0. Empty: none.
    RowBand (*rowsToDraw)(void* context, RowBand reached);
    // The rows before `end` are drawn: row y at rows + y * kFrameWidth, from the row the call
    // before returned (the first row to draw, at the first call). Returns the first row
    // needed again with the next band, from end - kMaxKeptRows to end.
    int (*rowsDrawn)(void* context, const uint32_t* rows, int end);
};
// The frame renderFrame draws with one thread, drawn by the calling thread alone into the
// workspace (which the shown store must fit), without the trail, in bands of rows: each
// row the sink is given is that frame's row to the bit. Allocates nothing.
void renderFrameInWorkspace(const FrameParams& params, FrameWorkspace& workspace,
                            const FrameSink& sink);

// Sizes the model store (scene/mesh.h) and the frame path's stores for it to hold a model
// of `vertices` and `faces`, once per model so that no frame allocates. All or nothing:
// false, with every store as it was, when the memory cannot be had or a count is past
// the model store's limit. Sizes of 0 free them.
bool makeRoomForModel(uint32_t vertices, uint32_t faces);

// Every store of the frame path back to its process-start zero: the rotated and projected
// vertices, the face drawing's stores, those sized for the model store (freed) and the
// frame and depth buffers (for tests and repeated runs in one process).
void resetFrameStores();

// The frame's first two steps: the frame buffer cleared (or faded when the trail is on)
// and the depth buffer set to the mode's clear value.
void clearFrameBuffers(const FrameParams& params);

// Fills the depth buffer with 5000.0 in 16.16, or with the float 6000.1 in the
// float-depth mode.
void clearDepth(RenderMode mode);
