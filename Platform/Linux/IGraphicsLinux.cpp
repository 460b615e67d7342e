#include "IGraphicsLinux.h"

#include <cairo-xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "IPlugUtilities.h"
#include "XcbCursors.h"

using namespace Steinberg;

namespace iplug
{
namespace igraphics
{

namespace
{

// XEmbed: the protocol version we speak and the flag that says the client wants to be mapped.
constexpr uint32_t kXEmbedVersion = 0;
constexpr uint32_t kXEmbedMapped = 1 << 0;

// The ICCCM WM_HINTS record: nine 32-bit fields, of which only the input hint is set.
constexpr uint32_t kWMHintsInputHint = 1 << 0;
constexpr uint32_t kWMHintsFields = 9;

constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY;

constexpr uint16_t kDragButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3;

xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id)
{
  for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
  {
    for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
         xcb_visualtype_next(&visual))
    {
      if (visual.data->visual_id == id)
        return visual.data;
    }
  }
  return nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The root window of the screen that holds window, or XCB_NONE when it is no window.
xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window)
{
  xcb_generic_error_t* error = nullptr;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), &error);
  const xcb_window_t root = tree ? tree->root : XCB_NONE;
  std::free(tree);
  std::free(error);
  return root;
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root)
{
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
  {
    if (it.data->root == root)
      return it.data;
  }
  return nullptr;
}

IMouseMod ModifiersOf(uint16_t state)
{
  return IMouseMod(false, false, state & XCB_MOD_MASK_SHIFT, state & XCB_MOD_MASK_CONTROL,
                   state & XCB_MOD_MASK_1);
}

} // namespace

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphicsCairo(dlg, w, h, fps, scale)
{
}

IGraphicsLinux::~IGraphicsLinux()
{
  CloseWindow();
}

uint64_t IGraphicsLinux::TimerIntervalMs() const
{
  return static_cast<uint64_t>(std::max(1, 1000 / std::max(1, FPS())));
}

int IGraphicsLinux::TargetPixelWidth() const
{
  return std::max(1, RoundToInt(static_cast<float>(Width()) * GetTotalScale()));
}

int IGraphicsLinux::TargetPixelHeight() const
{
  return std::max(1, RoundToInt(static_cast<float>(Height()) * GetTotalScale()));
}

void IGraphicsLinux::SetRunLoop(Linux::IRunLoop* pRunLoop)
{
  if (pRunLoop == mRunLoop.get())
    return;
  UnregisterFromRunLoop();
  mRunLoop = IPtr<Linux::IRunLoop>(pRunLoop);
  if (mWindow && mRunLoop)
    RegisterWithRunLoop();
}

bool IGraphicsLinux::RegisterWithRunLoop()
{
  mEventHandler = IPtr<LinuxRunLoopHandler>::adopt(new LinuxRunLoopHandler(*this));
  mTimerHandler = IPtr<LinuxRunLoopHandler>::adopt(new LinuxRunLoopHandler(*this));
  const bool fdTaken = mRunLoop->registerEventHandler(
                           mEventHandler.get(), xcb_get_file_descriptor(mConnection)) == kResultOk;
  if (!fdTaken)
    mEventHandler.reset();
  const bool timerTaken =
      mRunLoop->registerTimer(mTimerHandler.get(), TimerIntervalMs()) == kResultOk;
  if (!timerTaken)
    mTimerHandler.reset();
  if (fdTaken && timerTaken)
    return true;
  UnregisterFromRunLoop();
  return false;
}

void IGraphicsLinux::UnregisterFromRunLoop()
{
  // Only what the loop took is given back; the host may keep its references, so the handlers
  // are cut off from this context first.
  if (mEventHandler)
  {
    mEventHandler->Detach();
    mRunLoop->unregisterEventHandler(mEventHandler.get());
    mEventHandler.reset();
  }
  if (mTimerHandler)
  {
    mTimerHandler->Detach();
    mRunLoop->unregisterTimer(mTimerHandler.get());
    mTimerHandler.reset();
  }
}

