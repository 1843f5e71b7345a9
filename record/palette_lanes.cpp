/*
 * Spreads palette generation and dithering over threads, each with its own FFmpeg filter graph.
 * submit copies a frame into a lane's input queue, the lane's thread pushes it through the graph
 * into the output queue, and take collects results in the same rotation, which restores frame
 * order. submitted_, taken_ and ended_ have no lock, so submit, take and endInput belong to one
 * calling thread. Each lane's mutex guards what that thread shares with the lane.
 */
#include "record/palette_lanes.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

// The graph is built before the thread starts and freed after it is joined, so it needs no lock.
// One condition variable signals both new input and new output; each waiter checks its own
// condition.
struct PaletteLanes::Lane {
    // Owns the two filter contexts below; freeing the graph frees them.
    AVFilterGraph* graph = nullptr;
    AVFilterContext* in = nullptr;
    AVFilterContext* out = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AVFrame*> inputs;  // a null entry ends the lane
    std::deque<AVFrame*> outputs;
    bool endQueued = false;
    bool done = false;  // no more outputs will come
    // The first real FFmpeg error, negative; once set, the lane processes no more frames.
    int failure = 0;
    double busySeconds = 0;

    ~Lane() { stop(); }

    // Takes ownership of the frame.
    void queue(AVFrame* frame) {
        std::lock_guard<std::mutex> lock(mutex);
        if (frame == nullptr) endQueued = true;
        inputs.push_back(frame);
        changed.notify_all();
    }

    // Frames queued ahead of the null entry are still processed, so this can wait for them. After
    // the join nothing else touches the queues. A lane whose thread never started skips straight
    // to the cleanup.
    void stop() {
        if (thread.joinable()) {
            if (!endQueued) queue(nullptr);
            thread.join();
        }
        for (AVFrame* f : inputs) av_frame_free(&f);
        for (AVFrame* f : outputs) av_frame_free(&f);
        inputs.clear();
        outputs.clear();
        avfilter_graph_free(&graph);
    }

    void run() {
        for (;;) {
            AVFrame* frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return !inputs.empty(); });
                frame = inputs.front();
                inputs.pop_front();
            }
            bool last = frame == nullptr;
            // Taken after the wait, so idle time is not counted as busy.
            auto start = std::chrono::steady_clock::now();
            // A null frame tells the graph that input has ended. After a failure frames are no
            // longer filtered, just freed below.
            int status = failure ? failure : av_buffersrc_add_frame(in, frame);
            av_frame_free(&frame);
            // Collects every result that is ready. Usually one frame gives one result, then EAGAIN
            // ends the loop.
            while (status >= 0) {
                AVFrame* result = av_frame_alloc();
                status = result ? av_buffersink_get_frame(out, result) : AVERROR(ENOMEM);
                if (status < 0) {
                    av_frame_free(&result);
                    break;
                }
                // Held only for the push, so take can collect a result while the filters go on
                // working.
                std::lock_guard<std::mutex> lock(mutex);
                outputs.push_back(result);
                changed.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            busySeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // EAGAIN (needs more input) and EOF (flushed) are normal ends of the loop above, not
            // failures.
            if (status < 0 && status != AVERROR(EAGAIN) && status != AVERROR_EOF) failure = status;
            // A failure sets done at once, so a waiting take wakes up. The thread itself stays
            // until the null entry arrives, emptying its queue meanwhile.
            if (last || failure) {
                done = true;
                changed.notify_all();
                if (last) return;
            }
        }
    }

    bool build(int sourceWidth, int sourceHeight, int width, int height) {
        graph = avfilter_graph_alloc();
        if (!graph) return false;
        char args[160];
        // The time base of 1/100 matches the GIF encoder's, so timestamps pass through in
        // hundredths of a second.
        std::snprintf(args, sizeof args,
                      "video_size=%dx%d:pix_fmt=%d:time_base=1/100:pixel_aspect=1/1", sourceWidth,
                      sourceHeight, int(AV_PIX_FMT_BGR0));
        if (avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, graph) < 0) {
            return false;
        }
        const AVPixelFormat paletted[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
        // Restricts the sink to paletted output; it must be set before the graph is configured.
        av_opt_set_int_list(out, "pix_fmts", paletted, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        // Opaque BGRA first: the top byte of a frame pixel is not alpha. Then each frame gets
        // its own 256 colours, and error diffusion keeps smooth shading free of bands.
        char description[400];
        std::snprintf(description, sizeof description,
                      "scale=%d:%d:flags=area,format=bgra,split[a][b];"
                      "[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
                      "[b][p]paletteuse=new=1:dither=sierra2_4a",
                      width, height);
        // The names are seen from outside the description: `outputs` holds the source's open end,
        // which feeds the description's first filter, and `inputs` the sink's.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        bool ok = outputs && inputs;
        if (ok) {
            // Duplicated because avfilter_inout_free frees the name.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = in;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = out;
            ok = avfilter_graph_parse_ptr(graph, description, &inputs, &outputs, nullptr) >= 0 &&
                 avfilter_graph_config(graph, nullptr) >= 0;
        }
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return ok;
    }
};

