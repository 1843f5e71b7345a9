// The program's --record run end to end: what it writes is decoded here and held against
// --snapshot frames of the same counts.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kModel = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";
constexpr int kFrameWidth = 1200;
// The height is odd. The H.264 and VP9 clips of the frame come out 676 high, with one padding row,
// while the GIF keeps 675.
constexpr int kFrameHeight = 675;

struct Decoded {
    bool ok = false;
    std::string codec;
    int width = 0, height = 0, frames = 0;
    AVRational frameRate{0, 1};        // as the stream states it
    double durationSeconds = 0;        // from the packets' timestamps and durations
    std::vector<uint8_t> first, last;  // RGB24
    // Per frame, the first and the last row with a lit pixel (-1 for none): past the
    // codec's ringing around black, a fixed threshold finds the drawn rows.
    std::vector<std::pair<int, int>> litRows;
};

std::pair<int, int> litRowsOf(const std::vector<uint8_t>& rgb, int width, int height) {
    constexpr uint8_t kLit = 48;
    int top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb.data() + std::size_t(y) * width * 3;
        if (std::any_of(row, row + width * 3, [](uint8_t v) { return v > kLit; })) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    return {top, bottom};
}

// Decodes every frame with libavformat / libavcodec and keeps the first and last as RGB,
// undoing the colour matrix and range the stream is tagged with.
Decoded decode(const fs::path& path) {
    Decoded d;
    AVFormatContext* format = nullptr;
    std::string url = "file:" + path.string();
    if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) < 0) return d;
    if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
        avformat_close_input(&format);
        return d;
    }
    AVStream* stream = format->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    avcodec_open2(context, codec, nullptr);
    d.codec = codec->name;
    d.width = stream->codecpar->width;
    d.height = stream->codecpar->height;
    d.frameRate = stream->avg_frame_rate;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t firstPts = INT64_MAX, endPts = INT64_MIN;
    auto keep = [&](AVFrame* f) {
        SwsContext* sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width,
                                         f->height, AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND,
                                         nullptr, nullptr, nullptr);
        int space = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        sws_setColorspaceDetails(sws, sws_getCoefficients(space),
                                 f->color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(space), 1,
                                 0, 1 << 16, 1 << 16);
        std::vector<uint8_t> rgb(std::size_t(f->width) * f->height * 3);
        uint8_t* out[1] = {rgb.data()};
        int outStride[1] = {f->width * 3};
        sws_scale(sws, f->data, f->linesize, 0, f->height, out, outStride);
        sws_freeContext(sws);
        d.litRows.push_back(litRowsOf(rgb, f->width, f->height));
        if (d.frames == 0) d.first = rgb;
        d.last = std::move(rgb);
        ++d.frames;
    };
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            keep(frame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->pts != AV_NOPTS_VALUE) {
            firstPts = std::min(firstPts, packet->pts);
            endPts = std::max(endPts, packet->pts + packet->duration);
        }
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        drain();
    }
    avcodec_send_packet(context, nullptr);
    drain();
    d.durationSeconds = double(endPts - firstPts) * av_q2d(stream->time_base);
    d.ok = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return d;
}

// PSNR over the reference's rows (a padding row of the clip left out); both are RGB24, the
// clip with its own width.
double psnr(const Decoded& reference, const std::vector<uint8_t>& referenceRgb,
            const std::vector<uint8_t>& clip, int clipWidth) {
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width * 3; ++x) {
            double e = double(referenceRgb[std::size_t(y) * reference.width * 3 + x]) -
                       clip[std::size_t(y) * clipWidth * 3 + x];
            sum += e * e;
            ++count;
        }
    }
    double mse = sum / double(count);
    // Equal images would divide by zero, so they count as 99 dB. For scale, 38 dB is a mean
    // squared error of about 10.3, or some 3 levels out of 255, and 30 dB is about 65, or some 8
    // levels.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class Record : public ::testing::Test {
   protected:
    std::vector<std::string> entries() const { return folder.entries(); }

    // The frame buffer (or window image) after `frames` frames, as --snapshot writes it.
    Decoded snapshot(int frames, const std::vector<std::string>& keys, bool window = false) {
        fs::path out = dir / ("snap_" + std::to_string(frames) + ".png");
        fs::path fb = dir / ("fb_" + std::to_string(frames) + ".png");
        std::vector<std::string> args = {"--snapshot", out,        "--framebuffer",
                                         fb,           "--frames", std::to_string(frames)};
        args.insert(args.end(), keys.begin(), keys.end());
        args.push_back(kModel);
        ProgramRun r = run(args);
        // EXPECT and not ASSERT: the fatal form needs a function that returns void.
        EXPECT_EQ(r.code, 0) << r.errors;
        Decoded d = decode(window ? out : fb);
        // The images are deleted so that they do not count among the entries a test checks
        // afterwards.
        fs::remove(out);
        fs::remove(fb);
        return d;
    }

    // Must stay above dir: members are built in order of declaration, and dir refers into folder.
    TempFolder folder;
    const fs::path& dir = folder.path;
};