void* IGraphicsLinux::OpenWindow(void* pParent)
{
  if (mWindow)
    return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow));
  const auto parent = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(pParent));
  if (!mRunLoop || parent == XCB_NONE)
    return nullptr;

  int screenNumber = 0;
  mConnection = xcb_connect(nullptr, &screenNumber);
  const xcb_screen_t* screen = nullptr;
  if (!xcb_connection_has_error(mConnection))
    screen = ScreenOfRoot(mConnection, RootOf(mConnection, parent));
  xcb_visualtype_t* visual = screen ? FindVisual(screen, screen->root_visual) : nullptr;
  if (!visual)
  {
    CloseWindow();
    return nullptr;
  }

  mParent = parent;
  mPixelWidth = TargetPixelWidth();
  mPixelHeight = TargetPixelHeight();
  mWindow = xcb_generate_id(mConnection);
  // No background: the window keeps what it shows until the back buffer is copied over it, so
  // nothing flickers on exposure or resize. Root visual and colormap, whatever the host's
  // window uses, as the back buffer is converted to them.
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                        XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST, kEventMask,
                             screen->default_colormap};
  xcb_create_window(mConnection, screen->root_depth, mWindow, parent, 0, 0,
                    static_cast<uint16_t>(mPixelWidth), static_cast<uint16_t>(mPixelHeight), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);

  const xcb_atom_t xembedInfo = InternAtom(mConnection, "_XEMBED_INFO");
  const uint32_t xembed[] = {kXEmbedVersion, kXEmbedMapped};
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, xembedInfo, xembedInfo, 32, 2,
                      xembed);
  // The keyboard stays with the host: no input hint, no WM_TAKE_FOCUS, no focus requests.
  uint32_t hints[kWMHintsFields] = {kWMHintsInputHint, 0};
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, kWMHintsFields, hints);

  mWindowSurface =
      cairo_xcb_surface_create(mConnection, mWindow, visual, mPixelWidth, mPixelHeight);
  mCursors = std::make_unique<XcbCursors>(mConnection, screen->root);
  mAppliedCursor = XCB_CURSOR_NONE;
  mNXErrors = 0;
  mOpen = std::make_shared<bool>(true);

  if (!RegisterWithRunLoop())
  {
    CloseWindow();
    return nullptr;
  }

  OnViewInitialized(GetScreenScale());
  // The first frame is ready before the window shows, so the first exposure has it to copy.
  Redraw(false);
  ApplyCursor();
  xcb_map_window(mConnection, mWindow);
  xcb_flush(mConnection);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow));
}

void IGraphicsLinux::CloseWindow()
{
  if (!mConnection)
    return;
  if (mOpen)
  {
    *mOpen = false;
    mOpen.reset();
  }
  UnregisterFromRunLoop();
  if (mWindowSurface)
  {
    // cairo keeps a device per connection; it must go before the connection does.
    cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(mWindowSurface));
    cairo_surface_finish(mWindowSurface);
    cairo_surface_destroy(mWindowSurface);
    mWindowSurface = nullptr;
    if (device)
    {
      cairo_device_finish(device);
      cairo_device_destroy(device);
    }
  }
  mCursors.reset();
  if (mWindow && !mWindowDestroyed)
    xcb_destroy_window(mConnection, mWindow);
  xcb_flush(mConnection);
  xcb_disconnect(mConnection);
  mConnection = nullptr;
  mWindow = 0;
  mParent = 0;
  mWindowDestroyed = false;
  mPixelWidth = 0;
  mPixelHeight = 0;
  mExposed.clear();
  mDoubleClick.Reset();
  mPendingWarps.clear();
  mCursorHidden = false;
  mCursorLocked = false;
  mAppliedCursor = XCB_CURSOR_NONE;
}

void IGraphicsLinux::OnFDIsSet(int)
{
  DispatchEvents();
}

