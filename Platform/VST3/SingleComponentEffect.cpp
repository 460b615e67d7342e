/*
 * Answers the host's calls to component, processor and controller from one set of bus lists,
 * parameters and units. A plug-in fills these with addAudioInput, addAudioOutput, addUnit and the
 * parameter container; the host then reads them by index or id, and terminate empties them. Values
 * from the host arrive through setParamNormalized, while edits made in the plug-in go out through
 * beginEdit, performEdit and endEdit to the component handler. Host context and handler are held
 * with one reference each, given back by terminate or else by the destructor.
 */
#include "SingleComponentEffect.h"

#include <cmath>

namespace Steinberg::Vst
{

// Gives back the references when terminate was not called. After a terminate both pointers are
// null, so nothing is released twice.
SingleComponentEffect::~SingleComponentEffect()
{
  if (componentHandler)
    componentHandler->release();
  if (hostContext)
    hostContext->release();
}

tresult SingleComponentEffect::initialize(FUnknown* context)
{
  // A context still held from an earlier call marks the object as initialized. Refusing here keeps
  // that pointer from being overwritten without its release.
  if (hostContext)
    return kResultFalse;
  hostContext = context;
  if (hostContext)
    hostContext->addRef();
  return kResultOk;
}

tresult SingleComponentEffect::terminate()
{
  // A later initialize builds everything again.
  removeAudioBusses();
  // Deletes the parameter objects, so pointers obtained from getParameterObject end here, as those
  // to the buses did one step earlier.
  parameters.removeAll();
  units.clear();
  if (componentHandler)
    componentHandler->release();
  // Set to null after the release, so that later edit calls answer kNotInitialized and the
  // destructor does not release it again.
  componentHandler = nullptr;
  if (hostContext)
    hostContext->release();
  hostContext = nullptr;
  return kResultOk;
}

// There is no separate controller class to name: the host gets the controller by asking this same
// object for IEditController.
tresult SingleComponentEffect::getControllerClassId(TUID)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::setIoMode(IoMode)
{
  return kNotImplemented;
}

// Picks the list that the bus calls work on. Null stands for a kind of bus that is not kept here,
// such as event buses; getBusCount turns it into 0, the calls that take an index into
// kInvalidArgument.
std::vector<std::unique_ptr<AudioBus>>* SingleComponentEffect::busList(MediaType type,
                                                                       BusDirection dir)
{
  if (type != kAudio)
    return nullptr;
  if (dir == kInput)
    return &audioInputs;
  if (dir == kOutput)
    return &audioOutputs;
  return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  const auto* list = busList(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus)
{
  const auto* list = busList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  (*list)[static_cast<size_t>(index)]->getInfo(dir, bus);
  return kResultOk;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                           TBool state)
{
  auto* list = busList(type, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  (*list)[static_cast<size_t>(index)]->setActive(state != 0);
  return kResultOk;
}

tresult SingleComponentEffect::setActive(TBool)
{
  return kResultOk;
}

tresult SingleComponentEffect::setState(IBStream*)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::getState(IBStream*)
{
  return kNotImplemented;
}

// Takes the proposal whole or not at all, since both counts are checked before the first bus is
// changed. With one input and one output, a proposal of one input and two outputs answers
// kResultFalse and leaves both buses as they were. The arrangements themselves are not judged, so
// a plug-in that handles only certain layouts must override this.
tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts)
{
  // A null array is accepted when its count is 0, as for an instrument without inputs.
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;
  if (numIns != static_cast<int32>(audioInputs.size()) ||
      numOuts != static_cast<int32>(audioOutputs.size()))
    return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    audioInputs[static_cast<size_t>(i)]->setArrangement(inputs[i]);
  for (int32 i = 0; i < numOuts; ++i)
    audioOutputs[static_cast<size_t>(i)]->setArrangement(outputs[i]);
  return kResultOk;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr)
{
  const auto* list = busList(kAudio, dir);
  if (!list || index < 0 || index >= static_cast<int32>(list->size()))
    return kInvalidArgument;
  arr = (*list)[static_cast<size_t>(index)]->getArrangement();
  return kResultOk;
}

tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 SingleComponentEffect::getLatencySamples()
{
  return 0;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // Asks the virtual method, so an override that admits another sample size is honoured here too.
  // A refused setup leaves the previous processSetup in place.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
    return kResultFalse;
  processSetup = setup;
  return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool)
{
  return kResultOk;
}

tresult SingleComponentEffect::process(ProcessData&)
{
  return kNotImplemented;
}

uint32 SingleComponentEffect::getTailSamples()
{
  return 0;
}

// Component and controller are one object, so there is no second half to bring into step with the
// component's state.
tresult SingleComponentEffect::setComponentState(IBStream*)
{
  return kNotImplemented;
}

int32 SingleComponentEffect::getParameterCount()
{
  return parameters.getParameterCount();
}

tresult SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  const Parameter* p = parameters.getParameterByIndex(paramIndex);
  if (!p)
    return kResultFalse;
  info = p->getInfo();
  return kResultOk;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string)
{
  const Parameter* p = parameters.getParameter(id);
  // String128 is an array type, which as an argument is a plain pointer and can therefore be null.
  if (!p || !string)
    return kResultFalse;
  p->toString(valueNormalized, string);
  return kResultOk;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized)
{
  const Parameter* p = parameters.getParameter(id);
  // A null string is refused by fromString, which leaves valueNormalized unchanged when it fails.
  if (!p || !p->fromString(string, valueNormalized))
    return kResultFalse;
  return kResultOk;
}

// An unknown id gets its value back unchanged, here and in plainParamToNormalized, because the
// return type has no room for an error.
ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  const Parameter* p = parameters.getParameter(id);
  return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  const Parameter* p = parameters.getParameter(id);
  return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id)
{
  const Parameter* p = parameters.getParameter(id);
  return p ? p->getNormalized() : 0.0;
}

tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value)
{
  Parameter* p = parameters.getParameter(id);
  // NaN is tested here because false from setNormalized can also mean that the value was the same
  // as before, which is no error. That is why its result is ignored below.
  if (!p || std::isnan(value))
    return kResultFalse;
  // Stores the value without telling the component handler, so a value set by the host is not sent
  // back to it as an edit.
  p->setNormalized(value);
  return kResultOk;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
  if (handler == componentHandler)
    return kResultOk;
  // The new handler gets its reference before the old one is released, so it stays alive even if
  // the old one was holding it. A null handler just drops the old one.
  if (handler)
    handler->addRef();
  if (componentHandler)
    componentHandler->release();
  componentHandler = handler;
  return kResultOk;
}

IPlugView* SingleComponentEffect::createView(FIDString)
{
  return nullptr;
}

tresult SingleComponentEffect::setKnobMode(KnobMode mode)
{
  knobMode = mode;
  return kResultOk;
}

tresult SingleComponentEffect::openHelp(TBool)
{
  return kResultFalse;
}

tresult SingleComponentEffect::openAboutBox(TBool)
{
  return kResultFalse;
}

int32 SingleComponentEffect::getUnitCount()
{
  return static_cast<int32>(units.size());
}

tresult SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex < 0 || unitIndex >= getUnitCount())
    return kResultFalse;
  info = units[static_cast<size_t>(unitIndex)];
  return kResultOk;
}

// With no lists reported, the program calls below have nothing to describe and answer
// kResultFalse.
int32 SingleComponentEffect::getProgramListCount()
{
  return 0;
}

tresult SingleComponentEffect::getProgramListInfo(int32, ProgramListInfo&)
{
  return kResultFalse;
}

tresult SingleComponentEffect::getProgramName(ProgramListID, int32, String128)
{
  return kResultFalse;
}

tresult SingleComponentEffect::getProgramInfo(ProgramListID, int32, const char8*, String128)
{
  return kResultFalse;
}

tresult SingleComponentEffect::hasProgramPitchNames(ProgramListID, int32)
{
  return kResultFalse;
}

tresult SingleComponentEffect::getProgramPitchName(ProgramListID, int32, int16, String128)
{
  return kResultFalse;
}

UnitID SingleComponentEffect::getSelectedUnit()
{
  return selectedUnit;
}

tresult SingleComponentEffect::selectUnit(UnitID unitId)
{
  selectedUnit = unitId;
  return kResultOk;
}

tresult SingleComponentEffect::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
  return kResultFalse;
}

tresult SingleComponentEffect::setUnitProgramData(int32, int32, IBStream*)
{
  return kResultFalse;
}

// IComponent and IEditController both derive from IPluginBase, so this object contains it twice
// and a direct cast would be ambiguous. What none of the listed interfaces matches is left to
// FObject.
tresult SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (!iid)
  {
    *obj = nullptr;
    return kInvalidArgument;
  }
  // IPluginBase is reached through IComponent, so that every ask for it answers alike.
  if (answerInterfaces<IComponent, IAudioProcessor, IEditController, IEditController2, IUnitInfo>(
          this, iid, obj) ||
      answerInterface<IPluginBase>(static_cast<IComponent*>(this), iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

// The place in the list is the index the host uses, so the order of the calls matters. The list
// owns the bus; the returned pointer survives further additions and ends with removeAudioBusses or
// terminate.
AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr,
                                               BusType busType, int32 flags)
{
  if (!name)
    return nullptr;
  audioInputs.push_back(std::make_unique<AudioBus>(name, busType, flags, arr));
  return audioInputs.back().get();
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                                BusType busType, int32 flags)
{
  if (!name)
    return nullptr;
  audioOutputs.push_back(std::make_unique<AudioBus>(name, busType, flags, arr));
  return audioOutputs.back().get();
}

void SingleComponentEffect::removeAudioBusses()
{
  audioInputs.clear();
  audioOutputs.clear();
}

AudioBus* SingleComponentEffect::getAudioInput(int32 index) const
{
  if (index < 0 || index >= static_cast<int32>(audioInputs.size()))
    return nullptr;
  return audioInputs[static_cast<size_t>(index)].get();
}

AudioBus* SingleComponentEffect::getAudioOutput(int32 index) const
{
  if (index < 0 || index >= static_cast<int32>(audioOutputs.size()))
    return nullptr;
  return audioOutputs[static_cast<size_t>(index)].get();
}

// Units are listed in the order added, and none is there by itself: getUnitCount is 0 until the
// first call.
void SingleComponentEffect::addUnit(const UnitInfo& unit)
{
  units.push_back(unit);
}

tresult SingleComponentEffect::beginEdit(ParamID id)
{
  return componentHandler ? componentHandler->beginEdit(id) : kNotInitialized;
}

// Only reports the value to the host; the parameter object keeps its old value until
// setParamNormalized is called. Calls for one id belong between its beginEdit and endEdit.
tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized)
{
  return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kNotInitialized;
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
  return componentHandler ? componentHandler->endEdit(id) : kNotInitialized;
}

tresult SingleComponentEffect::restartComponent(int32 flags)
{
  return componentHandler ? componentHandler->restartComponent(flags) : kNotInitialized;
}

} // namespace Steinberg::Vst