// Gouraud shading: the smooth gradients that show banding and colour-matrix faults.
const std::vector<std::string> kGouraud = {"--keys", "Space,Space,Space,Space,Space"};

struct ClipCase {
    const char* name;
    const char* codec;
    std::vector<std::string> options;
    int width, height;
    int fps;  // asked for
    double storedFps;
    double minPsnr;
};

TEST_F(Record, ClipsDecodeToTheSnapshotFramesAtTheRateAsked) {
    const int frames = 12;
    const std::vector<ClipCase> cases = {
        {"turn.mp4", "h264", {"--fps", "30"}, 1200, 676, 30, 30.0, 38.0},
        {"turn.webm", "vp9", {"--fps", "30"}, 1200, 676, 30, 30.0, 38.0},
        // Whole hundredths of a second: 30 fps is stored as 3/100 s per frame.
        {"turn.gif", "gif", {"--fps", "30"}, 1200, 675, 30, 100.0 / 3, 30.0},
        {"window.mp4", "h264", {"--window"}, 1200, 706, 60, 60.0, 38.0},
    };
    // Frames 1 and 12 are the clip's first and last, so these snapshots are the references for
    // both ends.
    Decoded first = snapshot(1, kGouraud);
    Decoded last = snapshot(frames, kGouraud);
    Decoded firstWindow = snapshot(1, kGouraud, true);
    Decoded lastWindow = snapshot(frames, kGouraud, true);
    ASSERT_TRUE(first.ok && last.ok && firstWindow.ok && lastWindow.ok);
    ASSERT_EQ(first.width, kFrameWidth);
    ASSERT_EQ(first.height, kFrameHeight);

    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path out = dir / c.name;
        std::vector<std::string> args = {"--record", out, "--frames", std::to_string(frames)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), kGouraud.begin(), kGouraud.end());
        args.push_back(kModel);
        ProgramRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.errors;

        Decoded clip = decode(out);
        ASSERT_TRUE(clip.ok);
        EXPECT_EQ(clip.codec, c.codec);
        EXPECT_EQ(clip.width, c.width);
        EXPECT_EQ(clip.height, c.height);
        EXPECT_EQ(clip.frames, frames);
        // For the GIF that is 12 / 33.33 = 0.36 s, for the 30 fps clips 0.4 s and for the window
        // clip 0.2 s.
        EXPECT_NEAR(clip.durationSeconds, frames / c.storedFps, 1e-3);
        if (c.codec != std::string("gif")) {
            EXPECT_EQ(clip.frameRate.num, c.fps);
            EXPECT_EQ(clip.frameRate.den, 1);
        }
        bool window = c.height > 700;
        const Decoded& a = window ? firstWindow : first;
        const Decoded& b = window ? lastWindow : last;
        EXPECT_GE(psnr(a, a.first, clip.first, clip.width), c.minPsnr);
        EXPECT_GE(psnr(b, b.last, clip.last, clip.width), c.minPsnr);
        // The padding row is black, up to the codec's ringing from the row above.
        if (c.height > a.height) {
            const uint8_t* row = clip.last.data() + std::size_t(a.height) * clip.width * 3;
            double sum = 0;
            for (int x = 0; x < clip.width * 3; ++x) sum += row[x];
            EXPECT_LE(sum / (clip.width * 3), 4.0);
        }
    }
    // Players start an MP4 before it is all in only when the index comes first.
    std::string mp4 = fileBytes(dir / "turn.mp4");
    // A missing "moov" gives npos, the largest value, so that fails too.
    EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));
    // Nothing beside the clips (no temporary file left).
    EXPECT_EQ(entries().size(), cases.size());
}

