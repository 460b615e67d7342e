/*
 * Tests an effect that is audio component, processor and edit controller in a single object. A
 * small subclass exposes the parameter container and reports destruction; the fixture gives each
 * test a new effect with one reference. The tests fill the bus lists or the container directly and
 * then ask through the interface methods a host would call. Reference counts are checked along the
 * way: a successful query must be matched by a release, and what initialize and
 * setComponentHandler take, terminate gives back.
 */
#include "SingleComponentEffect.h"
#include "Harness/ComponentHandler.h"
#include "IPtr.h"
#include "StringListParameter.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace Steinberg;
using namespace Steinberg::Vst;
using testing_objects::Probe;

namespace
{

class Effect : public SingleComponentEffect
{
public:
  // The flag is optional, as the fixture does not watch for destruction. When one is given it must
  // outlive the effect, because the destructor writes to it.
  explicit Effect(bool* destroyed = nullptr) : destroyed(destroyed) {}
  ~Effect() override
  {
    if (destroyed)
      *destroyed = true;
  }
  // Opens the inherited container to the tests, which add parameters from outside the class.
  ParameterContainer& params() { return parameters; }

private:
  bool* destroyed;
};

class EffectTest : public ::testing::Test
{
protected:
  // Takes over the reference the new object starts with, so the count is 1 when a test begins.
  IPtr<Effect> effect = IPtr<Effect>::adopt(new Effect());
};

TEST_F(EffectTest, AudioBusesAreListedInOrderAndStartInactive)
{
  ASSERT_NE(effect->addAudioInput(u"Main", SpeakerArr::kStereo), nullptr);
  ASSERT_NE(effect->addAudioInput(u"Aux", SpeakerArr::kMono, kAux, 0), nullptr);
  ASSERT_NE(effect->addAudioOutput(u"Output", SpeakerArr::kStereo), nullptr);
  // A bus without a name is refused, and the counts below show that it was not added.
  EXPECT_EQ(effect->addAudioInput(nullptr, SpeakerArr::kStereo), nullptr);

  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 2);
  EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);

  struct Case
  {
    BusDirection dir;
    int32 index;
    const char16_t* name;
    int32 channels;
    BusType type;
    uint32 flags;
  };
  // Main and Output were added without type and flags, so these rows also pin the defaults: a main
  // bus flagged as active by default. Aux passes both explicitly.
  for (const auto& c : {Case{kInput, 0, u"Main", 2, kMain, BusInfo::kDefaultActive},
                        Case{kInput, 1, u"Aux", 1, kAux, 0},
                        Case{kOutput, 0, u"Output", 2, kMain, BusInfo::kDefaultActive}})
  {
    BusInfo info;
    ASSERT_EQ(effect->getBusInfo(kAudio, c.dir, c.index, info), kResultOk);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, c.dir);
    EXPECT_EQ(std::u16string(info.name), c.name);
    EXPECT_EQ(info.channelCount, c.channels);
    EXPECT_EQ(info.busType, c.type);
    EXPECT_EQ(info.flags, c.flags);
    AudioBus* bus =
        c.dir == kInput ? effect->getAudioInput(c.index) : effect->getAudioOutput(c.index);
    ASSERT_NE(bus, nullptr);
    // The default-active flag only describes the bus to the host. The bus itself stays inactive
    // until activateBus is called.
    EXPECT_FALSE(bus->isActive());
  }
}

TEST_F(EffectTest, ActivateBusSetsOnlyThatBus)
{
  effect->addAudioInput(u"Main", SpeakerArr::kStereo);
  effect->addAudioInput(u"Aux", SpeakerArr::kStereo, kAux, 0);
  ASSERT_EQ(effect->activateBus(kAudio, kInput, 1, true), kResultOk);
  EXPECT_FALSE(effect->getAudioInput(0)->isActive());
  EXPECT_TRUE(effect->getAudioInput(1)->isActive());
  ASSERT_EQ(effect->activateBus(kAudio, kInput, 1, false), kResultOk);
  EXPECT_FALSE(effect->getAudioInput(1)->isActive());

  // With two inputs, index 2 is one past the end. The other cases are a negative index, an empty
  // output list and a media type without any bus.
  for (auto [type, dir, index] : {std::tuple{kAudio, kInput, 2}, std::tuple{kAudio, kInput, -1},
                                  std::tuple{kAudio, kOutput, 0}, std::tuple{kEvent, kInput, 0}})
    EXPECT_EQ(effect->activateBus(type, dir, index, true), kInvalidArgument);
  BusInfo info;
  EXPECT_EQ(effect->getBusInfo(kAudio, kInput, 2, info), kInvalidArgument);
  EXPECT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kInvalidArgument);
}

TEST_F(EffectTest, RemoveAudioBussesEmptiesBothLists)
{
  effect->addAudioInput(u"Main", SpeakerArr::kStereo);
  effect->addAudioOutput(u"Output", SpeakerArr::kStereo);
  effect->removeAudioBusses();
  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
  EXPECT_EQ(effect->getAudioInput(0), nullptr);
}

