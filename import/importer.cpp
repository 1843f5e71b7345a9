#include "import/importer.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define QUINTARRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUINTARRA_ASAN 1
#endif
#endif

namespace {

// The child's message: a header, the mesh table, the positions, the corners; all
// little-endian 32-bit words as the host writes them (parent and child are one program).
constexpr uint32_t kMagic = 0x504D4951;  // "QIMP"
constexpr std::size_t kHeaderWords = 4;  // magic, meshes, vertices, triangles
// Far above any model a desktop opens; keeps a lying header from sizing the parent's
// arrays.
constexpr uint32_t kMaxCount = 64u << 20;
constexpr uint32_t kMaxNameLength = 1024;

// Exit codes the child uses for outcomes that are not crashes.
constexpr int kExitUnreadable = 3;
constexpr int kExitNoMemory = 4;
constexpr int kExitPipe = 5;

// How often the parent looks at the child's resident memory while it waits.
constexpr int kPollMs = 10;

using Clock = std::chrono::steady_clock;

bool hasExtension(std::string_view path, std::string_view ext) {
    if (path.size() < ext.size()) return false;
    std::string_view tail = path.substr(path.size() - ext.size());
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// ---- the child ---------------------------------------------------------------------

struct Message {
    std::vector<uint32_t> words;
    void put(uint32_t w) { words.push_back(w); }
    void put(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    }
};

struct Collected {
    std::vector<Float3> positions;
    std::vector<uint32_t> triangles;
    std::vector<ImportedMesh> meshes;
};

// The importer's coordinates take the 3DS reader's axis swap, (x, y, z) = (f1, f2, f0):
// a model exported to both formats in the same axes then gives the same mesh, and an
// STL file's z (up for printing) stands up as a 3DS file's does.
Float3 toStoreAxes(const aiVector3D& p) {
    return {p.y, p.z, p.x};
}

bool cornersInside(const aiFace& face, unsigned vertices) {
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
        if (face.mIndices[k] >= vertices) return false;
    }
    return true;
}

// Polygons are split as a fan from their last corner, as 3DS exporters split quads, so a
// model saved both ways gets the same triangles. Points and lines add nothing.
void addTriangles(const aiFace& face, uint32_t base, std::vector<uint32_t>& out) {
    const unsigned n = face.mNumIndices;
    const unsigned last = face.mIndices[n - 1];
    for (unsigned k = 0; k + 2 < n; ++k) {
        out.insert(out.end(), {base + last, base + face.mIndices[k], base + face.mIndices[k + 1]});
    }
}

void collectMesh(const aiMesh& mesh, const aiMatrix4x4& world, const char* nodeName,
                 Collected& out) {
    if (mesh.mVertices == nullptr || mesh.mFaces == nullptr) return;
    const std::size_t before = out.triangles.size();
    const uint32_t base = uint32_t(out.positions.size());
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices >= 3 && cornersInside(face, mesh.mNumVertices))
            addTriangles(face, base, out.triangles);
    }
    const uint32_t kept = uint32_t((out.triangles.size() - before) / 3);
    if (kept == 0) return;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        out.positions.push_back(toStoreAxes(world * mesh.mVertices[v]));
    }
    const char* name = mesh.mName.length > 0 ? mesh.mName.C_Str() : nodeName;
    out.meshes.push_back({name, mesh.mNumVertices, kept});
}

void collectNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent,
                 Collected& out) {
    const aiMatrix4x4 world = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] < scene.mNumMeshes && scene.mMeshes[node.mMeshes[i]] != nullptr) {
            collectMesh(*scene.mMeshes[node.mMeshes[i]], world, node.mName.C_Str(), out);
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        if (node.mChildren[i] != nullptr) collectNode(scene, *node.mChildren[i], world, out);
    }
}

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

Message encode(const Collected& c) {
    Message m;
    m.put(kMagic);
    m.put(uint32_t(c.meshes.size()));
    m.put(uint32_t(c.positions.size()));
    m.put(uint32_t(c.triangles.size() / 3));
    for (const ImportedMesh& mesh : c.meshes) {
        const uint32_t length = uint32_t(std::min<std::size_t>(mesh.name.size(), kMaxNameLength));
        m.put(length);
        std::vector<uint32_t> packed((length + 3) / 4, 0);
        if (length > 0) std::memcpy(packed.data(), mesh.name.data(), length);
        m.words.insert(m.words.end(), packed.begin(), packed.end());
        m.put(mesh.vertices);
        m.put(mesh.triangles);
    }
    for (const Float3& p : c.positions) {
        m.put(p.x);
        m.put(p.y);
        m.put(p.z);
    }
    m.words.insert(m.words.end(), c.triangles.begin(), c.triangles.end());
    return m;
}

