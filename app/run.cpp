#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "app/commands.h"
#include "app/model_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "export/png_writer.h"
#include "import/importer.h"
#include "platform/platform.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "scene/reader.h"

namespace {

constexpr const char kWindowTitle[] = "Quintarra SSE2";
constexpr int kPathCapacity = 4096;
constexpr std::size_t kImportedFormats = std::size(kImportedExtensions);

// The open dialog's "All models": "*" and each extension the importer reads (the dialog
// adds .3ds itself); null-terminated.
const char* const* modelPatterns() {
    static char patterns[kImportedFormats][16];
    static const char* list[kImportedFormats + 1] = {};
    for (std::size_t i = 0; i < kImportedFormats; ++i) {
        std::snprintf(patterns[i], sizeof patterns[i], "*%s", kImportedExtensions[i]);
        list[i] = patterns[i];
    }
    return list;
}

bool openWindowOrSay(bool headless) {
    char error[512] = "";
    if (platform::openWindow(kWindowTitle, headless, error, sizeof error)) return true;
    std::fprintf(stderr, "quintarra: %s\n", error);
    return false;
}

// Headless modes report a model that cannot be had on stderr, with exit code 1.
bool readModelOrSay(const CommandLine& commandLine) {
    std::string detail;
    if (loadModelFile(commandLine.model, {commandLine.fit}, &detail) == ModelFileStatus::Ok)
        return true;
    std::fprintf(stderr, "quintarra: %s: %s\n", commandLine.model, kReadFailureMessage);
    if (!detail.empty()) std::fprintf(stderr, "quintarra: %s\n", detail.c_str());
    return false;
}

}  // namespace

void exitApplication(int code) {
    platform::closeWindow();
    std::exit(code);
}

void runFrameLoop() {
    for (;;) {
        frameStep();
        platform::sleepMs(2);
        // At most one event per frame; the others wait for later frames.
        platform::Event event;
        if (platform::pollEvent(event) && handleEvent(event) == EventResult::Quit) {
            exitApplication(0);
        }
    }
}

void runDemo(const CommandLine& commandLine) {
    if (!openWindowOrSay(false)) std::exit(1);
    const char* model = commandLine.model;
    static char chosen[kPathCapacity];
    if (!model) {
        switch (platform::chooseModelFile(chosen, sizeof chosen, modelPatterns())) {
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
    std::string detail;
    if (loadModelFile(model, {commandLine.fit}, &detail) != ModelFileStatus::Ok) {
        if (!detail.empty()) std::fprintf(stderr, "quintarra: %s: %s\n", model, detail.c_str());
        platform::showMessage(kReadFailureMessage);
        exitApplication(0);
    }
    prepareScene();
    runFrameLoop();
}

int runSnapshot(const CommandLine& commandLine) {
    if (!openWindowOrSay(true)) return 1;
    // Without a model the file source is empty, as for a file that holds no object.
    if (commandLine.model && !readModelOrSay(commandLine)) {
        platform::closeWindow();
        return 1;
    }
    prepareScene();
    if (commandLine.fixedSeed) useFixedSeeds(commandLine.seed);
    for (int i = 0; i < commandLine.eventCount; ++i) handleEvent(commandLine.events[i]);
    int frames = commandLine.frames > 0 ? commandLine.frames : 1;
    for (int i = 0; i < frames; ++i) frameStep();

    int code = 0;
    if (!writePng(commandLine.snapshotPath, platform::windowImage(), platform::kWindowWidth,
                  platform::kWindowHeight, platform::kWindowWidth)) {
        std::fprintf(stderr, "quintarra: cannot write %s\n", commandLine.snapshotPath);
        code = 1;
    }
    if (commandLine.framebufferPath && !writePng(commandLine.framebufferPath, frameBuffer(),
                                                 kFrameWidth, kFrameHeight, kFrameWidth)) {
        std::fprintf(stderr, "quintarra: cannot write %s\n", commandLine.framebufferPath);
        code = 1;
    }
    platform::closeWindow();
    return code;
}

int runInfo(const CommandLine& commandLine) {
    if (!readModelOrSay(commandLine)) return 1;
    fillStoreFromModelFile();
    printModelFileInfo(stdout);
    printModelFileWarnings(stderr);
    return 0;
}