TEST_F(EffectTest, BusArrangementsNeedOneArrangementPerBus)
{
  effect->addAudioInput(u"Main", SpeakerArr::kStereo);
  effect->addAudioOutput(u"Output", SpeakerArr::kStereo);
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement pair[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  // Two arrangements for one input bus are a request that does not fit and get kResultFalse, while
  // a null array with a count of 1 is a malformed call and gets kInvalidArgument.
  EXPECT_EQ(effect->setBusArrangements(pair, 2, &mono, 1), kResultFalse);
  EXPECT_EQ(effect->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);
  ASSERT_EQ(effect->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
  SpeakerArrangement arr = 0;
  ASSERT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultOk);
  EXPECT_EQ(arr, SpeakerArr::kMono);
  EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arr), kInvalidArgument);
  BusInfo info;
  // The channel count follows the arrangement: the output was added as stereo and now reports 1.
  effect->getBusInfo(kAudio, kOutput, 0, info);
  EXPECT_EQ(info.channelCount, 1);
}

TEST_F(EffectTest, ControllerAnswersFromTheParameterContainer)
{
  auto* bypass = new StringListParameter(u"Bypass", 65536);
  bypass->appendString(u"off");
  bypass->appendString(u"on");
  effect->params().addParameter(bypass);
  effect->params().addParameter(u"Level", u"dB", 0, 0.5, ParameterInfo::kCanAutomate, 0);

  EXPECT_EQ(effect->getParameterCount(), 2);
  ParameterInfo info;
  ASSERT_EQ(effect->getParameterInfo(0, info), kResultOk);
  EXPECT_EQ(info.id, 65536u);
  EXPECT_EQ(info.stepCount, 1);
  // An index past the end is kResultFalse here, unlike the bus methods, which answer
  // kInvalidArgument.
  EXPECT_EQ(effect->getParameterInfo(2, info), kResultFalse);

  String128 s;
  ASSERT_EQ(effect->getParamStringByValue(65536, 1.0, s), kResultOk);
  EXPECT_EQ(std::u16string(s), u"on");
  EXPECT_EQ(effect->getParamStringByValue(5, 1.0, s), kResultFalse);
  ParamValue v = -1;
  // An array and not a literal, because the method takes a pointer to non-const characters.
  char16 on[] = u"on";
  ASSERT_EQ(effect->getParamValueByString(65536, on, v), kResultOk);
  EXPECT_EQ(v, 1.0);
  char16 nonsense[] = u"maybe";
  EXPECT_EQ(effect->getParamValueByString(65536, nonsense, v), kResultFalse);

  // Two entries split the range in half, so 0.7 falls into the second one, index 1.
  EXPECT_EQ(effect->normalizedParamToPlain(65536, 0.7), 1.0);
  EXPECT_EQ(effect->plainParamToNormalized(65536, 1.0), 1.0);
  EXPECT_EQ(effect->getParamNormalized(0), 0.5);
  // The call succeeds although 2.0 is out of range; the stored value is limited to 1.0.
  ASSERT_EQ(effect->setParamNormalized(0, 2.0), kResultOk);
  EXPECT_EQ(effect->getParamNormalized(0), 1.0);
  EXPECT_EQ(effect->setParamNormalized(42, 0.5), kResultFalse);
  // This getter returns the value itself and has no result code, so an unknown id reads as 0.0.
  EXPECT_EQ(effect->getParamNormalized(42), 0.0);
}

