// tovrel editor: the plug-in's editor as a Linux host shows it. The view is embedded in a
// top-level X11 window of the tool's own and served from the tool's run loop through the frame,
// until the window is closed; or, with --screenshot, what the editor draws is written as a PNG.

#include "Command.h"
#include "EditReport.h"
#include "EditorOptions.h"
#include "HostSession.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "Interruption.h"
#include "ParameterList.h"
#include "PluginHost.h"
#include "PngOutput.h"
#include "PrivateXServer.h"
#include "ResourceCheck.h"
#include "Screenshot.h"
#include "ToolError.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

constexpr std::string_view usage =
    R"(tovrel editor [--scale S] [--set NAME=VALUE ...] [--screenshot OUT.png] [--seconds N]
              [--verbose] [--plugin PATH]
  Opens the plug-in's editor in a window of its own, as a host shows it, until the window is
  closed (or Ctrl-C). Needs an X display (DISPLAY).
  --scale S         the screen's content scale, 0.5 to 4, as a host on a HiDPI screen gives it
                    (the editor's own size follows its corner handle)
  --set NAME=VALUE  a parameter by its title (or numeric id, for a title that several share)
                    and plain value in decimal notation (a switch: one of its steps), as
                    "tovrel info" lists them; set before the editor opens
  --screenshot OUT  writes what the editor shows as a PNG, then closes it; when DISPLAY is
                    unset, on an X server of its own (Xvfb)
  --seconds N       closes the editor after N seconds (with --screenshot: waits that long
                    before taking it; default 0.5)
  --verbose         prints the edits and requests that the plug-in sends the host (a
                    context menu with where it opens and its items)
  --plugin PATH     the .vst3 bundle (default as for "process"))";

// The largest window the tool makes, in pixels.
constexpr int kMaxWindowSide = 16384;

// The editor's view, told the screen's scale as a host on a HiDPI screen tells it before
// attaching it; its size in pixels in *size.
IPtr<IPlugView> createEditor(IEditController& controller, std::optional<float> scale,
                             ViewRect* size)
{
  auto view = IPtr<IPlugView>::adopt(controller.createView(ViewType::kEditor));
  if (!view)
    throw ToolError("the plug-in has no editor");
  if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    throw ToolError("the plug-in's editor cannot be embedded in an X11 window");
  if (scale)
  {
    const auto scaling = queryAs<IPlugViewContentScaleSupport>(view.get());
    if (!scaling || scaling->setContentScaleFactor(*scale) != kResultOk)
      throw ToolError("the plug-in's editor takes no content scale (--scale)");
  }
  if (view->getSize(size) != kResultOk || size->getWidth() <= 0 || size->getHeight() <= 0 ||
      size->getWidth() > kMaxWindowSide || size->getHeight() > kMaxWindowSide)
    throw ToolError("the plug-in's editor gives no usable size");
  return view;
}

int run(const std::vector<std::string>& words)
{
  const EditorOptions options = parseEditorOptions(words);
  const char* display = std::getenv("DISPLAY");
  const bool haveDisplay = display && *display;
  if (!options.screenshot && !haveDisplay)
    throw ToolError("no X display to show the editor on: DISPLAY is unset (--screenshot works "
                    "without one)");

  // Declared first so that it goes last, after every connection to it.
  std::unique_ptr<PrivateXServer> server;
  PluginHost host(options.plugin);
  warnOfMissingResources(host);
  IEditController& controller = *host.plugin().controller();
  const ParameterList parameters(controller);
  for (const auto& [id, normalized] : parameters.parseSettings(options.settings))
    if (controller.setParamNormalized(id, normalized) != kResultOk)
      throw ToolError("the plug-in refused the value of parameter " + std::to_string(id));
  std::unique_ptr<PngOutput> png;
  if (options.screenshot)
    png = std::make_unique<PngOutput>(*options.screenshot);
  Interruption::install();

  ViewRect size;
  const IPtr<IPlugView> view = createEditor(controller, options.scale, &size);
  if (options.screenshot && !haveDisplay)
  {
    server = std::make_unique<PrivateXServer>(size.getWidth(), size.getHeight());
    // The editor connects to the display that DISPLAY names, as in any host.
    setenv("DISPLAY", server->Display().c_str(), 1);
  }
  EditReport report(host.handler(), parameters, options.verbose);
  HostSession session(*view, size, host.name(), report);
  // On the tool's own server, the pointer off the window, so that the picture shows no hovering.
  if (server)
    session.movePointer(server->FarX(), server->FarY());
  session.attach();

  if (png)
  {
    takeScreenshot(session, options, *png);
    return 0;
  }
  std::printf("editor:   %s, %d x %d pixels on display %s; close the window to quit\n",
              host.name().c_str(), size.getWidth(), size.getHeight(), std::getenv("DISPLAY"));
  std::fflush(stdout);
  const Outcome outcome =
      session.serve(options.seconds ? std::optional(after(*options.seconds)) : std::nullopt, {});
  return outcome == Outcome::Interrupted ? 128 + Interruption::signalNumber() : 0;
}

const Command::Registration registration({"editor", usage, run});

} // namespace

} // namespace tovrel