void IGraphicsLinux::OnTimer()
{
  // Events first: xcb may have read some into its queue during a reply, which no readable
  // descriptor would announce.
  if (DispatchEvents())
    Redraw(true);
}

bool IGraphicsLinux::DispatchEvents()
{
  if (!mConnection || !mOpen)
    return false;
  const std::shared_ptr<bool> open = mOpen;
  while (*open)
  {
    xcb_generic_event_t* pEvent = xcb_poll_for_event(mConnection);
    if (!pEvent)
      break;
    HandleEvent(pEvent);
    std::free(pEvent);
  }
  if (!*open)
    return false;
  if (xcb_connection_has_error(mConnection))
  {
    // The server is gone: a hung-up descriptor would call us without end, so leave the loop.
    UnregisterFromRunLoop();
    return false;
  }
  if (!mExposed.empty())
  {
    Present(mExposed);
    mExposed.clear();
  }
  return true;
}

void IGraphicsLinux::HandleEvent(const xcb_generic_event_t* pEvent)
{
  switch (pEvent->response_type & 0x7F)
  {
  case 0:
    mNXErrors++;
    break;
  case XCB_EXPOSE:
  {
    const auto* e = reinterpret_cast<const xcb_expose_event_t*>(pEvent);
    if (e->window == mWindow)
      mExposed.push_back({e->x, e->y, e->width, e->height});
    break;
  }
  case XCB_BUTTON_PRESS:
  case XCB_BUTTON_RELEASE:
  {
    const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(pEvent);
    if (e->event != mWindow)
      break;
    TrackPointer(pEvent->full_sequence, e->event_x, e->event_y);
    OnButton((pEvent->response_type & 0x7F) == XCB_BUTTON_PRESS, e->detail, e->time, e->event_x,
             e->event_y, e->state);
    break;
  }
  case XCB_MOTION_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(pEvent);
    if (e->event != mWindow)
      break;
    const auto [dxPx, dyPx] = TrackPointer(pEvent->full_sequence, e->event_x, e->event_y);
    OnMotion(e->event_x, e->event_y, dxPx, dyPx, e->state);
    break;
  }
  case XCB_ENTER_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(pEvent);
    if (e->event != mWindow)
      break;
    const auto [dxPx, dyPx] = TrackPointer(pEvent->full_sequence, e->event_x, e->event_y);
    if (!(e->state & kDragButtons))
      OnMotion(e->event_x, e->event_y, dxPx, dyPx, e->state);
    break;
  }
  case XCB_LEAVE_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(pEvent);
    if (e->event != mWindow)
      break;
    TrackPointer(pEvent->full_sequence, e->event_x, e->event_y);
    // During a drag the pointer stays ours (X grabs it for the pressed window) until release.
    if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR && !(e->state & kDragButtons))
      OnMouseOut();
    break;
  }
  case XCB_DESTROY_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(pEvent);
    if (e->window == mWindow)
      mWindowDestroyed = true;
    break;
  }
  default:
    break;
  }
}

void IGraphicsLinux::OnButton(bool press, uint8_t button, uint32_t time, int px, int py,
                              uint16_t state)
{
  const float s = GetTotalScale();
  IMouseMod mod = ModifiersOf(state);
  float x = static_cast<float>(px) / s;
  float y = static_cast<float>(py) / s;
  // A locked pointer sits still; the editor saw it move by the drags' sum.
  if (mCursorLocked)
  {
    x = mLastX;
    y = mLastY;
  }

  switch (button)
  {
  case XCB_BUTTON_INDEX_1:
  case XCB_BUTTON_INDEX_3:
    mod.L = button == XCB_BUTTON_INDEX_1;
    mod.R = button == XCB_BUTTON_INDEX_3;
    if (!press)
    {
      OnMouseUp(x, y, mod);
      return;
    }
    mLastX = x;
    mLastY = y;
    if (mod.L && mDoubleClick.OnPress(time, px, py))
    {
      OnMouseDblClick(x, y, mod);
      return;
    }
    if (mod.R)
      mDoubleClick.Reset();
    OnMouseDown(x, y, mod);
    return;
  case XCB_BUTTON_INDEX_4:
  case XCB_BUTTON_INDEX_5:
    // One step per notch, up positive; the release that X sends for each notch means nothing.
    if (press)
      OnMouseWheel(x, y, mod, button == XCB_BUTTON_INDEX_4 ? 1.f : -1.f);
    return;
  default:
    // The middle button and the horizontal wheel (6 and 7) move nothing in the editor.
    return;
  }
}

