// tovrel editor: the plug-in's editor as a Linux host shows it. The view is embedded in a
// top-level X11 window of the tool's own and served from the tool's run loop through the frame,
// until the window is closed; or, with --screenshot, what the editor draws is written as a PNG.

#include "Arguments.h"
#include "Command.h"
#include "DefaultPlugin.h"
#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "Harness/X11ParentWindow.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "Interruption.h"
#include "ParameterList.h"
#include "PluginHost.h"
#include "ToolError.h"
#include "Utf16.h"
#include "Warning.h"

#include <cairo.h>
#include <stb_image.h>
#include <stb_truetype.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

using Clock = std::chrono::steady_clock;

constexpr double kScreenshotSettleSeconds = 0.5;
// How long the editor's window may take to show before the screenshot gives up on it.
constexpr auto kShowLimit = std::chrono::seconds(10);
constexpr int kXvfbStartLimitMs = 30000;
// The largest window the tool makes, in pixels.
constexpr int kMaxWindowSide = 16384;

std::string systemError(const std::string& what)
{
  return what + ": " + std::strerror(errno);
}

double parseRange(const std::string& text, const char* option, double min, double max)
{
  const double value = parseNumber(text, option);
  if (value < min || value > max)
  {
    std::ostringstream message;
    message << option << " must be from " << min << " to " << max << ", not \"" << text << "\"";
    throw ToolError(message.str());
  }
  return value;
}

// A PNG that appears only when complete: a temporary file beside the target, made at once so
// that an unwritable place fails before any window opens, and renamed over the target by
// commit. Destroyed before commit, it leaves nothing behind.
class PngOutput
{
public:
  explicit PngOutput(const std::string& path) : target(path)
  {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".tovrel-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
      throw ToolError(systemError("cannot write " + path));
    temporary = pattern;
    // mkstemp makes the file private; give it the permissions a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  ~PngOutput()
  {
    if (fd >= 0)
      ::close(fd);
    if (!temporary.empty())
      ::unlink(temporary.c_str());
  }
  PngOutput(const PngOutput&) = delete;
  PngOutput& operator=(const PngOutput&) = delete;

  void commit(cairo_surface_t* image)
  {
    errno = 0;
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, writeAll, &fd);
    if (status != CAIRO_STATUS_SUCCESS)
      throw ToolError("cannot write " + target + ": " +
                      (errno ? std::strerror(errno) : cairo_status_to_string(status)));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
      throw ToolError(systemError("cannot write " + target));
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
      throw ToolError(systemError("cannot write " + target));
    temporary.clear();
  }

private:
  static cairo_status_t writeAll(void* closure, const unsigned char* data, unsigned int length)
  {
    const int out = *static_cast<int*>(closure);
    while (length > 0)
    {
      const ssize_t put = ::write(out, data, length);
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
        return CAIRO_STATUS_WRITE_ERROR;
      data += put;
      length -= static_cast<unsigned int>(put);
    }
    return CAIRO_STATUS_SUCCESS;
  }

  std::string target;
  std::string temporary;
  int fd = -1;
};