PaletteLanes::PaletteLanes() = default;

PaletteLanes::~PaletteLanes() = default;

// Builds every graph before starting any thread, so a failed build leaves no thread running.
bool PaletteLanes::open(int sourceWidth, int sourceHeight, int width, int height, int lanes,
                        char* error, std::size_t errorSize) {
    lanes_ = std::make_unique<Lane[]>(std::size_t(lanes));
    laneCount_ = lanes;
    width_ = width;
    height_ = height;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    for (int i = 0; i < lanes; ++i) {
        if (!lanes_[i].build(sourceWidth, sourceHeight, width, height)) {
            std::snprintf(error, errorSize, "the palette filters are missing");
            return false;
        }
    }
    for (int i = 0; i < lanes; ++i)
        lanes_[i].thread = std::thread([lane = &lanes_[i]] { lane->run(); });
    return true;
}

bool PaletteLanes::submit(const uint32_t* pixels, int stride, int64_t pts, char* error,
                          std::size_t errorSize) {
    AVFrame* frame = av_frame_alloc();
    if (frame) {
        frame->format = AV_PIX_FMT_BGR0;
        frame->width = sourceWidth_;
        frame->height = sourceHeight_;
    }
    // Allocates the pixel memory; its rows may be padded, hence the copy row by row with two
    // strides.
    if (!frame || av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        std::snprintf(error, errorSize, "out of memory");
        return false;
    }
    // The caller's frame is drawn over next; the lane works on its own copy.
    av_image_copy_plane(frame->data[0], frame->linesize[0],
                        reinterpret_cast<const uint8_t*>(pixels), stride, sourceWidth_ * 4,
                        sourceHeight_);
    frame->pts = pts;
    // With 4 lanes, frame 5 goes to lane 1; take uses the same rule.
    lanes_[submitted_ % laneCount_].queue(frame);
    ++submitted_;
    return true;
}

// Each lane gets its own null entry. No frame may be submitted afterwards, as the threads return
// on reaching it.
void PaletteLanes::endInput() {
    if (ended_) return;
    for (int i = 0; i < laneCount_; ++i) lanes_[i].queue(nullptr);
    ended_ = true;
}

// Call only while inFlight() is above 0; otherwise it may wait for a frame nobody submitted.
AVFrame* PaletteLanes::take(char* error, std::size_t errorSize) {
    Lane& lane = lanes_[taken_ % laneCount_];
    std::unique_lock<std::mutex> lock(lane.mutex);
    lane.changed.wait(lock, [&] { return !lane.outputs.empty() || lane.done; });
    // Reached only when the lane is done and its queue empty, so results made before a failure are
    // still delivered first.
    if (lane.outputs.empty()) {
        char text[AV_ERROR_MAX_STRING_SIZE] = "no frame";
        if (lane.failure) av_strerror(lane.failure, text, sizeof text);
        std::snprintf(error, errorSize, "palette failed: %s", text);
        return nullptr;
    }
    AVFrame* frame = lane.outputs.front();
    lane.outputs.pop_front();
    ++taken_;
    return frame;
}

int PaletteLanes::inFlight() const {
    return int(submitted_ - taken_);
}

int PaletteLanes::laneCount() const {
    return laneCount_;
}

// Locked because lanes may still be running; a lane adds its time after each input, so work in
// progress is not included.
double PaletteLanes::busySeconds() const {
    double total = 0;
    for (int i = 0; i < laneCount_; ++i) {
        std::lock_guard<std::mutex> lock(lanes_[i].mutex);
        total += lanes_[i].busySeconds;
    }
    return total;
}
