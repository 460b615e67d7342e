#pragma once

#include "FObject.h"
#include "IPlugView.h"
#include "IPtr.h"
#include "IRunLoop.h"

namespace iplug
{

class IPlugVST3;

// The editor's VST3 view: reports and constrains the editor's size, opens the editor in the
// host's X11 window when attached and closes it when removed, and passes the editor's resize
// requests to the host's frame. Holds a reference to its plug-in. Main thread throughout.
class IPlugVST3View : public Steinberg::FObject,
                      public Steinberg::IPlugView,
                      public Steinberg::IPlugViewContentScaleSupport
{
public:
  // Main thread.
  explicit IPlugVST3View(IPlugVST3& owner);
  ~IPlugVST3View() override;

  // IPlugView (main thread)
  Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult removed() override;
  Steinberg::tresult onWheel(float distance) override;
  Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                               Steinberg::int16 modifiers) override;
  Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                             Steinberg::int16 modifiers) override;
  Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult onFocus(Steinberg::TBool state) override;
  Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult canResize() override;
  Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport (main thread): the screen's scale, limited to the editor's
  // range; kResultFalse, changing nothing, for NaN, infinities and values of 0 or below. While
  // this view holds the editor, a change resizes the editor and asks the host's frame to resize
  // the view to match.
  Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;

  // Main thread. Asks the host's frame to resize the view; false without a frame or when the
  // host refuses.
  bool ResizeView(int width, int height);

  // Main thread.
  bool IsAttached() const { return mAttached; }
  Steinberg::IPlugFrame* GetFrame() const { return mFrame.get(); }
  float GetContentScaleFactor() const { return mScaleFactor; }

  // Any thread.
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  IPlugVST3& mOwner;
  Steinberg::IPtr<Steinberg::IPlugFrame> mFrame;
  bool mAttached = false;
  float mScaleFactor = 0.f; // 0 until the host tells
};

} // namespace iplug
