// The harness's host frame: the run loop through queryInterface, and resize requests.

#include "Harness/PlugFrame.h"
#include "Harness/RunLoop.h"
#include "IPtr.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;

namespace
{

// A view that only records the sizes the host gives it.
class SizeRecordingView : public FObject, public IPlugView
{
public:
  tresult isPlatformTypeSupported(FIDString) override { return kResultOk; }
  tresult attached(void*, FIDString) override { return kResultOk; }
  tresult removed() override { return kResultOk; }
  tresult onWheel(float) override { return kResultOk; }
  tresult onKeyDown(char16, int16, int16) override { return kResultOk; }
  tresult onKeyUp(char16, int16, int16) override { return kResultOk; }
  tresult getSize(ViewRect*) override { return kResultOk; }
  tresult onSize(ViewRect* newSize) override
  {
    // Only the extent is kept, so a rectangle's origin drops out before the sizes are compared.
    sizes.push_back({newSize->getWidth(), newSize->getHeight()});
    return kResultOk;
  }
  tresult onFocus(TBool) override { return kResultOk; }
  tresult setFrame(IPlugFrame*) override { return kResultOk; }
  // The granted case below still expects one onSize call, so the frame must grant a resize without
  // regard to this answer.
  tresult canResize() override { return kResultFalse; }
  tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }
  tresult queryInterface(const TUID iid, void** obj) override
  {
    // IPlugView is answered here because FObject does not know it; other ids, and a null iid, fall
    // through to the base class.
    if (iid && answerInterface<IPlugView>(this, iid, obj))
      return kResultOk;
    return FObject::queryInterface(iid, obj);
  }
  // Both bases declare addRef and release; forwarding them to FObject gives the object one count,
  // whichever base pointer a caller holds.
  REFCOUNT_METHODS(FObject)

  std::vector<harness::ResizeRequest> sizes;
};

TEST(PlugFrame, AnswersItsRunLoopAsTheHostsDo)
{
  auto loop = IPtr<harness::RunLoop>::adopt(new harness::RunLoop());
  auto frame = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(loop.get()));
  auto answered = queryAs<Linux::IRunLoop>(static_cast<IPlugFrame*>(frame.get()));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered.get(), static_cast<Linux::IRunLoop*>(loop.get()));
  EXPECT_EQ(loop->getRefCount(), 3u) << "the test's, the frame's and the answer's";
  EXPECT_TRUE(queryAs<IPlugFrame>(static_cast<IPlugFrame*>(frame.get())));

  auto bare = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(nullptr));
  // Starts non-null so that the check for nullptr below proves the frame cleared the pointer when
  // it refused.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(static_cast<IPlugFrame*>(bare.get())->queryInterface(Linux::IRunLoop::iid, &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST(PlugFrame, GrantsOrRefusesResizeRequestsAndRecordsThem)
{
  struct Case
  {
    // The answer the frame is set to give, followed by the result expected from resizeView and the
    // number of calls expected at both the view and the hook.
    bool grants;
    tresult result;
    size_t onSizes;
  };
  for (const Case& c : {Case{true, kResultOk, 1}, Case{false, kResultFalse, 0}})
  {
    SCOPED_TRACE(c.grants);
    // Frame and view are new for each case, so the recorded lists start empty and the counts hold
    // for one request.
    auto frame = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(nullptr));
    auto view = IPtr<SizeRecordingView>::adopt(new SizeRecordingView());
    std::vector<harness::ResizeRequest> hooked;
    frame->setOnResize([&](int w, int h) { hooked.push_back({w, h}); });
    frame->setGrantsResize(c.grants);
    // The origin is off zero on purpose: 842 - 10 = 832 wide and 1576 - 20 = 1556 high, so taking
    // right and bottom for the size would fail.
    ViewRect rect{10, 20, 842, 1576};
    EXPECT_EQ(frame->resizeView(view.get(), &rect), c.result);
    // Expected in both cases: a refused request is recorded too, though it reaches neither the
    // view nor the hook.
    EXPECT_EQ(frame->resizeRequests(), (std::vector<harness::ResizeRequest>{{832, 1556}}));
    EXPECT_EQ(view->sizes.size(), c.onSizes);
    EXPECT_EQ(hooked.size(), c.onSizes);
    // With a refusal both lists are empty, so reading element 0 would be out of bounds.
    if (c.onSizes)
    {
      EXPECT_EQ(view->sizes[0], (harness::ResizeRequest{832, 1556}));
      EXPECT_EQ(hooked[0], (harness::ResizeRequest{832, 1556}));
    }
  }
}

TEST(PlugFrame, RefusesRequestsWithoutViewOrSize)
{
  auto frame = IPtr<harness::PlugFrame>::adopt(new harness::PlugFrame(nullptr));
  auto view = IPtr<SizeRecordingView>::adopt(new SizeRecordingView());
  ViewRect rect{0, 0, 100, 100};
  // Each call has just one argument missing, so each check is tested by itself; neither call may
  // leave a record or reach the view.
  EXPECT_EQ(frame->resizeView(nullptr, &rect), kInvalidArgument);
  EXPECT_EQ(frame->resizeView(view.get(), nullptr), kInvalidArgument);
  EXPECT_TRUE(frame->resizeRequests().empty());
  EXPECT_TRUE(view->sizes.empty());
}

} // namespace
