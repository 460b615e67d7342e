#pragma once

// "tovrel editor --screenshot": what the open editor shows, read back from the X server once it
// has settled and written as a PNG (main thread).

#include "EditorOptions.h"
#include "HostSession.h"
#include "PngOutput.h"

namespace tovrel
{

// Waits for the editor's window to show and settle, then commits its pixels to png and prints
// where they went; throws ToolError when the window does not show, is closed first, or cannot
// be read.
void takeScreenshot(HostSession& session, const EditorOptions& options, PngOutput& png);

} // namespace tovrel
