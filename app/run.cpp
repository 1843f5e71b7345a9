#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "app/commands.h"
#include "app/file_watch.h"
#include "app/frame_step.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/title_notice.h"
#include "export/output_file.h"
#include "export/png_writer.h"
#include "import/importer.h"
#include "pipeline/frame.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/reader.h"

namespace {

constexpr int kPathCapacity = 4096;

constexpr std::size_t kImportedFormats = std::size(kImportedExtensions);

// The open dialog's "All models": "*" and each extension the importer reads (the dialog
// adds .3ds itself), as the null-terminated list `list`.
struct ModelPatterns {
    char patterns[kImportedFormats][16];
    const char* list[kImportedFormats + 1];
};

void fillModelPatterns(ModelPatterns& out) {
    for (std::size_t i = 0; i < kImportedFormats; ++i) {
        std::snprintf(out.patterns[i], sizeof out.patterns[i], "*%s", kImportedExtensions[i]);
        out.list[i] = out.patterns[i];
    }
    out.list[kImportedFormats] = nullptr;
}

// F12: the window image as it is now, into the pictures folder. Only the title and stderr
// tell the outcome, so the frame and the strip stay exactly as they are.
void saveWindowImage() {
    char folder[kPathCapacity];
    ScreenshotResult result{};
    if (platform::picturesFolder(folder, sizeof folder)) {
        result = saveScreenshot(folder, platform::windowImage(), platform::kWindowWidth,
                                platform::kWindowHeight, std::time(nullptr));
    } else {
        std::snprintf(result.message, sizeof result.message,
                      "cannot save: neither a pictures nor a home folder is known");
    }
    std::fprintf(stderr, "quintarra: %s%s%s\n", result.message, result.saved ? " as " : "",
                 result.saved ? result.path : "");
    showTitleNotice(result.message, kSavedNoticeMs);
}

// The snapshot's images, made aside before anything else: a folder that takes no file is
// found before the model is read, and an exit other than 0 leaves no new file.
bool beginSnapshotFiles(const CommandLine& commandLine, PendingOutput (&pending)[2]) {
    const char* paths[] = {commandLine.snapshotPath, commandLine.framebufferPath};
    for (int i = 0; i < 2; ++i) {
        char reason[256];
        if (paths[i] == nullptr || beginOutput(paths[i], pending[i], reason, sizeof reason))
            continue;
        std::fprintf(stderr, "quintarra: cannot write %s: %s\n", paths[i], reason);
        return false;
    }
    return true;
}

// Both images into their temporary files, then onto their paths together: both or
// neither, also when an interrupt arrives meanwhile. Returns the exit code.
int writeSnapshotFiles(const CommandLine& commandLine, PendingOutput (&pending)[2]) {
    struct Image {
        const char* path;
        const uint32_t* pixels;
        int width, height;
    };
    const Image images[] = {
        {commandLine.snapshotPath, platform::windowImage(), platform::kWindowWidth,
         platform::kWindowHeight},
        {commandLine.framebufferPath, frameBuffer(), kFrameWidth, kFrameHeight},
    };
    PendingOutput* written[2];
    std::size_t count = 0;
    for (int i = 0; i < 2 && !interrupted(); ++i) {
        const Image& image = images[i];
        if (image.path == nullptr) continue;
        char reason[256];
        if (!writePng(pending[i].temporary, image.pixels, image.width, image.height, image.width,
                      reason, sizeof reason)) {
            std::fprintf(stderr, "quintarra: cannot write %s: %s\n", image.path, reason);
            return 1;
        }
        written[count++] = &pending[i];
    }
    if (interrupted()) return interruptExitCode();
    char reason[kOutputPathCapacity + 256];
    if (!commitOutputs(written, count, reason, sizeof reason)) {
        std::fprintf(stderr, "quintarra: cannot write %s\n", reason);
        return 1;
    }
    return 0;
}

}  // namespace

// std::exit does not return, so the callers need no return or break after this.
void exitApplication(int code) {
    platform::closeWindow();
    std::exit(code);
}

void runFrameLoop(bool watchModel) {
    // The loop pauses between frames: the drawing threads need not wait awake for work,
    // and the presentation and the pause pace a light model's frames, not its drawing.
    keepFrameThreadsAwake(false);
    fitFrameThreadsToWork(true);
    for (;;) {
        frameStep();
        expireTitleNotice();
        platform::sleepMs(2);
        // The shown file read again, once it is written and quiet, takes the place of this
        // frame's event, as a command would.
        if (watchModel && watchModelFile(modelFilePath()) &&
            watchedFileSettled(platform::ticksMs())) {
            reloadShownModel();
            continue;
        }
        // At most one event per frame; the others wait for later frames.
        platform::Event event;
        if (!platform::pollEvent(event)) continue;
        if (event.type == platform::EventType::KeyDown && event.key == platform::Key::F12) {
            saveWindowImage();
        } else if (handleEvent(event) == EventResult::Quit) {
            exitApplication(0);
        }
    }
}

void runDemo(const CommandLine& commandLine) {
    if (!openWindowOrSay(false)) std::exit(1);
    const char* model = commandLine.model;
    // Kept for the whole run: the frame loop below never returns.
    char chosen[kPathCapacity];
    ModelPatterns patterns;
    fillModelPatterns(patterns);
    if (!model) {
        switch (platform::chooseModelFile(chosen, sizeof chosen, patterns.list)) {
            case platform::ChooseResult::Chosen:
                model = chosen;
                break;
            case platform::ChooseResult::Cancelled:
                std::fprintf(stderr, "quintarra: no model chosen\n");
                exitApplication(0);
            case platform::ChooseResult::Unavailable:
                std::fprintf(stderr, "quintarra: the open dialog cannot be shown\n");
                exitApplication(0);
        }
    }
    ModelLoadFailure why;
    const ModelFileStatus status = loadModelFile(model, modelFileOptions(commandLine), &why);
    if (status != ModelFileStatus::Ok) {
        // The box shows the headline; stderr gets the cause, and the headline too where it
        // names the cause itself.
        LoadFailureText text;
        describeLoadFailure(model, status, why, text);
        std::fprintf(stderr, "quintarra: %s\n", text.detail[0] ? text.detail : text.headline);
        platform::showMessage(text.headline);
        exitApplication(0);
    }
    setGridFileName(model);
    applyViewOptions(commandLine);
    prepareScene();
    runFrameLoop(!commandLine.noWatch);
}

int runSnapshot(const CommandLine& commandLine) {
    // Whatever is not committed is discarded when these go.
    PendingOutput pending[2];
    if (!beginSnapshotFiles(commandLine, pending) || !startHeadless(commandLine)) return 1;
    prepareScriptedScene(commandLine);
    int frames = commandLine.frames > 0 ? commandLine.frames : 1;
    for (int i = 0; i < frames && !interrupted(); ++i) frameStep();

    const int code = interrupted() ? interruptExitCode() : writeSnapshotFiles(commandLine, pending);
    platform::closeWindow();
    return code;
}

int runInfo(const CommandLine& commandLine) {
    if (!readModelOrSay(commandLine)) return 1;
    // Needed before printing, which describes the filled store and the parse behind it.
    fillStoreFromModelFile();
    printModelFileInfo(stdout);
    // Warnings go to stderr, which keeps stdout to the info text alone.
    printModelFileWarnings(stderr);
    return 0;
}
