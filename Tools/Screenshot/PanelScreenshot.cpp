#include "PanelScreenshot.h"

#include <cmath>
#include <strings.h>

#include "IGraphicsHeadless.h"
#include "Tovrel.h"

namespace
{

// The parameter named name (any case); the meter, which has no name, answers to "Meter".
int FindParam(Tovrel& plug, const std::string& name)
{
  if (strcasecmp(name.c_str(), "Meter") == 0)
    return ParamIndex::Meter;
  for (int i = 0; i < plug.NParams(); i++)
  {
    const char* paramName = plug.GetParam(i)->GetName();
    if (paramName && *paramName && strcasecmp(paramName, name.c_str()) == 0)
      return i;
  }
  return -1;
}

// Owns the instance for the host's side: one reference, released at the end.
struct Instance
{
  Tovrel* plug = new Tovrel(iplug::InstanceInfo());
  ~Instance()
  {
    plug->CloseWindow();
    plug->release();
  }
};

} // namespace

bool PanelScreenshot::Render(const ScreenshotOptions& options, std::string& error)
{
  using namespace iplug::igraphics;
  Instance instance;
  Tovrel& plug = *instance.plug;

  double meter = 0.0;
  for (const auto& [name, text] : options.settings)
  {
    const int idx = FindParam(plug, name);
    if (idx < 0)
    {
      error = "no parameter named \"" + name + "\"";
      return false;
    }
    iplug::IParam* pParam = plug.GetParam(idx);
    double value = 0.0;
    if (!pParam->StringToValue(text.c_str(), value))
    {
      error = "\"" + text + "\" is no value for " + name;
      return false;
    }
    if (idx == ParamIndex::Meter)
      meter = value; // the needle shows what the audio path hands over, not a stored parameter
    else
      pParam->Set(value);
  }

  if (!plug.OpenWindow(nullptr))
  {
    error = "the editor did not open";
    return false;
  }
  auto* pGraphics = dynamic_cast<IGraphicsHeadless*>(plug.GetUI());
  if (!pGraphics)
  {
    error = "the editor is not headless";
    return false;
  }
  const float density = std::ceil(options.scale);
  pGraphics->SetPlatformScreenScale(density);
  pGraphics->Resize(pGraphics->Width(), pGraphics->Height(), options.scale / density, false);
  plug.SendParameterValueFromDelegate(ParamIndex::Meter, meter, false);

  pGraphics->SetAllControlsDirty();
  pGraphics->Tick();
  if (!pGraphics->SavePNG(options.output.c_str()))
  {
    error = "cannot write " + options.output;
    return false;
  }
  return true;
}
