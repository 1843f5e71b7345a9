#include "export/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export/output_file_testing.h"

namespace {

// Temporary names are NAME + ".quintarra-PID-N.part"; nothing else is ever removed as one.
constexpr std::string_view kTemporaryTag = ".quintarra-";
constexpr std::string_view kTemporaryEnd = ".part";

// Set by tests alone, to take the named way on file systems that offer unnamed files.
bool namedTemporariesOnly = false;

bool fail(char* error, std::size_t errorSize, const char* reason) {
    if (error != nullptr && errorSize > 0) std::snprintf(error, errorSize, "%s", reason);
    return false;
}

bool failWithErrno(char* error, std::size_t errorSize) {
    return fail(error, errorSize, std::strerror(errno));
}

bool copyPath(char (&to)[kOutputPathCapacity], const char* from) {
    const int length = std::snprintf(to, sizeof to, "%s", from);
    return length >= 0 && std::size_t(length) < sizeof to;
}

// A name no other temporary file of this run has: the counter only ever goes up, so it
// needs no reset.
bool temporaryName(char (&out)[kOutputPathCapacity], const char* prefix) {
    static unsigned counter = 0;
    const int length =
        std::snprintf(out, sizeof out, "%s%.*s%ld-%u%.*s", prefix, int(kTemporaryTag.size()),
                      kTemporaryTag.data(), long(getpid()), counter++, int(kTemporaryEnd.size()),
                      kTemporaryEnd.data());
    return length >= 0 && std::size_t(length) < sizeof out;
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The process id in a temporary file's name, or 0 when the name is not one.
long temporaryOwner(std::string_view name) {
    if (!name.ends_with(kTemporaryEnd)) return 0;
    const std::size_t tag = name.rfind(kTemporaryTag);
    if (tag == std::string_view::npos) return 0;
    std::string_view numbers = name.substr(tag + kTemporaryTag.size());
    numbers.remove_suffix(kTemporaryEnd.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !allDigits(numbers.substr(0, dash)) ||
        !allDigits(numbers.substr(dash + 1)) || dash > 9) {
        return 0;
    }
    return std::strtol(std::string(numbers.substr(0, dash)).c_str(), nullptr, 10);
}

bool processIsGone(long pid) {
    return pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes the staging folder `name` in `folder` (fd) and the files in it.
void removeFolderAndFiles(int folder, const char* name, int self) {
    DIR* entries = fdopendir(dup(self));
    if (entries != nullptr) {
        while (const dirent* e = readdir(entries)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlinkat(self, e->d_name, 0);
        }
        closedir(entries);
    }
    unlinkat(folder, name, AT_REMOVEDIR);
}

// A killed run's temporary file or staging folder: our own pattern, made by this user, its
// process gone and its lock free (so also no live process of another PID namespace).
void removeIfStale(int folder, const char* name) {
    const long owner = temporaryOwner(name);
    if (owner <= 0 || !processIsGone(owner)) return;
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != geteuid()) return;
    const bool isFolder = S_ISDIR(info.st_mode);
    if (!isFolder && !S_ISREG(info.st_mode)) return;
    const int fd =
        openat(folder, name,
               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (isFolder) {
            removeFolderAndFiles(folder, name, fd);
        } else {
            unlinkat(folder, name, 0);
        }
    }
    close(fd);
}

void removeStaleTemporaries(const char* folder) {
    DIR* entries = opendir(folder);
    if (entries == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* e = readdir(entries)) {
        if (temporaryOwner(e->d_name) > 0) stale.push_back(e->d_name);
    }
    for (const std::string& name : stale) removeIfStale(dirfd(entries), name.c_str());
    closedir(entries);
}

// An unnamed file in `folder`, reachable by name through /proc; false when the file system
// or the system has none, with errno of a real failure (a missing or read-only folder)
// left for the caller.
bool openUnnamed(const char* folder, PendingOutput& out, bool& unsupported) {
    unsupported = namedTemporariesOnly;
    if (unsupported) return false;
    out.fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (out.fd < 0) {
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return false;
    }
    std::snprintf(out.temporary, sizeof out.temporary, "/proc/self/fd/%d", out.fd);
    if (access(out.temporary, W_OK) != 0) {  // no /proc
        close(out.fd);
        out.fd = -1;
        unsupported = true;
        return false;
    }
    out.unnamed = true;
    return true;
}

bool openNamed(PendingOutput& out) {
    if (!temporaryName(out.temporary, out.target)) {
        errno = ENAMETOOLONG;
        return false;
    }
    out.fd = open(out.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd < 0) return false;
    flock(out.fd, LOCK_EX);
    return true;
}

// The finished temporary file under a name in its target's folder, with the older file's
// permissions; `named` gets that name.
bool nameTemporary(PendingOutput& out, char (&named)[kOutputPathCapacity]) {
    if (out.keepMode && fchmod(out.fd, mode_t(out.mode)) != 0) return false;
    if (!out.unnamed) return copyPath(named, out.temporary);
    if (!temporaryName(named, out.target)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return linkat(AT_FDCWD, out.temporary, AT_FDCWD, named, AT_SYMLINK_FOLLOW) == 0;
}

void closeOutput(PendingOutput& out) {
    if (out.fd >= 0) close(out.fd);
    out.fd = -1;
    out.temporary[0] = '\0';
    out.unnamed = false;
}

enum class Placed : uint8_t { Not, Exchanged, Moved, Replaced };

// One file onto its path: exchanged with an older one, or moved where there is none.
// Where the file system cannot exchange, the older file is replaced, which cannot be
// undone.
Placed place(const char* from, const char* to) {
    // An exchange would swap a folder in a file's place into the staging area.
    struct stat existing;
    if (lstat(to, &existing) == 0 && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return Placed::Not;
    }
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) return Placed::Exchanged;
    const bool nothingThere = errno == ENOENT;
    if (nothingThere && renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return Placed::Moved;
    }
    if (errno != EINVAL && errno != ENOSYS) return Placed::Not;
    if (std::rename(from, to) != 0) return Placed::Not;
    return nothingThere ? Placed::Moved : Placed::Replaced;
}

void putBack(const char* from, const char* to, Placed placed) {
    if (placed == Placed::Exchanged) renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
    if (placed == Placed::Moved) std::rename(to, from);
}

// placeTogether's work; on failure `failed` is the file that could not be placed (or
// whose names did not fit) and `systemError` why.
bool placeAll(std::size_t count, const PlacementNames& names, std::size_t& failed,
              int& systemError) {
    std::vector<Placed> placed(count, Placed::Not);
    char from[kOutputPathCapacity], to[kOutputPathCapacity];
    for (std::size_t i = 0; i < count; ++i) {
        bool fits = names(i, from, to);
        if (fits && std::strcmp(from, to) == 0) continue;
        if (fits) placed[i] = place(from, to);
        if (placed[i] != Placed::Not) continue;
        failed = i;
        systemError = fits ? errno : ENAMETOOLONG;
        // Every path before goes back to what it held.
        for (std::size_t k = i; k-- > 0;) {
            if (names(k, from, to)) putBack(from, to, placed[k]);
        }
        return false;
    }
    return true;
}

// The outputs named in their folders, then moved onto their paths together; every
// temporary name is removed afterwards, holding the new files (on failure) or the older
// ones. The reason names the path when `namePaths` is set.
bool commitAll(PendingOutput* const* outs, std::size_t count, bool namePaths, char* error,
               std::size_t errorSize) {
    std::vector<std::string> named(count);
    char reason[kOutputPathCapacity + 256] = "";
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
        PendingOutput& out = *outs[i];
        if (out.straight) continue;
        char name[kOutputPathCapacity];
        errno = EBADF;
        ok = out.fd >= 0 && nameTemporary(out, name);
        if (!ok) {
            std::snprintf(reason, sizeof reason, "%s%s%s", namePaths ? out.path : "",
                          namePaths ? ": " : "", std::strerror(errno));
            break;
        }
        named[i] = name;
        // From here on the name is what discardOutput removes.
        out.unnamed = false;
        copyPath(out.temporary, name);
    }
    std::size_t failed = 0;
    int systemError = 0;
    if (ok) {
        ok = placeAll(
            count,
            [&](std::size_t i, char(&from)[kOutputPathCapacity], char(&to)[kOutputPathCapacity]) {
                // A file written in place is there already.
                const PendingOutput& out = *outs[i];
                return copyPath(from, out.straight ? out.path : named[i].c_str()) &&
                       copyPath(to, out.straight ? out.path : out.target);
            },
            failed, systemError);
        if (!ok) {
            std::snprintf(reason, sizeof reason, "%s%s%s", namePaths ? outs[failed]->path : "",
                          namePaths ? ": " : "", std::strerror(systemError));
        }
    }
    for (std::size_t i = 0; i < count; ++i) discardOutput(*outs[i]);
    return ok || fail(error, errorSize, reason);
}

}  // namespace

