#pragma once
// The web library (WebEngineView.h): loaded when the first browser makes its view of a page, once
// per process, and never unloaded (the engine cannot be).
//
// It is loaded only from the running program's own folder, under the rule that holds for every file
// of the installation (TrustedPath.h): the file and every folder above it are root's or this user's
// and nobody else may write them. The library is mapped from the very descriptor that was checked.
#include "WebEngineView.h"

#include <QString>

namespace browserengine {

// The library's file name, and where it is looked for: beside the running program.
QString EngineLibraryName();
QString EngineLibraryFile();

// The library's maker of views; null when it cannot be used, Why (when given) then says why. The
// first call decides for the process.
TMakeWebEngineViewFn EngineLibrary(QString *Why = nullptr);

} // namespace browserengine
