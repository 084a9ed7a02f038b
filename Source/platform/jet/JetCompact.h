#pragma once
// Compaction of a closed database file in place, without ever putting the file at risk: the compact
// copy is written under a unique name in the file's own folder, checked, and only then renamed over
// the original in one step. On any failure the copy is deleted and the original is left as it was.
#include <QString>

#include <functional>

namespace jet {

enum class CompactStage {
    Copied,   // the compact copy is written, not yet checked
    Verified, // the copy passed its checks; the rename comes next
};

class WorkFile;

// Called with the compact copy once it has passed its check and is on the disk, before it is
// renamed over the file, while the file is still held exclusively: no byte of the copy changes
// before it becomes the file. Run off the window's thread while the window shows the wait, as the
// copy and its check are; how far it is (ReportWaitPart, JetWaitProgress.h) is the last part of the
// wait's bar. What the call does is its own; an exception from it is not caught.
using CheckedCopyUse = std::function<void(const WorkFile &checked)>;

// Rewrites the file compactly. The file must not be open on any connection, in this program or
// another: the file is held exclusively for the whole operation, and a file in use fails with
// EOleException ("database is locked"). A copy that fails its check (integrity, tables, row counts)
// or a failed rename raises jet::Error. Throws EOleException when the file is missing. UseChecked,
// when given, is called with the checked copy before the rename.
void compactFile(const QString &fileName, const CheckedCopyUse &useChecked = {});

// Tests only: called at each stage with the name of the compact copy; throwing from it makes the
// compaction fail at that point. An empty hook removes it.
using CompactTestHook = std::function<void(CompactStage stage, const QString &copyFileName)>;
void setCompactTestHook(CompactTestHook hook);

} // namespace jet
