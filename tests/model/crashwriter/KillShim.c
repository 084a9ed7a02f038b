/* Loaded with LD_PRELOAD into a child that a kill test drives: the child kills itself (SIGKILL)
 * right before the Nth call that removes or renames a file whose path contains a given text, so
 * that a test can stop an operation at each of its steps on the file system in turn.
 *   LS_KILL_MATCH  the text a path (either path of a rename) must contain
 *   LS_KILL_AT     N, counted from 1
 *   LS_KILL_ARMED  set by the child once its own set-up is done; calls before it are not counted
 *   LS_KILL_AFTER_EXCHANGE  set: the child kills itself right after its first exchange of two names
 *                  (renameat2 with RENAME_EXCHANGE) of which one matches, once the exchange is done
 *   LS_KILL_CALLS  more calls to count besides removals and renames, any of "link", "create" (an
 *                  open that makes a file, named or unnamed), "write" and "sync" (of a descriptor
 *                  whose file's path matches); with it, a name relative to a folder's descriptor
 *                  is matched with that folder's path
 * Each counted call is written to standard error ("step N: call path"), so that the test can say
 * where a kill came. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int counted = 0;
/* The shim's own calls (its report on standard error, its look at a descriptor) are not counted. */
static __thread int inside = 0;

static int wanted(const char *kind)
{
    const char *calls = getenv("LS_KILL_CALLS");
    if (strcmp(kind, "unlink") == 0 || strcmp(kind, "rename") == 0)
        return 1;
    return calls && strstr(calls, kind) != NULL;
}

/* The full path of Path relative to the folder of DirFd: always for a rename (the program renames
 * by a folder's descriptor as well as by full paths), for other calls with LS_KILL_CALLS. */
static const char *resolvedAlways(int dirfd, const char *path, char *buffer, size_t size, int always)
{
    char link[64];
    ssize_t n;
    if ((!always && !getenv("LS_KILL_CALLS")) || !path || path[0] == '/' || dirfd == AT_FDCWD)
        return path;
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    n = readlink(link, buffer, size - 1);
    if (n < 0)
        return path;
    buffer[n] = 0;
    snprintf(buffer + n, size - (size_t)n, "/%s", path);
    return buffer;
}

static const char *resolved(int dirfd, const char *path, char *buffer, size_t size)
{
    return resolvedAlways(dirfd, path, buffer, size, 0);
}

/* The path of the file open on Fd ("... (deleted)" for an unnamed one). */
static const char *pathOf(int fd, char *buffer, size_t size)
{
    char link[64];
    ssize_t n;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    n = readlink(link, buffer, size - 1);
    buffer[n < 0 ? 0 : n] = 0;
    return buffer;
}

static int matches(const char *a, const char *b)
{
    const char *text = getenv("LS_KILL_MATCH");
    if (!text || !*text || !getenv("LS_KILL_ARMED"))
        return 0;
    return (a && strstr(a, text)) || (b && strstr(b, text));
}

static void step(const char *call, const char *a, const char *b)
{
    const char *at;
    int step;
    if (inside || !matches(a, b))
        return;
    inside = 1;
    at = getenv("LS_KILL_AT");
    /* A worker thread of the child (its shadow copy) may remove files at the same time. */
    step = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    fprintf(stderr, "step %d: %s %s%s%s\n", step, call, a ? a : "", b ? " -> " : "", b ? b : "");
    fflush(stderr);
    if (at && atoi(at) == step)
        raise(SIGKILL);
    inside = 0;
}

/* A call on the file open on Fd. */
static void stepOnFd(const char *kind, const char *call, int fd)
{
    char path[4096];
    if (inside || !wanted(kind) || !getenv("LS_KILL_ARMED"))
        return;
    inside = 1;
    pathOf(fd, path, sizeof path);
    inside = 0;
    step(call, path, NULL);
}

typedef int (*unlink_fn)(const char *);
typedef int (*unlinkat_fn)(int, const char *, int);
typedef int (*rename_fn)(const char *, const char *);
typedef int (*renameat_fn)(int, const char *, int, const char *);
typedef int (*renameat2_fn)(int, const char *, int, const char *, unsigned int);

typedef int (*link_fn)(const char *, const char *);
typedef int (*linkat_fn)(int, const char *, int, const char *, int);
typedef int (*open_fn)(const char *, int, ...);
typedef int (*openat_fn)(int, const char *, int, ...);
typedef ssize_t (*write_fn)(int, const void *, size_t);
typedef ssize_t (*pwrite_fn)(int, const void *, size_t, off_t);
typedef int (*sync_fn)(int);

