// The test module's exports: one factory, shared while referenced, with the one class.

#include "CPluginFactory.h"
#include "ModuleEntry.h"
#include "TestGain.h"

using namespace Steinberg;

bool InitModule()
{
  return true;
}

bool DeinitModule()
{
  return true;
}

// Both paths hand the caller one reference: an added one for an existing factory, the initial one
// for a new factory.
IPluginFactory* GetPluginFactory()
{
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  static const PFactoryInfo factoryInfo("Tovrel Tests", "", "", PFactoryInfo::kUnicode);
  static const PClassInfo2 classInfo(TestGain::cid.toTUID(), PClassInfo::kManyInstances,
                                     Vst::kVstAudioEffectClass, "Test Gain",
                                     Vst::kSimpleModeSupported, "Fx", "", "1.0.0", "VST 3.7.6");
  auto* factory = new CPluginFactory(factoryInfo);
  factory->registerClass(&classInfo, TestGain::create, nullptr);
  // The global holds no reference. The factory's destructor clears it, so a call after the last
  // release builds a new factory.
  gPluginFactory = factory;
  return factory;
}
