#pragma once

// The editor view and the host's frame around it.

#include "FUnknown.h"

namespace Steinberg
{

// On Linux the parent given to attached() is an X11 window id passed as the pointer value.
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

struct ViewRect
{
  int32 left{};
  int32 top{};
  int32 right{};
  int32 bottom{};

  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
  // main thread (all methods)
  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(TBool state) = 0;
  // The frame is the host's; on Linux it also answers IRunLoop.
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  // May change the rectangle to the nearest size the view accepts.
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

  static constexpr TUID iid = INLINE_UID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown
{
public:
  // main thread: asks the host to resize the view's window; the host answers with onSize.
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

  static constexpr TUID iid = INLINE_UID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
  using ScaleFactor = float;

  // main thread
  virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;

  static constexpr TUID iid = INLINE_UID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

static_assert(sizeof(ViewRect) == 16);

} // namespace Steinberg
