#pragma once
// The shadow copy of an open book, made after the open on a worker thread, so that the first
// window never waits for a copy of the whole book nor for the check of its pages.
//
// Start pins the state that the open has just prepared: a read-only connection of the copy's own
// begins a read transaction on the book (a few page reads on the calling thread). The worker thread
// then copies that one state into a work file beside the shadow copy (the book's file as it lies
// and the frames of its log that the state reads, by the system's own copy; page for page through
// SQLite's online backup where those files cannot give it), checks the work file (SQLite's quick
// check of every page, the book's tables and version) and only then renames it over the shadow
// copy in one step. The previous shadow copy is never touched before
// that rename: a copy that is cancelled, fails or fails its check leaves it as it was. Nothing but
// the worker uses the copy's connection once it has started.
//
// A book opened again without a change (its file is, page for page, the shadow copy that the last
// copy made and checked, and its log holds nothing) keeps that copy: nothing is copied or checked.
// A book compacted in place (as the program's exit compacts it) gets that copy from the compaction:
// the compact copy has passed the full check of a book and becomes the book's file byte for byte, so
// its bytes are taken as they are (FromChecked), and the next open finds the book unchanged.
//
// The check mark (the shadow copy's name + ".unchecked", beside the book) says that the book's
// pages have not passed a check since its last open. The worker writes it before it copies and
// removes it once the check has passed; a copy that is cancelled (the book closed meanwhile), that
// fails, or that ends in a process that dies leaves it, and a check that finds damage writes the
// reason into it and into the error log. An open that finds the mark checks the pages of the book
// before it uses it, as every open did before the check moved off it: a damaged book then takes
// the road to the recovery from the shadow copy, which is still the last good one.
#include <QString>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace jet {
class WorkFile;
}

enum class TShadowCopyState {
    None,      // no copy was started since the book opened
    Running,   // the worker is copying or checking
    Done,      // the shadow copy was replaced by a checked copy; the mark is gone
    Cancelled, // stopped before the end (the book closed); the previous copy and the mark stay
    Failed,    // the copy could not be written (a full disk, a folder that takes no file)
    Damaged,   // the copy of the book failed its check: the mark says so, the previous copy stays
};

// Called on the thread that copies, before each step of the copy with the pages copied so far;
// tests hold the copy there. Empty: none.
using TShadowCopyStepHook = std::function<void(int Pages, const std::stop_token &Stop)>;
void SetShadowCopyStepHook(TShadowCopyStepHook Hook);

class TShadowCopy
{
public:
    TShadowCopy() = default;
    // Cancels a running copy and waits for its end.
    ~TShadowCopy();
    TShadowCopy(const TShadowCopy &) = delete;
    TShadowCopy &operator=(const TShadowCopy &) = delete;

    // Pins the present state of Book and copies it on a worker thread into Shadow. A copy still
    // running is cancelled first. False when the state could not be pinned (logged); the previous
    // shadow copy then stays.
    bool Start(const QString &Book, const QString &Shadow, const QString &Mark);
    // The same copy and check on this thread, from a connection opened here.
    static TShadowCopyState Make(const QString &Book, const QString &Shadow, const QString &Mark);
    // Makes Shadow, the shadow copy of Book, a byte copy of Checked: a closed file whose every page
    // has just passed the full check of a book and that becomes Book's file as it is, held so
    // while this runs (the compaction's copy before its rename). Nothing is checked again. Only
    // in place of a shadow copy that is there, and while no mark (Mark) says that Book's pages
    // wait for a check: None otherwise, and nothing is touched. Done once the copy is synced under Shadow's name; Failed (logged) when it could not
    // be made, and the previous shadow copy stays.
    static TShadowCopyState FromChecked(const jet::WorkFile &Checked, const QString &Book, const QString &Shadow,
                                        const QString &Mark);
    // Why the shadow copy Shadow of Book may hold what someone who may not write Book now wrote: its
    // owner is neither this user nor one Book lets write it, or others than Book's writers (and this
    // user) may write it (rights given while they could, which no narrowing of Book took from a file
    // of theirs). Such a copy never restores Book, and the next copy replaces it. Empty when neither,
    // and when there is no copy.
    static QString Untrusted(const QString &Book, const QString &Shadow);
    // Waits for the worker to end (asking it to stop first when Cancel); the outcome of the last
    // copy. Returns at once when none runs.
    TShadowCopyState Finish(bool Cancel);
    TShadowCopyState State() const { return m_state.load(); }
    // The processor time the last background copy used, in seconds, once it has ended; -1 before.
    double CpuSeconds() const { return m_state.load() == TShadowCopyState::Running ? -1 : m_cpuSeconds.load(); }

private:
    std::jthread m_worker;
    std::atomic<TShadowCopyState> m_state{TShadowCopyState::None};
    std::atomic<double> m_cpuSeconds{-1};
};
