/* Loaded with LD_PRELOAD into a child that a kill test drives: the child kills itself (SIGKILL)
 * right before the Nth call that removes or renames a file whose path contains a given text, so
 * that a test can stop an operation at each of its steps on the file system in turn.
 *   LS_KILL_MATCH  the text a path (either path of a rename) must contain
 *   LS_KILL_AT     N, counted from 1
 *   LS_KILL_ARMED  set by the child once its own set-up is done; calls before it are not counted
 * Each counted call is written to standard error ("step N: call path"), so that the test can say
 * where a kill came. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int counted = 0;

static int matches(const char *a, const char *b)
{
    const char *text = getenv("LS_KILL_MATCH");
    if (!text || !*text || !getenv("LS_KILL_ARMED"))
        return 0;
    return (a && strstr(a, text)) || (b && strstr(b, text));
}

static void step(const char *call, const char *a, const char *b)
{
    if (!matches(a, b))
        return;
    const char *at = getenv("LS_KILL_AT");
    /* A worker thread of the child (its shadow copy) may remove files at the same time. */
    const int step = __atomic_add_fetch(&counted, 1, __ATOMIC_SEQ_CST);
    fprintf(stderr, "step %d: %s %s%s%s\n", step, call, a ? a : "", b ? " -> " : "", b ? b : "");
    fflush(stderr);
    if (at && atoi(at) == step)
        raise(SIGKILL);
}

typedef int (*unlink_fn)(const char *);
typedef int (*unlinkat_fn)(int, const char *, int);
typedef int (*rename_fn)(const char *, const char *);
typedef int (*renameat_fn)(int, const char *, int, const char *);
typedef int (*renameat2_fn)(int, const char *, int, const char *, unsigned int);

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
    REAL("unlinkat", unlinkat_fn);
    step("unlinkat", path, NULL);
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
    REAL("renameat", renameat_fn);
    step("renameat", from, to);
    return real(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char *from, int tofd, const char *to, unsigned int flags)
{
    REAL("renameat2", renameat2_fn);
    step("renameat2", from, to);
    return real(fromfd, from, tofd, to, flags);
}
