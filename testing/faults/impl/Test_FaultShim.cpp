// Preloaded into a program, it counts the file calls on paths below QM_FAULT_UNDER, and on the descriptors opened
// from them, and fails one of them: QM_FAULT="KIND N ERRNO" fails the N-th call of KIND (counted from 1) with that
// errno, "KIND N ERRNO on" also every later one, "KIND N 0 kill" kills the program at that call instead, and "read N 0
// short" or "write N 0 short" moves only half the bytes asked for (at least one), as a pipe or a full disk may. A
// failed "close" closes the descriptor all the same, as the system does. Opens of folders and stdio streams count as
// opens. With QM_FAULT_COUNTS set, it writes "KIND COUNT" lines to that file at exit. Looks at a path (stat, lstat,
// fstatat, statx) count as "stat", looks at a watched descriptor as "fstat", and the entries read from a watched folder
// as "listing". It shares no code with the project.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

struct statx;  // Only passed on.

namespace {

// The values index both cNames and sCounts, so a new kind goes before KindCount and its name at
// the same place in cNames.
enum Kind { Open, Read, Write, Sync, Rename, Remove, MakeFolder, Stat, StatOpened, Listing, Close, KindCount };
char const* const cNames[KindCount] = {"open",  "read", "write", "sync",    "rename", "remove",
                                       "mkdir", "stat", "fstat", "listing", "close"};

constexpr int cMostDescriptors = 65536;
// Indexed by descriptor; one at or above the limit is never watched, and its calls pass uncounted.
// Atomic, since the program's threads may open and close at the same time.
std::atomic<bool> sIsWatched[cMostDescriptors];
std::atomic<long> sCounts[KindCount];

struct Plan {
    char const* under = nullptr;
    // -1 equals no Kind, so without a plan calls are counted and none fails.
    int kind = -1;
    long at = 0;
    int error = 0;
    bool persists = false;
    bool kills = false;
    bool isShort = false;
    char const* countsFile = nullptr;
};

// Declared ahead because ThePlan registers it and it asks ThePlan for the file's name.
void WriteCounts();

// The environment is read once, at the first call that needs the plan; changing the variables
// afterwards has no effect on this process.
Plan const& ThePlan() {
    static Plan const plan = [] {
        Plan p;
        p.under = std::getenv("QM_FAULT_UNDER");
        p.countsFile = std::getenv("QM_FAULT_COUNTS");
        if (char const* fault = std::getenv("QM_FAULT")) {
            char kind[16] = {};
            char on[8] = {};
            // The widths leave room for the closing zero. "write 3 28 on" fills four fields: from
            // the third write on, each fails with errno 28. Without "on" there are three fields,
            // and only the third write fails.
            int const fields = std::sscanf(fault, "%15s %ld %d %7s", kind, &p.at, &p.error, on);
            p.persists = fields == 4 && std::strcmp(on, "on") == 0;
            p.kills = fields == 4 && std::strcmp(on, "kill") == 0;
            p.isShort = fields == 4 && std::strcmp(on, "short") == 0;
            // An incomplete plan, or a kind that is not in cNames, leaves `kind` at -1 and so
            // fails nothing.
            if (fields >= 3) {
                for (int k = 0; k < KindCount; ++k) {
                    if (std::strcmp(kind, cNames[k]) == 0) p.kind = k;
                }
            }
        }
        // Exit handlers do not run when the process is killed by a signal or leaves through _exit,
        // so such a run writes no counts.
        if (p.countsFile) std::atexit(WriteCounts);
        return p;
    }();
    return plan;
}

template <class Function>
Function Next(char const* name);

void WriteCounts() {
    // Past the counting and the faults, which may fail every open.
    static auto const open = Next<FILE* (*)(char const*, char const*)>("fopen");
    // The real fopen marks no descriptor as watched, so writing the report does not add to the
    // counts.
    FILE* file = open(ThePlan().countsFile, "w");
    if (!file) return;
    // Kinds that were not called are written too, with 0.
    for (int k = 0; k < KindCount; ++k) std::fprintf(file, "%s %ld\n", cNames[k], sCounts[k].load());
    std::fclose(file);
}

// The text of the path is compared as given, with nothing resolved, so a relative path does not
// match an absolute prefix. An unset or empty prefix watches nothing.
bool IsWatchedPath(char const* path) {
    char const* const under = ThePlan().under;
    return path && under && *under && std::strncmp(path, under, std::strlen(under)) == 0;
}

// The range is checked before the array is touched; -1, as from a stream without a descriptor, is
// not watched.
bool IsWatchedDescriptor(int descriptor) {
    return descriptor >= 0 && descriptor < cMostDescriptors && sIsWatched[descriptor];
}

// Counts the call whether or not it is planned, so a wrapper must ask exactly once for each call.
// The atomic increment gives each call its own number even among threads, so just one of them is
// the N-th. With `at` 3, call 3 is planned, and calls 4, 5 and so on only if the fault persists.
bool IsPlanned(Kind kind) {
    long const number = ++sCounts[kind];
    return ThePlan().kind == kind && number >= ThePlan().at && (number == ThePlan().at || ThePlan().persists);
}

// True when this call is to fail; errno is then set.
bool Fails(Kind kind) {
    // IsPlanned stands first so that the call is counted in any case. A short plan fails nothing
    // here; only Moved acts on it.
    if (!IsPlanned(kind) || ThePlan().isShort) return false;
    // SIGKILL cannot be caught, so the process ends before the real call is made and the file
    // stays as it was.
    if (ThePlan().kills) raise(SIGKILL);
    errno = ThePlan().error;
    return true;
}

// The size that a read or write of `size` bytes moves: all of them, or half where the plan cuts this call short.
// Counts the call, and sets errno where it is to fail.
std::optional<size_t> Moved(Kind kind, size_t size) {
    if (!IsPlanned(kind)) return size;
    if (ThePlan().kills) raise(SIGKILL);
    // 7 bytes become 3, and 1 stays 1: a read that returned 0 would look like the end of the file.
    if (ThePlan().isShort) return size > 1 ? size / 2 : size;
    errno = ThePlan().error;
    return std::nullopt;
}

template <class Function>
Function Next(char const* name) {
    // Finds the next definition after this library's in the search order, as a rule the C
    // library's. Calling the function by its plain name would come back to the wrapper. The
    // wrappers keep the result in a static, so each looks it up once.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Marks what was opened so that later calls on the bare number are recognised. A failed open's -1
// passes through with its errno.
int Opened(int descriptor) {
    if (descriptor >= 0 && descriptor < cMostDescriptors) sIsWatched[descriptor] = true;
    return descriptor;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

// The macro's argument is both the function that is defined and the symbol that is looked up. An
// open that is to fail never reaches the system, so it creates or truncates nothing.
#define OPEN_LIKE(name)                                                       \
    extern "C" int name(char const* path, int flags, ...) {                   \
        va_list arguments;                                                    \
        va_start(arguments, flags);                                           \
        mode_t const mode = ModeOf(flags, arguments);                         \
        va_end(arguments);                                                    \
        static auto const next = Next<int (*)(char const*, int, ...)>(#name); \
        if (!IsWatchedPath(path)) return next(path, flags, mode);             \
        return Fails(Open) ? -1 : Opened(next(path, flags, mode));            \
    }
// Programs built for large files may call the names ending in 64, which are symbols of their own;
// both forms add to the same count.
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                          \
    extern "C" int name(int folder, char const* path, int flags, ...) {            \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        mode_t const mode = ModeOf(flags, arguments);                              \
        va_end(arguments);                                                         \
        static auto const next = Next<int (*)(int, char const*, int, ...)>(#name); \
        if (!IsWatchedPath(path)) return next(folder, path, flags, mode);          \
        return Fails(Open) ? -1 : Opened(next(folder, path, flags, mode));         \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

extern "C" int close(int descriptor) {
    static auto const next = Next<int (*)(int)>("close");
    bool const fails = IsWatchedDescriptor(descriptor) && Fails(Close);
    // Keeps the planned errno, since the real close below may change it.
    int const error = errno;
    // Cleared before the real close. Once the number is free, another thread's open may receive it
    // and mark it, and clearing it then would wipe out the new mark.
    if (descriptor >= 0 && descriptor < cMostDescriptors) sIsWatched[descriptor] = false;
    int const result = next(descriptor);
    if (!fails) return result;
    errno = error;
    return -1;
}

// Reads and writes differ in whether the buffer is const, so its type is an argument. A shortened
// call really moves the smaller number of bytes and returns it.
#define TRANSFER_LIKE(name, kind, Buffer)                                                    \
    extern "C" ssize_t name(int descriptor, Buffer buffer, size_t size, off_t offset) {      \
        static auto const next = Next<ssize_t (*)(int, Buffer, size_t, off_t)>(#name);       \
        if (!IsWatchedDescriptor(descriptor)) return next(descriptor, buffer, size, offset); \
        std::optional<size_t> const moved = Moved(kind, size);                               \
        return moved ? next(descriptor, buffer, *moved, offset) : -1;                        \
    }
// Shares its count with plain read, so the N-th "read" is the N-th of both together.
TRANSFER_LIKE(pread, Read, void*)
TRANSFER_LIKE(pread64, Read, void*)
TRANSFER_LIKE(pwrite, Write, void const*)
TRANSFER_LIKE(pwrite64, Write, void const*)

extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
    static auto const next = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (!IsWatchedDescriptor(descriptor)) return next(descriptor, buffer, size);
    // An empty result means failure, with errno already set by Moved.
    std::optional<size_t> const moved = Moved(Read, size);
    return moved ? next(descriptor, buffer, *moved) : -1;
}

extern "C" ssize_t write(int descriptor, void const* buffer, size_t size) {
    static auto const next = Next<ssize_t (*)(int, void const*, size_t)>("write");
    if (!IsWatchedDescriptor(descriptor)) return next(descriptor, buffer, size);
    // For 4096 bytes cut short, 2048 are written and reported, and the caller has to go on with
    // the rest.
    std::optional<size_t> const moved = Moved(Write, size);
    return moved ? next(descriptor, buffer, *moved) : -1;
}

// A failed sync is not passed on, so nothing is forced to the disk by it.
#define SYNC_LIKE(name)                                                \
    extern "C" int name(int descriptor) {                              \
        static auto const next = Next<int (*)(int)>(#name);            \
        if (IsWatchedDescriptor(descriptor) && Fails(Sync)) return -1; \
        return next(descriptor);                                       \
    }
SYNC_LIKE(fsync)
SYNC_LIKE(fdatasync)

extern "C" int rename(char const* from, char const* to) {
    static auto const next = Next<int (*)(char const*, char const*)>("rename");
    // One of the two paths is enough, and a rename with both ends watched still counts once.
    if ((IsWatchedPath(from) || IsWatchedPath(to)) && Fails(Rename)) return -1;
    return next(from, to);
}

// The folder descriptors are not consulted: the text of the paths alone decides whether the call
// is watched.
extern "C" int renameat(int fromFolder, char const* from, int toFolder, char const* to) {
    static auto const next = Next<int (*)(int, char const*, int, char const*)>("renameat");
    if ((IsWatchedPath(from) || IsWatchedPath(to)) && Fails(Rename)) return -1;
    return next(fromFolder, from, toFolder, to);
}

// Shares the count "remove" with rmdir, unlinkat and remove. When it fails, the entry is still
// there.
extern "C" int unlink(char const* path) {
    static auto const next = Next<int (*)(char const*)>("unlink");
    if (IsWatchedPath(path) && Fails(Remove)) return -1;
    return next(path);
}

extern "C" int rmdir(char const* path) {
    static auto const next = Next<int (*)(char const*)>("rmdir");
    if (IsWatchedPath(path) && Fails(Remove)) return -1;
    return next(path);
}

extern "C" int unlinkat(int folder, char const* path, int flags) {
    static auto const next = Next<int (*)(int, char const*, int)>("unlinkat");
    if (IsWatchedPath(path) && Fails(Remove)) return -1;
    return next(folder, path, flags);
}

// The C library's remove does its work inside the library, past the wrappers for unlink and rmdir,
// so it needs one of its own.
extern "C" int remove(char const* path) {
    static auto const next = Next<int (*)(char const*)>("remove");
    if (IsWatchedPath(path) && Fails(Remove)) return -1;
    return next(path);
}

extern "C" int mkdir(char const* path, mode_t mode) {
    static auto const next = Next<int (*)(char const*, mode_t)>("mkdir");
    // The folder is not made when the call fails.
    if (IsWatchedPath(path) && Fails(MakeFolder)) return -1;
    return next(path, mode);
}

extern "C" int mkdirat(int folder, char const* path, mode_t mode) {
    static auto const next = Next<int (*)(int, char const*, mode_t)>("mkdirat");
    if (IsWatchedPath(path) && Fails(MakeFolder)) return -1;
    return next(folder, path, mode);
}

// The C library opens folders and streams without the calls above, which it makes from inside.
extern "C" DIR* opendir(char const* path) {
    static auto const next = Next<DIR* (*)(char const*)>("opendir");
    if (!IsWatchedPath(path)) return next(path);
    if (Fails(Open)) return nullptr;
    DIR* const folder = next(path);
    // With the folder's descriptor marked, readdir can tell that its entries are to be counted.
    if (folder) Opened(dirfd(folder));
    return folder;
}

extern "C" int closedir(DIR* folder) {
    static auto const next = Next<int (*)(DIR*)>("closedir");
    // The descriptor has to be asked for while the folder is open. Closing a folder only drops the
    // mark; it does not count as "close".
    if (int const descriptor = dirfd(folder); descriptor >= 0 && descriptor < cMostDescriptors)
        sIsWatched[descriptor] = false;
    return next(folder);
}

// The mark makes fclose, and calls on the stream's descriptor, count. What the stream reads and
// writes through its buffer happens inside the C library and is not counted.
#define FOPEN_LIKE(name)                                                           \
    extern "C" FILE* name(char const* path, char const* mode) {                    \
        static auto const next = Next<FILE* (*)(char const*, char const*)>(#name); \
        if (!IsWatchedPath(path)) return next(path, mode);                         \
        if (Fails(Open)) return nullptr;                                           \
        FILE* const stream = next(path, mode);                                     \
        if (stream) Opened(fileno(stream));                                        \
        return stream;                                                             \
    }
FOPEN_LIKE(fopen)
FOPEN_LIKE(fopen64)

extern "C" int fclose(FILE* stream) {
    static auto const next = Next<int (*)(FILE*)>("fclose");
    // Taken first, because the stream may not be touched once it is closed.
    int const descriptor = fileno(stream);
    bool const fails = IsWatchedDescriptor(descriptor) && Fails(Close);
    int const error = errno;
    if (descriptor >= 0 && descriptor < cMostDescriptors) sIsWatched[descriptor] = false;
    // The real fclose runs even when a failure is planned, so buffered bytes are still flushed and
    // the descriptor is freed; only the result changes.
    int const result = next(stream);
    if (!fails) return result;
    errno = error;
    return EOF;
}

// The structure's type is an argument because the 64-bit forms fill one of their own. A failed
// look leaves it unfilled.
#define STAT_LIKE(name, Status)                                              \
    extern "C" int name(char const* path, Status* status) {                  \
        static auto const next = Next<int (*)(char const*, Status*)>(#name); \
        if (IsWatchedPath(path) && Fails(Stat)) return -1;                   \
        return next(path, status);                                           \
    }
STAT_LIKE(stat, struct stat)
STAT_LIKE(stat64, struct stat64)
STAT_LIKE(lstat, struct stat)
STAT_LIKE(lstat64, struct stat64)

#define FSTAT_LIKE(name, Status)                                             \
    extern "C" int name(int descriptor, Status* status) {                    \
        static auto const next = Next<int (*)(int, Status*)>(#name);         \
        if (IsWatchedDescriptor(descriptor) && Fails(StatOpened)) return -1; \
        return next(descriptor, status);                                     \
    }
FSTAT_LIKE(fstat, struct stat)
FSTAT_LIKE(fstat64, struct stat64)

namespace {

// A look relative to a folder counts by its path, or by its descriptor when it names none.
bool LookFails(int folder, char const* path, int flags) {
    // A watched path decides at once, so a look is never counted as both kinds.
    if (IsWatchedPath(path)) return Fails(Stat);
    // With AT_EMPTY_PATH and "", the look is of the descriptor itself: if 5 is watched, such a
    // look at 5 counts as "fstat". Any other path outside the watched prefix is not counted.
    bool const isOfDescriptor = (flags & AT_EMPTY_PATH) && path && *path == '\0';
    return isOfDescriptor && IsWatchedDescriptor(folder) && Fails(StatOpened);
}

}  // namespace

#define FSTATAT_LIKE(name, Status)                                                     \
    extern "C" int name(int folder, char const* path, Status* status, int flags) {     \
        static auto const next = Next<int (*)(int, char const*, Status*, int)>(#name); \
        if (LookFails(folder, path, flags)) return -1;                                 \
        return next(folder, path, status, flags);                                      \
    }
FSTATAT_LIKE(fstatat, struct stat)
FSTATAT_LIKE(fstatat64, struct stat64)

extern "C" int statx(int folder, char const* path, int flags, unsigned mask, struct statx* status) {
    static auto const next = Next<int (*)(int, char const*, int, unsigned, struct statx*)>("statx");
    if (LookFails(folder, path, flags)) return -1;
    return next(folder, path, flags, mask, status);
}

// The end of a listing is a null result too, so a caller tells the two apart by errno, which only
// the failure sets. The call that finds the end also counts: a folder with two files commonly
// takes five, for ".", "..", the files and the end.
#define READDIR_LIKE(name, Entry)                                                 \
    extern "C" Entry* name(DIR* folder) {                                         \
        static auto const next = Next<Entry* (*)(DIR*)>(#name);                   \
        if (IsWatchedDescriptor(dirfd(folder)) && Fails(Listing)) return nullptr; \
        return next(folder);                                                      \
    }
READDIR_LIKE(readdir, dirent)
READDIR_LIKE(readdir64, dirent64)
