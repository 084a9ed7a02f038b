#pragma once
// Whether this process may start the web engine, decided once before the application object exists
// (the engine reads its command-line flags then, and ends the whole process when it cannot start).
//
//   - As root the engine's sandbox cannot work: it is switched off ("--no-sandbox" added to
//     QTWEBENGINE_CHROMIUM_FLAGS), for this process only, and said once on stderr.
//   - As any other user the sandbox stays on; where it cannot work (no user namespaces, as in some
//     containers) and the user did not switch it off, or where the engine's helper program is
//     missing, the engine is not started at all: every browser of the program then shows
//     UnavailableText instead of its page, and the rest of the program works as before.
#include <QString>

namespace browserengine {

enum class TEngineStart {
    Sandboxed,       // the engine starts with its sandbox
    WithoutSandbox,  // the engine starts without its sandbox (root, or the user's own flags)
    Unavailable      // the engine is never started
};

// What the decision rests on.
struct TEngineFacts
{
    bool Root = false;               // the effective user is root
    bool SandboxSwitchedOff = false; // the flags or the environment already switch the sandbox off
    bool SandboxUsable = true;       // user namespaces can be made (the sandbox of a plain user)
    bool HelperFound = true;         // the engine's helper program is there
};

TEngineStart Decide(const TEngineFacts &Facts);

// Gathers the facts of this process, switches the sandbox off as root, records the result (Available)
// and returns it. Call before the QApplication is made; later calls return the first result.
TEngineStart Prepare();

// Whether browsers may start the engine: true until Prepare decided otherwise.
bool Available();
// Tests: pretend the engine is (not) there.
void SetAvailable(bool Value);

// The engine draws its pages through a graphics context shared with the program's windows. Made with
// the application object (as Qt makes it when the engine's library is loaded), it maps the software
// renderer (tens of MiB) and costs a quarter of the start, though nothing at the start draws with it.
// DeferSharedContext, before the application object is made, asks for shared contexts and puts a
// context in place that is only made by MakeSharedContext, which every browser calls before it makes
// its page: the first browser, however long after the start, makes it (also a browser of a plug-in,
// which shares the program's context).
void DeferSharedContext();
// Makes the deferred context (once; nothing when there is none or it is made).
void MakeSharedContext();

// The text a browser shows when the engine is not there; with Why, when the web library cannot be
// used (Why says what is wrong with it).
QString UnavailableText(const QString &Why = QString());

} // namespace browserengine
