/*
 * Answers the plug-in's questions about its host: the name, the supported interfaces and the
 * objects reachable through queryInterface. The supported interfaces are a list of FUIDs, filled
 * by the constructor, changed by setSupported and searched by isPlugInterfaceSupported. The list
 * only shapes that answer and has no effect on what queryInterface gives out.
 */
#include "Harness/HostApplication.h"

#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IMidiMapping.h"
#include "IPlugView.h"
#include "IUnitInfo.h"
#include "UString.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

HostApplication::HostApplication(std::u16string hostName) : name(std::move(hostName))
{
  for (const TUID* iid : {&IComponent::iid, &IAudioProcessor::iid, &IEditController::iid,
                          &IEditController2::iid, &IUnitInfo::iid, &IMidiMapping::iid,
                          &IProcessContextRequirements::iid, &IPlugViewContentScaleSupport::iid})
    supported.push_back(FUID::fromTUID(*iid));
}

void HostApplication::setSupported(const TUID iid, bool isSupported)
{
  const FUID id = FUID::fromTUID(iid);
  // Erasing first keeps each id in the list at most once, however often it is switched on.
  std::erase(supported, id);
  if (isSupported)
    supported.push_back(id);
}

tresult HostApplication::getName(String128 answer)
{
  if (!answer)
    return kInvalidArgument;
  // 128 is the size of the String128 buffer in UTF-16 units, terminator included.
  UString(answer, 128).assign(name.c_str());
  return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj)
{
  // The pointer is cleared so that a caller that ignores the result does not use a stale one.
  if (obj)
    *obj = nullptr;
  return kResultFalse;
}

tresult HostApplication::isPlugInterfaceSupported(const TUID iid)
{
  if (!iid)
    return kInvalidArgument;
  const FUID id = FUID::fromTUID(iid);
  return std::find(supported.begin(), supported.end(), id) != supported.end() ? kResultTrue
                                                                              : kResultFalse;
}

tresult HostApplication::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IHostApplication, IPlugInterfaceSupport>(this, iid, obj))
    return kResultOk;
  // Asked after the host's own interfaces and before FObject; loop is null unless a run loop was
  // offered.
  if (answerRunLoop(loop.get(), iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace harness