std::string findProgram(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
  {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

// An X server of the tool's own, for screenshots without a display: Xvfb on a display number it
// picks itself (-displayfd), with a screen larger than the window, in a process group of its own
// so that a Ctrl-C meant for the tool reaches it only through the tool. Stopped when it goes,
// and by the system when the tool dies without a word (kill -9).
class PrivateXServer
{
public:
  PrivateXServer(int width, int height)
  {
    const std::string program = findProgram("Xvfb");
    if (program.empty())
      throw ToolError("a screenshot needs an X display: DISPLAY is unset and Xvfb is not "
                      "installed (Debian package xvfb)");
    screenWidth = std::max(1280, width + 64);
    screenHeight = std::max(1024, height + 64);
    const std::string screen =
        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
    // The server writes its display number to descriptor 3, where the child puts the pipe.
    const char* argv[] = {program.c_str(), "-displayfd", "3",   "-screen",  "0",
                          screen.c_str(),  "-nolisten",  "tcp", "-noreset", nullptr};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw ToolError(systemError("cannot start Xvfb"));
    const pid_t tool = getpid();
    pid = fork();
    if (pid == 0)
    {
      // Only async-signal-safe calls between fork and exec. The server goes with the tool, even
      // when the tool is killed outright; should it be gone already, at once.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != tool)
        _exit(127);
      setpgid(0, 0);
      if (fds[1] == 3)
        fcntl(3, F_SETFD, 0);
      else
        dup2(fds[1], 3);
      // Its chatter (keymap warnings and the like) is not the tool's output.
      const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
      if (devNull >= 0)
      {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
      }
      execv(program.c_str(), const_cast<char* const*>(argv));
      _exit(127);
    }
    ::close(fds[1]);
    if (pid < 0)
    {
      ::close(fds[0]);
      throw ToolError(systemError("cannot start Xvfb"));
    }
    // The number and a newline once it accepts connections; the pipe closes without them when
    // it fails.
    std::string number;
    for (;;)
    {
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, kXvfbStartLimitMs);
      if (ready < 0 && errno == EINTR && !Interruption::requested())
        continue;
      char c = 0;
      if (ready <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n')
        break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty())
    {
      stop();
      throw ToolError(Interruption::requested() ? "interrupted" : "Xvfb did not start");
    }
    display = ":" + number;
  }
  ~PrivateXServer() { stop(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Display() const { return display; }
  // A corner of the screen that the window, at the top left, does not cover.
  int FarX() const { return screenWidth - 1; }
  int FarY() const { return screenHeight - 1; }

private:
  void stop()
  {
    if (pid <= 0)
      return;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid = -1;
  }

  pid_t pid = -1;
  std::string display;
  int screenWidth = 0;
  int screenHeight = 0;
};

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* p)
{
  return Reply<T>(p, &std::free);
}

// The host's window keeps the size the view asked for: the tool resizes it only at the view's
// request, so the window manager is told not to.
void fixWindowSize(harness::X11ParentWindow& window, int width, int height)
{
  // WM_NORMAL_HINTS: the flags (program-specified minimum and maximum size), four obsolete
  // fields, then the minimum and the maximum size; the rest unset.
  constexpr uint32_t kMinSize = 16;
  constexpr uint32_t kMaxSize = 32;
  uint32_t hints[18] = {kMinSize | kMaxSize};
  hints[5] = hints[7] = static_cast<uint32_t>(width);
  hints[6] = hints[8] = static_cast<uint32_t>(height);
  xcb_change_property(window.Connection(), XCB_PROP_MODE_REPLACE, window.Window(),
                      XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  xcb_flush(window.Connection());
}

// The editor's window: the plug-in's child of the host's window (the topmost, should it make
// several).
xcb_window_t editorWindow(const harness::X11ParentWindow& parent)
{
  const std::vector<xcb_window_t> children = parent.Children();
  return children.empty() ? static_cast<xcb_window_t>(XCB_NONE) : children.back();
}

bool isViewable(xcb_connection_t* c, xcb_window_t window)
{
  if (window == XCB_NONE)
    return false;
  const auto attributes =
      reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
         xcb_depth_next(&depths))
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
           xcb_visualtype_next(&visuals))
        if (visuals.data->visual_id == id)
          return visuals.data;
  return nullptr;
}

// One colour channel of a pixel, as 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
  if (mask == 0)
    return 0;
  const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  const uint32_t top = mask >> std::countr_zero(mask);
  return top == 0xFF ? value : value * 255 / top;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// What the window shows, read from the X server into an opaque image. The window must be
// viewable and on the screen, since the server keeps no pixels of what lies off it.
Surface captureWindow(xcb_connection_t* c, xcb_window_t window)
{
  const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry)
    throw ToolError("the editor's window went away before the screenshot");
  const int width = geometry->width;
  const int height = geometry->height;
  xcb_generic_error_t* error = nullptr;
  const auto image = reply(xcb_get_image_reply(c,
                                               xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                             0, 0, static_cast<uint16_t>(width),
                                                             static_cast<uint16_t>(height), ~0u),
                                               &error));
  std::free(error);
  if (!image)
    throw ToolError(
        "cannot read the editor's pixels: its window is not wholly on the screen "
        "(with DISPLAY unset, the tool takes the screenshot on an X server of its own)");

  const xcb_setup_t* setup = xcb_get_setup(c);
  int bitsPerPixel = 0;
  int scanlinePad = 32;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats))
    if (formats.data->depth == image->depth)
    {
      bitsPerPixel = formats.data->bits_per_pixel;
      scanlinePad = formats.data->scanline_pad;
    }
  const xcb_visualtype_t* visual = findVisual(setup, image->visual);
  if (bitsPerPixel != 32 || !visual)
    throw ToolError("cannot read the editor's pixels: the X server's format (depth " +
                    std::to_string(image->depth) + ", " + std::to_string(bitsPerPixel) +
                    " bits per pixel) is not supported");
  const size_t rowBits = static_cast<size_t>(width) * 32;
  const size_t stride = (rowBits + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
  const uint8_t* data = xcb_get_image_data(image.get());
  if (static_cast<size_t>(xcb_get_image_data_length(image.get())) < stride * height)
    throw ToolError("cannot read the editor's pixels: the X server sent too few");

  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                  &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw ToolError("cannot make an image of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
  cairo_surface_flush(surface.get());
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  const int outStride = cairo_image_surface_get_stride(surface.get());
  const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* in = data + static_cast<size_t>(y) * stride;
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
    for (int x = 0; x < width; ++x, in += 4)
    {
      const uint32_t pixel = lsbFirst ? uint32_t(in[0]) | uint32_t(in[1]) << 8 |
                                            uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24
                                      : uint32_t(in[3]) | uint32_t(in[2]) << 8 |
                                            uint32_t(in[1]) << 16 | uint32_t(in[0]) << 24;
      row[x] = channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8 |
               channel(pixel, visual->blue_mask);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// The host's window, served from the run loop like the editor: its events tell when the user
// closes it. Registered for as long as it lives (main thread).
class WindowEvents : public FObject, public Linux::IEventHandler
{
public:
  WindowEvents(harness::RunLoop& loop, harness::X11ParentWindow& window)
      : loop(loop), window(window)
  {
    loop.registerEventHandler(this, window.FileDescriptor());
  }
  ~WindowEvents() override = default;

  // main thread: before the window goes.
  void unregister() { loop.unregisterEventHandler(this); }

  // IEventHandler (main thread, from the run loop)
  void onFDIsSet(Linux::FileDescriptor) override { window.Pump(); }

  tresult queryInterface(const TUID iid, void** obj) override
  {
    if (!obj)
      return kInvalidArgument;
    if (iid && answerInterface<Linux::IEventHandler>(this, iid, obj))
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  REFCOUNT_METHODS(FObject)

private:
  harness::RunLoop& loop;
  harness::X11ParentWindow& window;
};

// The plug-in's calls to the component handler since the last turn: printed with --verbose,
// dropped otherwise, so that the record never fills up in a long session (main thread). A
// context-menu request is followed by what the menu showed: where, and the items in it (this
// host adds none of its own).
class EditReport
{
public:
  EditReport(HostHandler& handler, const ParameterList& parameters, bool print)
      : handler(handler), parameters(parameters), print(print)
  {
    for (const auto& entry : parameters.entries())
      byId.emplace(entry.info.id, &entry);
  }

  void flush()
  {
    const auto calls = handler.calls();
    if (calls.empty())
      return;
    handler.clear();
    const auto menus = handler.takeMenus();
    if (!print)
      return;
    size_t menu = 0;
    for (const auto& call : calls)
    {
      std::string line = describe(call);
      if (call.kind == harness::HandlerCall::Kind::CreateContextMenu && menu < menus.size())
        line += shown(*menus[menu++]);
      std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
  }

private:
  static std::string shown(harness::ContextMenu& menu)
  {
    if (menu.popupCount() == 0)
      return ", not shown";
    std::string text = " at (" + std::to_string(menu.lastPopupX()) + ", " +
                       std::to_string(menu.lastPopupY()) + "): ";
    const int32 count = menu.getItemCount();
    if (count == 0)
      return text + "no items";
    for (int32 i = 0; i < count; ++i)
    {
      IContextMenuItem item;
      menu.getItem(i, item, nullptr);
      text += (i ? ", \"" : "\"") + toUtf8(item.name, 128) + "\"";
    }
    return text;
  }

  std::string name(ParamID id) const
  {
    const auto found = byId.find(id);
    if (found == byId.end() || found->second->title.empty())
      return "id " + std::to_string(id);
    return "\"" + found->second->title + "\"";
  }

  std::string describe(const harness::HandlerCall& call) const
  {
    using Kind = harness::HandlerCall::Kind;
    char number[64];
    switch (call.kind)
    {
    case Kind::BeginEdit:
      return "begin edit " + name(call.id);
    case Kind::PerformEdit:
    {
      std::snprintf(number, sizeof(number), "%.6f", call.value);
      std::string text = "edit " + name(call.id) + " " + number;
      const auto found = byId.find(call.id);
      if (found != byId.end())
      {
        const ParameterEntry& entry = *found->second;
        const std::string shown = parameters.text(entry, call.value);
        if (!shown.empty())
          text += " (" + shown + (entry.units.empty() ? "" : " " + entry.units) + ")";
      }
      return text;
    }
    case Kind::EndEdit:
      return "end edit " + name(call.id);
    case Kind::RestartComponent:
      std::snprintf(number, sizeof(number), "0x%X", static_cast<unsigned>(call.flags));
      return std::string("restart component, flags ") + number;
    case Kind::SetDirty:
      return call.flags ? "dirty" : "not dirty";
    case Kind::RequestOpenEditor:
      return "request to open the editor";
    case Kind::StartGroupEdit:
      return "start group edit";
    case Kind::FinishGroupEdit:
      return "finish group edit";
    case Kind::CreateContextMenu:
      return "context menu" + (call.hasParameter ? " for " + name(call.id) : std::string());
    }
    return "unknown call";
  }

  HostHandler& handler;
  const ParameterList& parameters;
  const bool print;
  std::map<ParamID, const ParameterEntry*> byId;
};

enum class Outcome
{
  Done,
  Closed,
  Interrupted,
  TimeUp
};

// The host's side of an open editor: its top-level window, the run loop that serves both, the
// frame that answers the view, and the view attached to the window. Going, it removes the view
// and takes its frame back before the window goes, whatever happened in between (main thread).
class HostSession
{
public:
  HostSession(IPlugView& view, const ViewRect& size, const std::string& title, EditReport& report)
      : view(view), window(size.getWidth(), size.getHeight(), title), report(report)
  {
    if (!window.IsOpen())
      throw ToolError("cannot open a window on the X display \"" +
                      std::string(std::getenv("DISPLAY")) + "\"");
    fixWindowSize(window, size.getWidth(), size.getHeight());
    // A host follows the view's resize requests with its window.
    frame->setOnResize(
        [this](int width, int height)
        {
          window.Resize(width, height);
          fixWindowSize(window, width, height);
        });
    events = IPtr<WindowEvents>::adopt(new WindowEvents(*loop, window));
  }
  ~HostSession()
  {
    if (attached)
      view.removed();
    view.setFrame(nullptr);
    events->unregister();
  }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  harness::X11ParentWindow& parentWindow() { return window; }

  // The pointer to (x, y) of the screen, before the editor opens.
  void movePointer(int x, int y)
  {
    xcb_connection_t* c = window.Connection();
    xcb_warp_pointer(c, XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 0, 0,
                     static_cast<int16_t>(x), static_cast<int16_t>(y));
    xcb_flush(c);
  }

  void attach()
  {
    view.setFrame(frame.get());
    if (view.attached(window.ViewParent(), kPlatformTypeX11EmbedWindowID) != kResultOk)
      throw ToolError("the plug-in's editor did not open in the window");
    attached = true;
  }

  // Turns the run loop (the editor's descriptor and timers, the window's events) until done()
  // holds, the window is closed, Ctrl-C, or the deadline.
  Outcome serve(std::optional<Clock::time_point> deadline, const std::function<bool()>& done)
  {
    for (;;)
    {
      // Events that xcb read ahead during a reply, which no readable descriptor announces.
      window.Pump();
      report.flush();
      if (done && done())
        return Outcome::Done;
      if (window.CloseRequested())
        return Outcome::Closed;
      if (Interruption::requested())
        return Outcome::Interrupted;
      int waitMs = 100;
      if (deadline)
      {
        const auto now = Clock::now();
        if (now >= *deadline)
          return Outcome::TimeUp;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
        waitMs = static_cast<int>(std::min<long long>(waitMs, left));
      }
      loop->runOnce(waitMs);
    }
  }

private:
  IPlugView& view;
  harness::X11ParentWindow window;
  EditReport& report;
  IPtr<harness::RunLoop> loop = IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  IPtr<harness::PlugFrame> frame =
      IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
  IPtr<WindowEvents> events;
  bool attached = false;
};

struct Options
{
  std::string plugin;
  std::vector<std::string> settings;
  std::optional<float> scale;
  std::optional<double> seconds;
  std::optional<std::string> screenshot;
  bool verbose = false;
};

Options parseOptions(const std::vector<std::string>& given)
{
  // --verbose is the one option without a value.
  Options options;
  std::vector<std::string> words;
  for (const auto& word : given)
  {
    if (word == "--verbose")
      options.verbose = true;
    else
      words.push_back(word);
  }
  const Arguments args(words, {"plugin", "scale", "set", "screenshot", "seconds"});
  if (!args.positionals().empty())
    throw ToolError("unexpected argument \"" + args.positionals()[0] + "\"");
  options.plugin = args.value("plugin").value_or(defaultPluginPath());
  options.settings = args.values("set");
  if (const auto text = args.value("scale"))
    options.scale = static_cast<float>(parseRange(*text, "--scale", 0.5, 4.0));
  if (const auto text = args.value("seconds"))
    options.seconds = parseRange(*text, "--seconds", 0.0, 1e6);
  options.screenshot = args.value("screenshot");
  return options;
}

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

void checkBeforeScreenshot(Outcome outcome)
{
  if (outcome == Outcome::Closed)
    throw ToolError("the window was closed before the screenshot was taken");
  if (outcome == Outcome::Interrupted)
    throw ToolError("interrupted");
}

Clock::time_point after(double seconds)
{
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The editor draws its first frame before it maps its window and shows it on exposure; the
// settling time lets exposures, redraw ticks and animations run their course before the capture.
void takeScreenshot(HostSession& session, const Options& options, PngOutput& png)
{
  harness::X11ParentWindow& window = session.parentWindow();
  const Outcome shown =
      session.serve(Clock::now() + kShowLimit,
                    [&] { return isViewable(window.Connection(), editorWindow(window)); });
  checkBeforeScreenshot(shown);
  if (shown == Outcome::TimeUp)
    throw ToolError("the editor's window did not show");
  checkBeforeScreenshot(
      session.serve(after(options.seconds.value_or(kScreenshotSettleSeconds)), {}));
  const Surface image = captureWindow(window.Connection(), editorWindow(window));
  png.commit(image.get());
  std::printf("screenshot: %s (%d x %d pixels)\n", options.screenshot->c_str(),
              cairo_image_surface_get_width(image.get()),
              cairo_image_surface_get_height(image.get()));
}

// Tovrel's editor draws these from its bundle's resources (and the variants for twice the
// density where they are there); without them, or with one that does not decode, it shows a
// black or incomplete panel without a word.
constexpr const char* kTovrelImages[] = {"BG.png",   "KNOB.png", "NEEDLE.png",
                                         "OVER.png", "SW.png",   "VU.png"};
constexpr const char* kTovrelFont = "Roboto-Regular.ttf";

bool isTovrel(const harness::ClassInfo& info)
{
  return info.cid.getLong1() == 0xF2AEE70D && info.cid.getLong2() == 0x00DE4F4E &&
         info.cid.getLong3() == 0x516D7265 && info.cid.getLong4() == 0x54767231;
}

std::optional<std::vector<unsigned char>> fileBytes(const std::string& path)
{
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

// Why the image does not decode as the editor decodes it, or empty.
std::string imageProblem(const std::vector<unsigned char>& bytes)
{
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
  if (!pixels)
    return stbi_failure_reason() ? stbi_failure_reason() : "unknown";
  stbi_image_free(pixels);
  return "";
}

uint32_t bigEndian32(const unsigned char* p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Why the font does not load, or empty. Its tables are checked to lie within the file first:
// stb_truetype reads them without looking.
std::string fontProblem(const std::vector<unsigned char>& bytes)
{
  if (bytes.size() < 12)
    return "it is cut short";
  const size_t tables = size_t(bytes[4]) << 8 | bytes[5];
  if (12 + 16 * tables > bytes.size())
    return "it is cut short";
  for (size_t i = 0; i < tables; ++i)
  {
    const unsigned char* record = bytes.data() + 12 + 16 * i;
    if (uint64_t(bigEndian32(record + 8)) + bigEndian32(record + 12) > bytes.size())
      return "it is cut short";
  }
  stbtt_fontinfo font{};
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font, bytes.data(), offset))
    return "it is no TrueType font";
  return "";
}

// A warning for each image or font that Tovrel's editor will not find in its bundle, or cannot
// decode (main thread).
void warnOfMissingResources(PluginHost& host)
{
  if (!isTovrel(host.effectClass()))
    return;
  // NAME.vst3/Contents/x86_64-linux/NAME.so -> NAME.vst3/Contents/Resources
  std::string folder = host.module().libraryPath();
  for (int up = 0; up < 2; ++up)
    folder = folder.substr(0, folder.find_last_of('/'));
  folder += "/Resources/";
  std::vector<std::pair<std::string, bool>> files; // name, needed
  for (const char* image : kTovrelImages)
  {
    const std::string name = image;
    files.emplace_back(name, true);
    files.emplace_back(name.substr(0, name.size() - 4) + "@2x.png", false);
  }
  files.emplace_back(kTovrelFont, true);
  for (const auto& [name, needed] : files)
  {
    const std::string path = folder + name;
    const auto bytes = fileBytes(path);
    if (!bytes)
    {
      if (needed)
        warn("editor", "the plug-in's bundle lacks " + path + " (" + std::strerror(errno) +
                           "); its editor will draw without it");
      continue;
    }
    const std::string problem = name == kTovrelFont ? fontProblem(*bytes) : imageProblem(*bytes);
    if (!problem.empty())
      warn("editor", path + " does not decode (" + problem + "); the editor will draw without it");
  }
}

int run(const std::vector<std::string>& words)
{
  const Options options = parseOptions(words);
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
