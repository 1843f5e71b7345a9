/*
 * Reads a model file by running the parser in a forked child and taking the result back as a byte
 * message. importModel checks that the file opens, then runSandboxed calls importInChild, which
 * walks the file with readWithAssimp, encodes the model and writes it to the pipe. Back in the
 * parent, statusOf translates how the child ended, and only a clean end lets decodeModel rebuild
 * the model from the bytes. The child's own ImportedModel dies with it, so the pipe is the only
 * way data returns.
 */
#include "import/importer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "import/assimp_walk.h"
#include "import/wire_format.h"
#include "scene/file_name.h"

namespace {

// Exit codes of the child for outcomes that are not crashes.
constexpr int kExitUnreadable = 3;
constexpr int kExitPipe = 5;

// Repeats until all bytes are out, because one write to a pipe may take fewer than asked; an
// interrupted call is simply retried.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// The child's work: the file through assimp, the model down the pipe.
int importInChild(const char* path, int out) {
    ImportedModel model;
    if (readWithAssimp(path, model) != WalkStatus::Ok) return kExitUnreadable;
    // The message is complete before the first byte is sent, so a throw while encoding leaves the
    // pipe empty and reaches the parent as a sandbox status.
    const std::vector<uint8_t> message = encodeModel(model);
    return writeAll(out, message.data(), message.size()) ? 0 : kExitPipe;
}

// Exited alone does not mean success: code 0 gives Ok, kExitUnreadable gives Unreadable, and any
// other code, such as kExitPipe, counts as a crash.
ImportStatus statusOf(const SandboxResult& run) {
    switch (run.status) {
        case SandboxStatus::Exited:
            if (run.exitCode == 0) return ImportStatus::Ok;
            return run.exitCode == kExitUnreadable ? ImportStatus::Unreadable
                                                   : ImportStatus::Crashed;
        case SandboxStatus::Crashed:
            return ImportStatus::Crashed;
        case SandboxStatus::Threw:  // assimp gave up on the file by throwing
            return ImportStatus::Unreadable;
        case SandboxStatus::OutOfTime:
            return ImportStatus::OutOfTime;
        case SandboxStatus::OutOfMemory:
            return ImportStatus::OutOfMemory;
        case SandboxStatus::TooMuchOutput:
            return ImportStatus::BadOutput;
        case SandboxStatus::NoChild:
            return ImportStatus::NoChild;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return ImportStatus::Crashed;
}

bool isReadableFile(const char* path) {
    // Non-blocking so that a FIFO cannot hang the open; only regular files are models.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    // Asks the open descriptor, not the path, so the answer is about the very file that was
    // opened.
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular;
}

void say(std::string* detail, const char* text) {
    if (detail) *detail = text;
}

}  // namespace

bool isImportedFormat(const char* path) {
    if (path == nullptr) return false;
    for (const char* ext : kImportedExtensions) {
        if (hasExtension(path, ext)) return true;
    }
    return false;
}

ImportStatus importModel(const char* path, const ImportLimits& limits, ImportedModel& model,
                         std::string* detail) {
    // Cleared before the first return, so a caller's old model never survives a failed import.
    model = ImportedModel{};
    say(detail, "");
    if (path == nullptr || !isReadableFile(path)) return ImportStatus::CannotOpen;
    const SandboxResult run =
        runSandboxed([path](int out) { return importInChild(path, out); }, limits);
    ImportStatus status = statusOf(run);
    // A zero exit code only says the child finished; the bytes must still decode. If they do not,
    // the model is emptied again and the status becomes BadOutput.
    if (status == ImportStatus::Ok && decodeModel(run.output, model) != WireStatus::Ok) {
        model = ImportedModel{};
        status = ImportStatus::BadOutput;
    }
    // Set after decoding so that the text matches the final status. The early CannotOpen return
    // leaves `detail` empty instead.
    say(detail, importStatusText(status));
    return status;
}

const char* importStatusText(ImportStatus status) {
    switch (status) {
        case ImportStatus::Ok:
            return "read";
        case ImportStatus::CannotOpen:
            return "cannot open the file";
        case ImportStatus::Unreadable:
            return "the importer cannot read the file";
        case ImportStatus::Crashed:
            return "the importer crashed";
        case ImportStatus::OutOfTime:
            return "the importer ran out of time";
        case ImportStatus::OutOfMemory:
            return "the importer ran out of memory";
        case ImportStatus::BadOutput:
            return "the importer's output is broken";
        case ImportStatus::NoChild:
            return "cannot start the importer";
    }
    return "unknown";
}