#define REAL(name, type)                                                                           \
    static type real = NULL;                                                                       \
    if (!real)                                                                                     \
    real = (type)dlsym(RTLD_NEXT, name)

int unlink(const char *path)
{
    REAL("unlink", unlink_fn);
    step("unlink", path, NULL);
    return real(path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    char full[4096];
    REAL("unlinkat", unlinkat_fn);
    step("unlinkat", resolved(dirfd, path, full, sizeof full), NULL);
    return real(dirfd, path, flags);
}

int rename(const char *from, const char *to)
{
    REAL("rename", rename_fn);
    step("rename", from, to);
    return real(from, to);
}

int renameat(int fromfd, const char *from, int tofd, const char *to)
{
    char a[4096], b[4096];
    REAL("renameat", renameat_fn);
    step("renameat", resolvedAlways(fromfd, from, a, sizeof a, 1), resolvedAlways(tofd, to, b, sizeof b, 1));
    return real(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char *from, int tofd, const char *to, unsigned int flags)
{
    char a[4096], b[4096];
    REAL("renameat2", renameat2_fn);
    const char *fullFrom = resolvedAlways(fromfd, from, a, sizeof a, 1);
    const char *fullTo = resolvedAlways(tofd, to, b, sizeof b, 1);
    int rc;
    step("renameat2", fullFrom, fullTo);
    rc = real(fromfd, from, tofd, to, flags);
    if (rc == 0 && (flags & RENAME_EXCHANGE) && getenv("LS_KILL_AFTER_EXCHANGE") && matches(fullFrom, fullTo)) {
        fprintf(stderr, "killed after the exchange of %s and %s\n", fullFrom, fullTo);
        fflush(stderr);
        raise(SIGKILL);
    }
    return rc;
}

int link(const char *from, const char *to)
{
    REAL("link", link_fn);
    if (wanted("link"))
        step("link", from, to);
    return real(from, to);
}

int linkat(int fromfd, const char *from, int tofd, const char *to, int flags)
{
    char b[4096];
    REAL("linkat", linkat_fn);
    if (wanted("link"))
        step("linkat", resolved(tofd, to, b, sizeof b), NULL);
    return real(fromfd, from, tofd, to, flags);
}

static int makes(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

static void made(const char *call, const char *path)
{
    if (wanted("create"))
        step(call, path, NULL);
}

/* The mode that follows Flags in the call, there only when the open makes a file. */
#define MODE_AFTER(flags, mode)                                                                    \
    do {                                                                                           \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        mode = va_arg(ap, mode_t);                                                                 \
        va_end(ap);                                                                                \
    } while (0)

#define OPEN_AT(name)                                                                              \
    int name(int dirfd, const char *path, int flags, ...)                                          \
    {                                                                                              \
        mode_t mode = 0;                                                                           \
        char full[4096];                                                                           \
        REAL(#name, openat_fn);                                                                    \
        if (makes(flags)) {                                                                        \
            MODE_AFTER(flags, mode);                                                               \
            made(#name, resolved(dirfd, path, full, sizeof full));                                 \
        }                                                                                          \
        return real(dirfd, path, flags, mode);                                                     \
    }
OPEN_AT(openat)
OPEN_AT(openat64)

#define OPEN(name)                                                                                 \
    int name(const char *path, int flags, ...)                                                     \
    {                                                                                              \
        mode_t mode = 0;                                                                           \
        REAL(#name, open_fn);                                                                      \
        if (makes(flags)) {                                                                        \
            MODE_AFTER(flags, mode);                                                               \
            made(#name, path);                                                                     \
        }                                                                                          \
        return real(path, flags, mode);                                                            \
    }
OPEN(open)
OPEN(open64)

ssize_t write(int fd, const void *data, size_t size)
{
    REAL("write", write_fn);
    if (fd > 2)
        stepOnFd("write", "write", fd);
    return real(fd, data, size);
}

#define PWRITE(name)                                                                               \
    ssize_t name(int fd, const void *data, size_t size, off_t at)                                  \
    {                                                                                              \
        REAL(#name, pwrite_fn);                                                                    \
        stepOnFd("write", #name, fd);                                                              \
        return real(fd, data, size, at);                                                           \
    }
PWRITE(pwrite)
PWRITE(pwrite64)

#define SYNC(name)                                                                                 \
    int name(int fd)                                                                               \
    {                                                                                              \
        REAL(#name, sync_fn);                                                                      \
        stepOnFd("sync", #name, fd);                                                               \
        return real(fd);                                                                           \
    }
SYNC(fsync)
SYNC(fdatasync)