std::pair<int, int> IGraphicsLinux::TrackPointer(uint32_t sequence, int px, int py)
{
  // Sequence numbers wrap around; their difference tells which came first.
  while (!mPendingWarps.empty() &&
         static_cast<int32_t>(sequence - mPendingWarps.front().sequence) >= 0)
  {
    mPointerPx = mPendingWarps.front().px;
    mPointerPy = mPendingWarps.front().py;
    mPendingWarps.pop_front();
  }
  const std::pair<int, int> moved(px - mPointerPx, py - mPointerPy);
  mPointerPx = px;
  mPointerPy = py;
  return moved;
}

void IGraphicsLinux::OnMotion(int px, int py, int dxPx, int dyPx, uint16_t state)
{
  const float s = GetTotalScale();
  IMouseMod mod = ModifiersOf(state);
  mod.L = state & XCB_BUTTON_MASK_1;
  mod.R = state & XCB_BUTTON_MASK_3;

  if (!(state & kDragButtons))
  {
    mLastX = static_cast<float>(px) / s;
    mLastY = static_cast<float>(py) / s;
    OnMouseOver(mLastX, mLastY, mod);
    return;
  }

  if (mCursorLocked)
  {
    // Each movement is a drag step once, however many arrive before the warp back to the lock
    // point is handled; the warp's own movement counts for nothing (see TrackPointer).
    if (dxPx == 0 && dyPx == 0)
      return;
    const float dX = static_cast<float>(dxPx) / s;
    const float dY = static_cast<float>(dyPx) / s;
    mLastX += dX;
    mLastY += dY;
    // One warp to the lock point on its way is enough: the movements sent before the server
    // handles it count from where they left the pointer.
    const bool warpPending = !mPendingWarps.empty() && mPendingWarps.back().px == mLockPx &&
                             mPendingWarps.back().py == mLockPy;
    if (!warpPending)
      WarpPointer(mLockPx, mLockPy);
    OnMouseDrag(mLastX, mLastY, dX, dY, mod);
    return;
  }

  const float x = static_cast<float>(px) / s;
  const float y = static_cast<float>(py) / s;
  const float dX = x - mLastX;
  const float dY = y - mLastY;
  if (dX == 0.f && dY == 0.f)
    return;
  mLastX = x;
  mLastY = y;
  OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphicsLinux::Redraw(bool present)
{
  IRECTList rects;
  if (!IsDirty(rects))
    return;
  Draw(rects);
  if (!present)
    return;
  const float s = GetTotalScale();
  std::vector<PixelRect> areas;
  for (const IRECT& r : rects)
  {
    const int x0 = std::clamp(RoundToInt(std::floor(r.L * s)), 0, mPixelWidth);
    const int y0 = std::clamp(RoundToInt(std::floor(r.T * s)), 0, mPixelHeight);
    const int x1 = std::clamp(RoundToInt(std::ceil(r.R * s)), 0, mPixelWidth);
    const int y1 = std::clamp(RoundToInt(std::ceil(r.B * s)), 0, mPixelHeight);
    if (x1 > x0 && y1 > y0)
      areas.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  Present(areas);
}

void IGraphicsLinux::Present(const std::vector<PixelRect>& areas)
{
  if (!mWindowSurface || mWindowDestroyed || areas.empty())
    return;
  cairo_t* cr = cairo_create(mWindowSurface);
  for (const PixelRect& r : areas)
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, GetSurface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
  xcb_flush(mConnection);
}

void IGraphicsLinux::DrawResize()
{
  IGraphicsCairo::DrawResize();
  // A new screen scale changes the window's pixel size as well.
  ApplyPixelSize(TargetPixelWidth(), TargetPixelHeight());
}

void IGraphicsLinux::PlatformResize(bool)
{
  // The window takes its new size whether or not the host resized its own: the host's window
  // clips it if smaller.
  ApplyPixelSize(TargetPixelWidth(), TargetPixelHeight());
}

void IGraphicsLinux::ApplyPixelSize(int pw, int ph)
{
  if (!mWindow || (pw == mPixelWidth && ph == mPixelHeight))
    return;
  mPixelWidth = pw;
  mPixelHeight = ph;
  if (!mWindowDestroyed)
  {
    const uint32_t size[] = {static_cast<uint32_t>(pw), static_cast<uint32_t>(ph)};
    xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
  }
  cairo_xcb_surface_set_size(mWindowSurface, pw, ph);
  xcb_flush(mConnection);
}

void IGraphicsLinux::ApplyCursor()
{
  if (!mWindow || mWindowDestroyed)
    return;
  const xcb_cursor_t cursor =
      mCursorHidden ? mCursors->Invisible() : mCursors->ForShape(GetMouseCursor());
  if (cursor == mAppliedCursor)
    return;
  mAppliedCursor = cursor;
  xcb_change_window_attributes(mConnection, mWindow, XCB_CW_CURSOR, &cursor);
  xcb_flush(mConnection);
}

ECursor IGraphicsLinux::SetMouseCursor(ECursor cursorType)
{
  const ECursor previous = IGraphicsCairo::SetMouseCursor(cursorType);
  ApplyCursor();
  return previous;
}

void IGraphicsLinux::HideMouseCursor(bool hide, bool lock)
{
  if (hide)
  {
    if (lock && !mCursorLocked)
    {
      // Held where the pointer is once the warps on their way are handled.
      mCursorLocked = true;
      mLockPx = mPendingWarps.empty() ? mPointerPx : mPendingWarps.back().px;
      mLockPy = mPendingWarps.empty() ? mPointerPy : mPendingWarps.back().py;
    }
    mCursorHidden = true;
  }
  else
  {
    if (mCursorLocked)
    {
      // The pointer reappears where it was hidden, and later drags count from there.
      mCursorLocked = false;
      WarpPointer(mLockPx, mLockPy);
      const float s = GetTotalScale();
      mLastX = static_cast<float>(mLockPx) / s;
      mLastY = static_cast<float>(mLockPy) / s;
    }
    mCursorHidden = false;
  }
  ApplyCursor();
}

void IGraphicsLinux::MoveMouseCursor(float x, float y)
{
  const float s = GetTotalScale();
  const int px = RoundToInt(x * s);
  const int py = RoundToInt(y * s);
  if (mCursorLocked)
  {
    mLockPx = px;
    mLockPy = py;
  }
  mLastX = x;
  mLastY = y;
  WarpPointer(px, py);
}

void IGraphicsLinux::WarpPointer(int px, int py)
{
  if (!mWindow || mWindowDestroyed)
    return;
  // Events carry the sequence of the last request the server had handled when it sent them:
  // from this one's on, they report positions after the warp (the warp's own movement first).
  const xcb_void_cookie_t warp =
      xcb_warp_pointer(mConnection, XCB_NONE, mWindow, 0, 0, 0, 0, static_cast<int16_t>(px),
                       static_cast<int16_t>(py));
  mPendingWarps.push_back({warp.sequence, px, py});
  xcb_flush(mConnection);
}

IGraphics* MakeLinuxGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
{
  return new IGraphicsLinux(dlg, w, h, fps, scale);
}

} // namespace igraphics
} // namespace iplug
