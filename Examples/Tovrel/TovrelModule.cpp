// The module's glue: its start and end hooks, the shared class factory with Tovrel's one class,
// and instance creation under the process-wide creation lock.

#include "CPluginFactory.h"
#include "FUID.h"
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "ModuleEntry.h"
#include "Tovrel.h"
#include "TovrelConfig.h"
#include "WDL_Mutex.h"
#include "WDL_MutexLock.h"

using namespace Steinberg;

namespace iplug
{

// main thread (any thread the host creates instances on). The lock is recursive, so that a
// construction which made a further instance on the same thread would not deadlock; it is a
// static local, set up on the first call from the static initialiser of recursive mutexes.
Tovrel* MakePlug(const InstanceInfo& info)
{
  static WDL_Mutex sCreationLock;
  WDL_MutexLock lock(&sCreationLock);
  return new Tovrel(info);
}

} // namespace iplug

namespace
{

// main thread: the factory's creation function. Hands out the new object as its audio
// processor, with the object's initial reference; the factory asks it for the requested
// interface and drops that reference.
FUnknown* createInstance(void* /*context: registered as null*/)
{
  Tovrel* plug = iplug::MakePlug(iplug::InstanceInfo());
  if (gPluginFactory)
    plug->SetFactoryHostContext(static_cast<CPluginFactory*>(gPluginFactory)->getHostContext());
  return static_cast<Vst::IAudioProcessor*>(plug);
}

} // namespace

// main thread: the bundle's first reference. Nothing to set up.
bool InitModule()
{
  return true;
}

// main thread: the bundle's last reference goes. Nothing to tear down.
bool DeinitModule()
{
  return true;
}

// main thread. The factory is shared while anyone holds it; the factory's destructor clears
// gPluginFactory, so the first call after its last release makes a new one and registers the
// class on it again.
IPluginFactory* GetPluginFactory()
{
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }

  static const PFactoryInfo factoryInfo(tovrel::kMakerName, tovrel::kMakerWebAddress,
                                        tovrel::kMakerEmail, PFactoryInfo::kUnicode);
  auto* factory = new CPluginFactory(factoryInfo);
  gPluginFactory = factory;

  const FUID classId(tovrel::kClassIdWord1, tovrel::kClassIdWord2, tovrel::kClassIdWord3,
                     tovrel::kClassIdWord4);
  // The vendor stays empty: the factory description carries it.
  static const PClassInfo2 classInfo(classId.toTUID(), PClassInfo::kManyInstances,
                                     Vst::kVstAudioEffectClass, tovrel::kPluginName,
                                     Vst::kSimpleModeSupported, tovrel::kSubCategories, "",
                                     tovrel::kVersionText, tovrel::kSdkVersionText);
  factory->registerClass(&classInfo, createInstance, nullptr);
  return factory;
}