void useNamedTemporaries(bool on) {
    namedTemporariesOnly = on;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

PendingOutput::~PendingOutput() {
    discardOutput(*this);
}

StagingFolder::~StagingFolder() {
    removeStagingFolder(*this);
}

bool beginOutput(const char* path, PendingOutput& out, char* error, std::size_t errorSize) {
    discardOutput(out);
    out.path = path;
    out.straight = out.keepMode = false;
    struct stat existing;
    const bool exists = stat(path, &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        out.straight = true;
        if (copyPath(out.temporary, path)) return true;
        out.temporary[0] = '\0';
        return fail(error, errorSize, "the path is too long");
    }
    char resolved[PATH_MAX];
    const char* target = path;
    if (exists) {
        if (realpath(path, resolved) == nullptr) return failWithErrno(error, errorSize);
        target = resolved;
        out.keepMode = true;
        out.mode = existing.st_mode & 07777;
    }
    if (!copyPath(out.target, target)) return fail(error, errorSize, "the path is too long");
    const std::string folder = folderOf(out.target);
    removeStaleTemporaries(folder.c_str());
    bool unsupported = false;
    if (openUnnamed(folder.c_str(), out, unsupported) || (unsupported && openNamed(out))) {
        return true;
    }
    const bool ok = failWithErrno(error, errorSize);
    out.temporary[0] = '\0';
    return ok;
}

bool commitOutputs(PendingOutput* const* outs, std::size_t count, char* error,
                   std::size_t errorSize) {
    return commitAll(outs, count, true, error, errorSize);
}

bool commitOutput(PendingOutput& out, char* error, std::size_t errorSize) {
    PendingOutput* one[] = {&out};
    return commitAll(one, 1, false, error, errorSize);
}

void discardOutput(PendingOutput& out) {
    if (!out.straight && !out.unnamed && out.temporary[0] != '\0') unlink(out.temporary);
    closeOutput(out);
}

bool makeStagingFolder(const char* folder, StagingFolder& out, char* error, std::size_t errorSize) {
    removeStagingFolder(out);
    removeStaleTemporaries(folder);
    char prefix[kOutputPathCapacity];
    if (!copyPath(prefix, (std::string(folder) + "/").c_str()) ||
        !temporaryName(out.path, prefix)) {
        out.path[0] = '\0';
        return fail(error, errorSize, "the path is too long");
    }
    if (mkdir(out.path, 0700) != 0) {
        out.path[0] = '\0';
        return failWithErrno(error, errorSize);
    }
    out.fd = open(out.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.fd >= 0) flock(out.fd, LOCK_EX);
    return true;
}

void removeStagingFolder(StagingFolder& staging) {
    if (staging.path[0] != '\0') {
        const std::string folder = folderOf(staging.path);
        const int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char* name = std::strrchr(staging.path, '/') + 1;
        if (parent >= 0 && staging.fd >= 0) removeFolderAndFiles(parent, name, staging.fd);
        if (parent >= 0) close(parent);
    }
    if (staging.fd >= 0) close(staging.fd);
    staging.fd = -1;
    staging.path[0] = '\0';
}

bool placeTogether(std::size_t count, const PlacementNames& names, char* error,
                   std::size_t errorSize) {
    std::size_t failed = 0;
    int systemError = 0;
    if (placeAll(count, names, failed, systemError)) return true;
    char from[kOutputPathCapacity], to[kOutputPathCapacity] = "";
    names(failed, from, to);
    char reason[kOutputPathCapacity + 256];
    std::snprintf(reason, sizeof reason, "%s: %s", to, std::strerror(systemError));
    return fail(error, errorSize, reason);
}
