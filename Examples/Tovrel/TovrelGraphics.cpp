// The module's graphics context: the editor as an X11 window inside the host's, with the images
// and the font from the bundle's Contents/Resources.

#include "IGraphicsLinux.h"
#include "IPlugVST3.h"
#include "ModuleEntry.h"
#include "TovrelConfig.h"
#include "TovrelEditor.h"

namespace iplug
{
namespace igraphics
{

IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
{
  auto* pGraphics = new IGraphicsLinux(dlg, w, h, fps, scale);
  pGraphics->SetBundleID(tovrel::kBundleID);
  pGraphics->SetSharedResourcesSubPath("Tovrel");
  pGraphics->SetResourcesPath(Steinberg::getModuleResourcesPath().c_str());
  // The window lives on the host's run loop, which the plug-in has from the host by now (the
  // host gives the view its frame before attaching it).
  if (auto* pPlug = dynamic_cast<IPlugVST3*>(&dlg))
    pGraphics->SetRunLoop(pPlug->GetRunLoop());
  return pGraphics;
}

} // namespace igraphics
} // namespace iplug
