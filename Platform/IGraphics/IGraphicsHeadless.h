#pragma once

#include "IGraphicsCairo.h"

namespace iplug
{
namespace igraphics
{

// A graphics context without a window: draws into its back buffer only, for tests and for
// tools that render the editor to an image. Opening lays out and opens the UI as a window would;
// the redraw timer is whoever calls Tick(). The platform hooks only record what they were asked.
// Main thread.
class IGraphicsHeadless : public IGraphicsCairo
{
public:
  IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);

  // Sets the screen scale to the pretend display's, lays out and opens the UI. Returns this
  // context as the window handle.
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  void PlatformResize(bool parentHasResized) override;

  // Main thread. The density of the pretend display: taken at opening, and at once when the
  // window is open (as when a window moves to another screen).
  void SetPlatformScreenScale(float scale);

  // Main thread. One redraw-timer tick: collects the dirty areas and redraws them. Returns
  // whether anything was drawn; pDrawnAreas, when given, receives the areas.
  bool Tick(IRECTList* pDrawnAreas = nullptr);

  // Main thread. What the platform hooks were asked.
  bool IsWindowOpen() const { return mWindowOpen; }
  void* GetParentWindow() const { return mParent; }
  bool IsCursorHidden() const { return mCursorHidden; }
  bool IsCursorLocked() const { return mCursorLocked; }
  float GetCursorX() const { return mCursorX; }
  float GetCursorY() const { return mCursorY; }
  int NPlatformResizes() const { return mNPlatformResizes; }
  bool GetLastParentHasResized() const { return mLastParentHasResized; }

private:
  float mPlatformScreenScale = 1.f;
  bool mWindowOpen = false;
  void* mParent = nullptr;
  bool mCursorHidden = false;
  bool mCursorLocked = false;
  float mCursorX = 0.f;
  float mCursorY = 0.f;
  int mNPlatformResizes = 0;
  bool mLastParentHasResized = false;
};

} // namespace igraphics
} // namespace iplug