TEST_F(EffectTest, AnswersItsInterfacesAsOneObject)
{
  // The effect has an FUnknown in more than one of its bases, so the cast has to name the one to
  // go through.
  FUnknown* asComponent = static_cast<IComponent*>(effect.get());
  void* unknownFromComponent = nullptr;
  ASSERT_EQ(asComponent->queryInterface(FUnknown::iid, &unknownFromComponent), kResultOk);
  // A caller may compare FUnknown pointers to learn whether two interfaces belong to the same
  // object. That works only if a query for FUnknown gives the same address from whichever
  // interface it is made.
  for (const char8* iid : {IComponent::iid, IAudioProcessor::iid, IEditController::iid,
                           IEditController2::iid, IUnitInfo::iid, IPluginBase::iid})
  {
    void* obj = nullptr;
    ASSERT_EQ(asComponent->queryInterface(iid, &obj), kResultOk);
    void* unknown = nullptr;
    // Casting from void* adjusts nothing. It works because the query returned a pointer to the
    // interface asked for, and each of these begins with FUnknown's methods.
    static_cast<FUnknown*>(obj)->queryInterface(FUnknown::iid, &unknown);
    EXPECT_EQ(unknown, unknownFromComponent);
    static_cast<FUnknown*>(unknown)->release();
    static_cast<FUnknown*>(obj)->release();
  }
  static_cast<FUnknown*>(unknownFromComponent)->release();
  // A junk value that is not null, so that the failing query can be seen to clear it. It must not
  // be dereferenced.
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(asComponent->queryInterface(IComponentHandler::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // Each successful query added a reference that was released again, which leaves only the
  // fixture's own.
  EXPECT_EQ(effect->getRefCount(), 1u);
}

TEST(SingleComponentEffect, LastReleaseThroughAnyInterfaceDestroysIt)
{
  bool destroyed = false;
  // Held by a raw pointer, because the test gives back both references by hand: 1 from creation
  // and 1 from the query.
  auto* effect = new Effect(&destroyed);
  auto* asProcessor = static_cast<IAudioProcessor*>(effect);
  void* controller = nullptr;
  ASSERT_EQ(asProcessor->queryInterface(IEditController::iid, &controller), kResultOk);
  EXPECT_EQ(asProcessor->release(), 1u);
  EXPECT_FALSE(destroyed);
  // The count is shared by all interfaces, so a release through the controller ends the object
  // that was used as a processor. No pointer to it may be used after this.
  EXPECT_EQ(static_cast<IEditController*>(controller)->release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST_F(EffectTest, InitializeKeepsTheContextAndTerminateDropsEverything)
{
  bool contextGone = false;
  // Starts with one reference, which belongs to the test and is given back in the last lines.
  auto* context = new Probe(&contextGone);
  FUnknown* contextUnknown = static_cast<IPluginBase*>(context);
  ASSERT_EQ(effect->initialize(contextUnknown), kResultOk);
  EXPECT_EQ(effect->initialize(contextUnknown), kResultFalse);
  // One reference for the test and one for the effect. The refused second initialize must not have
  // added a third.
  EXPECT_EQ(context->getRefCount(), 2u);
  EXPECT_EQ(effect->getHostContext(), contextUnknown);

  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  effect->setComponentHandler(handler.get());
  EXPECT_EQ(handler->getRefCount(), 2u);
  effect->addAudioInput(u"Main", SpeakerArr::kStereo);
  effect->params().addParameter(u"Level", nullptr, 0, 0.5, 0, 0);
  effect->addUnit(UnitInfo());

  // Has to undo all of the setup above: both host objects fall back to the test's single
  // reference, and buses, parameters and units are emptied.
  ASSERT_EQ(effect->terminate(), kResultOk);
  EXPECT_EQ(context->getRefCount(), 1u);
  EXPECT_EQ(handler->getRefCount(), 1u);
  EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(effect->getParameterCount(), 0);
  EXPECT_EQ(effect->getUnitCount(), 0);
  // After terminate the effect can be initialized again, and a null context is accepted.
  EXPECT_EQ(effect->initialize(nullptr), kResultOk);
  context->release();
  EXPECT_TRUE(contextGone);
}

TEST_F(EffectTest, EditsReachTheHostsHandlerInOrder)
{
  // Before a handler is set there is nobody to tell, and the caller learns this from the result.
  EXPECT_EQ(effect->performEdit(3, 0.5), kNotInitialized);
  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler());
  ASSERT_EQ(effect->setComponentHandler(handler.get()), kResultOk);
  effect->beginEdit(3);
  effect->performEdit(3, 0.25);
  effect->performEdit(3, 0.5);
  effect->endEdit(3);
  effect->restartComponent(kLatencyChanged);

  using Kind = harness::HandlerCall::Kind;
  // Fields left out of a row keep their defaults. Comparing the whole list checks the order and
  // also that no further call was made.
  const std::vector<harness::HandlerCall> expected = {
      {Kind::BeginEdit, 3},
      {Kind::PerformEdit, 3, 0.25},
      {Kind::PerformEdit, 3, 0.5},
      {Kind::EndEdit, 3},
      {Kind::RestartComponent, 0, 0.0, kLatencyChanged}};
  EXPECT_EQ(handler->calls(), expected);

  // Passing null detaches the handler and gives back the effect's reference to it.
  ASSERT_EQ(effect->setComponentHandler(nullptr), kResultOk);
  EXPECT_EQ(handler->getRefCount(), 1u);
}

TEST_F(EffectTest, DefaultAnswersOfAPlugInWithoutProcessing)
{
  TUID cid;
  // Component and controller are the same object here, so there is no separate controller class to
  // name.
  EXPECT_EQ(effect->getControllerClassId(cid), kNotImplemented);
  EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultOk);
  EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
  // Asks for 64-bit samples, which the effect has just said it cannot process, so the setup is
  // refused. Changing the sample size alone is enough for it to be accepted.
  ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
  EXPECT_EQ(effect->setupProcessing(setup), kResultFalse);
  setup.symbolicSampleSize = kSample32;
  ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
  // The accepted setup is kept and can be read back later.
  EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
  EXPECT_EQ(effect->getLatencySamples(), 0u);
  EXPECT_EQ(effect->getTailSamples(), 0u);
  EXPECT_EQ(effect->createView(ViewType::kEditor), nullptr);
  EXPECT_EQ(effect->getProgramListCount(), 0);
  EXPECT_EQ(effect->getSelectedUnit(), kRootUnitId);
}

} // namespace