// A turntable turns about the vertical axis, which leaves every point's row where it is:
// the drawn rows stay the same through the clip, as they do not in a tumble. After 256
// frames the turn is whole, so frame 257 shows frame 1 again.
TEST_F(Record, TurntableClipTurnsAboutTheUpAxisOnceIn256Frames) {
    fs::path turntable = dir / "turntable.mp4";
    ProgramRun r = run({"--record", turntable, "--frames", "257", "--spin", "turntable",
                        "--technique", "points", "--up", "+Z", "--view", "fit", kModel});
    ASSERT_EQ(r.code, 0) << r.errors;
    Decoded clip = decode(turntable);
    ASSERT_TRUE(clip.ok);
    ASSERT_EQ(clip.frames, 257);
    const auto [top, bottom] = clip.litRows[0];
    ASSERT_GT(bottom - top, 100);
    for (int i = 1; i < clip.frames; ++i) {
        EXPECT_NEAR(clip.litRows[i].first, top, 1) << "frame " << i + 1;
        EXPECT_NEAR(clip.litRows[i].second, bottom, 1) << "frame " << i + 1;
    }
    Decoded firstAlone = clip;
    firstAlone.height = kFrameHeight;
    EXPECT_GE(psnr(firstAlone, clip.first, clip.last, clip.width), 38.0);

    fs::path tumble = dir / "tumble.mp4";
    ASSERT_EQ(run({"--record", tumble, "--frames", "64", "--technique", "points", "--view", "fit",
                   kModel})
                  .code,
              0);
    Decoded tumbling = decode(tumble);
    ASSERT_TRUE(tumbling.ok);
    const int spread =
        std::count_if(tumbling.litRows.begin(), tumbling.litRows.end(),
                      [&](const std::pair<int, int>& rows) { return rows != tumbling.litRows[0]; });
    EXPECT_GT(spread, 32);
}

TEST_F(Record, HalfSizeGifOfOneFrameLoops) {
    fs::path out = dir / "half.gif";
    ProgramRun r = run({"--record", out, "--frames", "1", "--scale", "0.5", kModel});
    ASSERT_EQ(r.code, 0) << r.errors;
    Decoded clip = decode(out);
    ASSERT_TRUE(clip.ok);
    EXPECT_EQ(clip.frames, 1);
    EXPECT_EQ(clip.width, 600);
    // Half of 675 is 337.5, which is rounded up.
    EXPECT_EQ(clip.height, 338);
    // 60 fps asked: 2/100 s per frame.
    EXPECT_NEAR(clip.durationSeconds, 0.02, 1e-3);
    // This marks the extension block that holds a GIF's loop count.
    EXPECT_NE(fileBytes(out).find("NETSCAPE2.0"), std::string::npos);
}

TEST_F(Record, PngSequenceIsTheSnapshotFramesToTheBit) {
    // Recorded by one thread, the snapshots by every processor.
    fs::path pattern = dir / "turn_%03d.png";
    ProgramRun r = run({"--record", pattern, "--frames", "3", "--threads", "1", kModel});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(entries().size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        fs::path fb = dir / "fb.png";
        ASSERT_EQ(run({"--snapshot", dir / "snap.png", "--framebuffer", fb, "--frames",
                       std::to_string(n), kModel})
                      .code,
                  0);
        char name[32];
        std::snprintf(name, sizeof name, "turn_%03d.png", n);
        EXPECT_EQ(fileBytes(dir / name), fileBytes(fb)) << name;
    }
}

TEST_F(Record, RefusalsSayWhyAndLeaveNothingBehind) {
    struct Refusal {
        std::vector<std::string> args;
        // In this table, 2 goes with a request refused for its form and 1 with a folder or model
        // that is not there.
        int code;
        const char* says;
    };
    std::string d = dir.string();
    const std::vector<Refusal> refusals = {
        {{"--record", d + "/turn.avi", kModel}, 2, "cannot record that kind of file"},
        {{"--record", d + "/turn_%d.jpg", kModel}, 2, "cannot record that kind of file"},
        {{"--record", d + "/turn_%s.png", kModel}, 2, "frame number"},
        {{"--record", d + "/turn_%d_%d.png", kModel}, 2, "frame number"},
        {{"--record", d + "/f%d/turn.png", kModel}, 2, "frame number"},
        {{"--record", d + "/turn_%d.png", "--scale", "0.5", kModel}, 2, "exact pixels"},
        {{"--record", d + "/missing/turn.mp4", kModel}, 1, "does not exist"},
        {{"--record", d + "/missing/turn_%d.png", kModel}, 1, "does not exist"},
        {{"--record", d, kModel}, 2, "cannot record that kind of file"},
        {{"--record", d + "/turn.mp4", d + "/no_such_model.3ds"}, 1, "read error"},
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.args[1]);
        ProgramRun r = run(f.args);
        EXPECT_EQ(r.code, f.code);
        EXPECT_NE(r.errors.find(f.says), std::string::npos) << r.errors;
        // The folder starts empty and is shared by the cases, so one leftover file would fail this
        // case and the ones after it.
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(Record, FailureHalfwayRemovesTheFramesAlreadyWritten) {
    // Frame 3's name is taken by a folder, so writing it fails after two good frames.
    fs::create_directory(dir / "turn_3.png");
    ProgramRun r = run({"--record", dir / "turn_%d.png", "--frames", "5", kModel});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.errors.find("cannot write"), std::string::npos) << r.errors;
    // Frames 1 and 2 are gone, while the folder that was there before the run is kept.
    EXPECT_EQ(entries(), std::vector<std::string>{"turn_3.png"});
}