void applyLimits(const ImportLimits& limits) {
    // The caller's handlers may only raise a flag; the child must end on Ctrl-C and on a
    // closed pipe like any program.
    for (int sig : {SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The child writes no file; the pipe is not counted.
    rlimit files{0, 0};
    setrlimit(RLIMIT_FSIZE, &files);
#ifndef QUINTARRA_ASAN
    // The sanitizer's shadow memory reserves terabytes of address space, so there the
    // parent's watch of the resident size is the only memory limit.
    rlimit memory{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

[[noreturn]] void runFault(ChildFault fault, int fd) {
    switch (fault) {
        case ChildFault::Crash: {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
            break;
        }
        case ChildFault::Spin:
            for (volatile uint64_t spins = 0;;) spins = spins + 1;
        case ChildFault::Sleep:
            for (;;) pause();
        case ChildFault::Allocate:
            for (;;) {
                auto* block = new char[1 << 20];
                std::memset(block, 1, 1 << 20);
            }
        case ChildFault::GarbageOutput: {
            const uint32_t header[kHeaderWords] = {kMagic, 1, 3, 1};
            const uint32_t mesh[3] = {0, 3, 1};
            const float positions[9] = {};
            const uint32_t corners[3] = {0, 1, 7};  // 7 is past the three vertices
            writeAll(fd, header, sizeof header);
            writeAll(fd, mesh, sizeof mesh);
            writeAll(fd, positions, sizeof positions);
            writeAll(fd, corners, sizeof corners);
            _exit(0);
        }
        case ChildFault::None:
            break;
    }
    _exit(kExitUnreadable);
}

// Never returns into the caller's code, whatever is thrown: the child is a copy of the
// whole process.
[[noreturn]] void runChild(const char* path, const ImportLimits& limits, int fd) {
    try {
        applyLimits(limits);
        if (limits.fault != ChildFault::None) runFault(limits.fault, fd);
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
        if (scene == nullptr || scene->mRootNode == nullptr ||
            (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
            _exit(kExitUnreadable);
        }
        Collected collected;
        collectNode(*scene, *scene->mRootNode, aiMatrix4x4(), collected);
        if (collected.triangles.empty()) _exit(kExitUnreadable);
        const Message m = encode(collected);
        // Straight out: freeing the scene would only keep the parent waiting.
        _exit(writeAll(fd, m.words.data(), m.words.size() * 4) ? 0 : kExitPipe);
    } catch (const std::bad_alloc&) {
        _exit(kExitNoMemory);
    } catch (...) {
        _exit(kExitUnreadable);
    }
    _exit(0);
}

// ---- the parent --------------------------------------------------------------------

// Resident bytes of a process, or 0 when they cannot be read.
uint64_t residentBytes(pid_t pid) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/statm", int(pid));
    std::FILE* f = std::fopen(name, "r");
    if (f == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

struct Child {
    pid_t pid = -1;
    bool killedForTime = false;
    bool killedForMemory = false;
    bool killedForOutput = false;
};

void killChild(Child& child, bool& reason) {
    reason = true;
    kill(child.pid, SIGKILL);
}

// Reads everything the child writes until it closes the pipe, watching the limits.
void readOutput(Child& child, int fd, const ImportLimits& limits, Clock::time_point deadline,
                std::vector<uint8_t>& out) {
    uint8_t chunk[1 << 16];
    for (;;) {
        if (Clock::now() >= deadline) return killChild(child, child.killedForTime);
        if (residentBytes(child.pid) > limits.memoryBytes)
            return killChild(child, child.killedForMemory);
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR) return killChild(child, child.killedForOutput);
        if (ready <= 0) continue;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // closed: the child is done or gone
        if (out.size() + std::size_t(n) > limits.outputBytes)
            return killChild(child, child.killedForOutput);
        out.insert(out.end(), chunk, chunk + n);
    }
}

// Waits for the child to end, killing it at the deadline; returns its wait status.
int reap(Child& child, Clock::time_point deadline) {
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(child.pid, &status, WNOHANG);
        if (got == child.pid) return status;
        if (got < 0 && errno != EINTR) return 0;
        if (Clock::now() >= deadline && !child.killedForTime) {
            killChild(child, child.killedForTime);
        }
        usleep(1000);
    }
}

struct Reader {
    const std::vector<uint8_t>& bytes;
    std::size_t pos = 0;
    bool word(uint32_t& w) {
        if (bytes.size() - pos < 4) return false;
        std::memcpy(&w, bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
};

// Checks and unpacks the child's message; every count against the bytes there are, every
// corner against its own mesh's vertices.
bool decode(const std::vector<uint8_t>& bytes, ImportedModel& model) {
    Reader r{bytes};
    uint32_t magic, meshes, vertices, triangles;
    if (!r.word(magic) || !r.word(meshes) || !r.word(vertices) || !r.word(triangles)) return false;
    if (magic != kMagic || meshes > kMaxCount || vertices > kMaxCount || triangles > kMaxCount)
        return false;
    // The positions and corners alone must fit what is left.
    const uint64_t tail = uint64_t(vertices) * 12 + uint64_t(triangles) * 12;
    if (tail > bytes.size()) return false;

    std::vector<ImportedMesh> table;
    uint64_t vertexSum = 0, triangleSum = 0;
    for (uint32_t i = 0; i < meshes; ++i) {
        uint32_t length;
        if (!r.word(length) || length > kMaxNameLength) return false;
        const std::size_t padded = (std::size_t(length) + 3) / 4 * 4;
        if (bytes.size() - r.pos < padded) return false;
        ImportedMesh mesh;
        mesh.name.assign(reinterpret_cast<const char*>(bytes.data() + r.pos), length);
        r.pos += padded;
        if (!r.word(mesh.vertices) || !r.word(mesh.triangles)) return false;
        vertexSum += mesh.vertices;
        triangleSum += mesh.triangles;
        table.push_back(std::move(mesh));
    }
    if (vertexSum != vertices || triangleSum != triangles) return false;
    if (bytes.size() - r.pos != tail) return false;

    std::vector<Float3> positions(vertices);
    if (vertices > 0)
        std::memcpy(positions.data(), bytes.data() + r.pos, std::size_t(vertices) * 12);
    r.pos += std::size_t(vertices) * 12;
    std::vector<uint32_t> corners(std::size_t(triangles) * 3);
    if (!corners.empty()) std::memcpy(corners.data(), bytes.data() + r.pos, corners.size() * 4);

    std::size_t at = 0;
    uint32_t first = 0;
    for (const ImportedMesh& mesh : table) {
        const uint32_t end = first + mesh.vertices;
        for (std::size_t k = 0; k < std::size_t(mesh.triangles) * 3; ++k, ++at) {
            if (corners[at] < first || corners[at] >= end) return false;
        }
        first = end;
    }
    model.positions = std::move(positions);
    model.triangles = std::move(corners);
    model.meshes = std::move(table);
    return true;
}

ImportStatus statusOf(const Child& child, int wait) {
    if (child.killedForTime) return ImportStatus::OutOfTime;
    if (child.killedForMemory) return ImportStatus::OutOfMemory;
    if (child.killedForOutput) return ImportStatus::BadOutput;
    if (WIFSIGNALED(wait)) {
        return WTERMSIG(wait) == SIGXCPU ? ImportStatus::OutOfTime : ImportStatus::Crashed;
    }
    if (!WIFEXITED(wait)) return ImportStatus::Crashed;
    switch (WEXITSTATUS(wait)) {
        case 0:
            return ImportStatus::Ok;
        case kExitUnreadable:
            return ImportStatus::Unreadable;
        case kExitNoMemory:
            return ImportStatus::OutOfMemory;
        default:
            return ImportStatus::Crashed;
    }
}

bool isReadableFile(const char* path) {
    // Non-blocking so that a FIFO cannot hang the open; only regular files are models.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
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
    model = ImportedModel{};
    say(detail, "");
    if (path == nullptr || !isReadableFile(path)) return ImportStatus::CannotOpen;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return ImportStatus::NoChild;
    std::fflush(nullptr);  // nothing buffered may be written twice
    Child child;
    child.pid = fork();
    if (child.pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return ImportStatus::NoChild;
    }
    if (child.pid == 0) {
        close(fds[0]);
        runChild(path, limits, fds[1]);
    }
    close(fds[1]);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(limits.wallMilliseconds);
    std::vector<uint8_t> output;
    readOutput(child, fds[0], limits, deadline, output);
    close(fds[0]);
    const int wait = reap(child, deadline);
    ImportStatus status = statusOf(child, wait);
    if (status == ImportStatus::Ok && !decode(output, model)) {
        model = ImportedModel{};
        status = ImportStatus::BadOutput;
    }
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
