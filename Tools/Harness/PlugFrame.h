#pragma once

// The host's frame around a plug-in view: answers IRunLoop through queryInterface (as Linux
// hosts do) and records the view's resize requests. Like a host, it grants a request by
// answering the view with onSize, and can be told to refuse instead.

#include "FObject.h"
#include "Harness/RunLoop.h"
#include "IPlugView.h"
#include "IPtr.h"

#include <functional>
#include <vector>

namespace harness
{

struct ResizeRequest
{
  Steinberg::int32 width = 0;
  Steinberg::int32 height = 0;

  bool operator==(const ResizeRequest&) const = default;
};

class PlugFrame : public Steinberg::FObject, public Steinberg::IPlugFrame
{
public:
  // main thread. runLoop may be null: a frame of a host that offers no run loop.
  explicit PlugFrame(RunLoop* runLoop);

  // IPlugFrame (main thread). Records the request; when granting it, runs the resize hook (a
  // host resizes its window there) and calls view->onSize with the new size, then answers
  // kResultOk. When refusing, answers kResultFalse and does nothing else. kInvalidArgument for a
  // null view or size.
  Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

  // main thread
  void setGrantsResize(bool grants) { grantsResize = grants; }
  void setOnResize(std::function<void(int width, int height)> hook) { onResize = std::move(hook); }
  const std::vector<ResizeRequest>& resizeRequests() const { return requests; }
  RunLoop* runLoop() const { return loop.get(); }

  // any thread: IPlugFrame, and IRunLoop when the frame has one.
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(Steinberg::FObject)

private:
  Steinberg::IPtr<RunLoop> loop;
  bool grantsResize = true;
  std::function<void(int, int)> onResize;
  std::vector<ResizeRequest> requests;
};

} // namespace harness
