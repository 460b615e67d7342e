// The graphics context of tests and tools: no window, drawn into an image. Resources come from
// the bundle that this build made (TOVREL_HEADLESS_RESOURCES, set by the build).

#include "IGraphicsHeadless.h"
#include "TovrelConfig.h"
#include "TovrelEditor.h"

namespace iplug
{
namespace igraphics
{

IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
{
  auto* pGraphics = new IGraphicsHeadless(dlg, w, h, fps, scale);
  pGraphics->SetBundleID(tovrel::kBundleID);
  pGraphics->SetSharedResourcesSubPath("Tovrel");
  pGraphics->SetResourcesPath(TOVREL_HEADLESS_RESOURCES);
  return pGraphics;
}

} // namespace igraphics
} // namespace iplug