TEST_F(Record, ProgressIsABarOnATerminalAndOneLineOtherwise) {
    std::vector<std::string> args = {"--record", dir / "turn.mp4", "--frames", "20", kModel};
    ProgramRun piped = run(args);
    ASSERT_EQ(piped.code, 0) << piped.errors;
    EXPECT_EQ(piped.errors.find('\r'), std::string::npos);
    ASSERT_EQ(piped.errors.rfind("quintarra: recorded 20 frames of 1200 x 676 at 60 fps", 0), 0u)
        << piped.errors;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(piped.errors.find('\n'), piped.errors.size() - 1);
    EXPECT_NE(piped.errors.find("drawing"), std::string::npos);

    ProgramRun terminal = runOnTerminal(args);
    ASSERT_EQ(terminal.code, 0) << terminal.errors;
    EXPECT_NE(terminal.errors.find("\r["), std::string::npos) << terminal.errors;
    EXPECT_NE(terminal.errors.find(" 20/20 frames"), std::string::npos) << terminal.errors;
    EXPECT_NE(terminal.errors.find("fps"), std::string::npos);
    EXPECT_NE(terminal.errors.find("s left"), std::string::npos);
    // The bar gives way to the same summary line.
    EXPECT_NE(terminal.errors.find("\r\033[Kquintarra: recorded 20 frames"), std::string::npos);
    // No line of the bar is wider than the terminal.
    std::size_t from = 0;
    // The bar is redrawn after a carriage return, so cutting at \r and \n gives one piece per
    // redraw; pieces that start with "[" are bars and are measured. After the last piece, from
    // passes the size and the loop stops.
    while (from < terminal.errors.size()) {
        std::size_t to = terminal.errors.find_first_of("\r\n", from);
        if (to == std::string::npos) to = terminal.errors.size();
        std::string piece = terminal.errors.substr(from, to - from);
        if (piece.rfind("[", 0) == 0) {
            EXPECT_LE(piece.size(), 100u + 3u) << piece;
        }
        from = to + 1;
    }
}

// The summary's parts are the recording thread's and add up to its total; the GIF palette
// threads' time, which runs beside it and can exceed the total, is told apart.
TEST_F(Record, SummaryPartsOfTheDrawingThreadAddUpToTheTotal) {
    for (const char* name : {"turn.gif", "turn.mp4"}) {
        SCOPED_TRACE(name);
        ProgramRun r = run({"--record", dir / name, "--frames", "24", kModel});
        ASSERT_EQ(r.code, 0) << r.errors;
        double total = 0, drawing = 0, waiting = 0, conversion = 0, encoding = 0, other = 0;
        const std::size_t at = r.errors.find(" in ");
        const std::size_t parts = r.errors.find("drawing ");
        ASSERT_NE(at, std::string::npos) << r.errors;
        ASSERT_NE(parts, std::string::npos) << r.errors;
        ASSERT_EQ(std::sscanf(r.errors.c_str() + at, " in %lf s", &total), 1) << r.errors;
        ASSERT_EQ(std::sscanf(r.errors.c_str() + parts,
                              "drawing %lf s, waiting for the encoder %lf s, other %lf s; beside "
                              "them conversion %lf s, encoding %lf s",
                              &drawing, &waiting, &other, &conversion, &encoding),
                  5)
            << r.errors;
        // Each figure is rounded to 0.01 s; the encoder's thread runs beside the drawing.
        EXPECT_NEAR(drawing + waiting + other, total, 0.03) << r.errors;
        EXPECT_LE(conversion + encoding, total + 0.02) << r.errors;
        const bool gif = std::string(name).ends_with(".gif");
        EXPECT_EQ(r.errors.find("; GIF palettes ") != std::string::npos, gif) << r.errors;
        if (gif) {
            EXPECT_NE(r.errors.find(" s of thread time on "), std::string::npos) << r.errors;
        }
    }
}

}  // namespace
