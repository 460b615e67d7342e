#pragma once

// One object that is at once the component, the audio processor and the edit controller of
// a plug-in, with its audio bus lists, parameter container and units. The default bodies give
// the answers of a plug-in with no processing of its own; a plug-in overrides what it does.

#include "AudioBus.h"
#include "FObject.h"
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IComponentHandler.h"
#include "IEditController.h"
#include "IUnitInfo.h"
#include "ParameterContainer.h"

#include <memory>
#include <vector>

namespace Steinberg::Vst
{

class SingleComponentEffect : public FObject,
                              public IComponent,
                              public IAudioProcessor,
                              public IEditController,
                              public IEditController2,
                              public IUnitInfo
{
public:
  SingleComponentEffect() = default;
  ~SingleComponentEffect() override;

  // IPluginBase (main thread): initialize keeps the host context with a reference and
  // answers kResultFalse when already initialized; terminate drops the buses, parameters,
  // units, component handler and host context.
  tresult initialize(FUnknown* context) override;
  tresult terminate() override;

  // IComponent (main thread)
  tresult getControllerClassId(TUID classId) override;
  tresult setIoMode(IoMode mode) override;
  int32 getBusCount(MediaType type, BusDirection dir) override;
  tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult setActive(TBool state) override;
  // One pair serves IComponent and IEditController alike: a single component has one state.
  tresult setState(IBStream* state) override;
  tresult getState(IBStream* state) override;

  // IAudioProcessor. setBusArrangements (main thread) takes a proposal with one arrangement
  // per existing bus and sets them; process (audio thread) does nothing.
  tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                             int32 numOuts) override;
  tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 getLatencySamples() override;
  tresult setupProcessing(ProcessSetup& setup) override;
  tresult setProcessing(TBool state) override;
  tresult process(ProcessData& data) override;
  uint32 getTailSamples() override;

  // IEditController (main thread): served from the parameter container.
  tresult setComponentState(IBStream* state) override;
  int32 getParameterCount() override;
  tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue getParamNormalized(ParamID id) override;
  tresult setParamNormalized(ParamID id, ParamValue value) override;
  tresult setComponentHandler(IComponentHandler* handler) override;
  IPlugView* createView(FIDString name) override;

  // IEditController2 (main thread)
  tresult setKnobMode(KnobMode mode) override;
  tresult openHelp(TBool onlyCheck) override;
  tresult openAboutBox(TBool onlyCheck) override;

  // IUnitInfo (main thread): the units added with addUnit, no program lists.
  int32 getUnitCount() override;
  tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
  int32 getProgramListCount() override;
  tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
  tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
  tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                         String128 attributeValue) override;
  tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
  tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                              String128 name) override;
  UnitID getSelectedUnit() override;
  tresult selectUnit(UnitID unitId) override;
  tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                       UnitID& unitId) override;
  tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

  // any thread
  tresult queryInterface(const TUID iid, void** obj) override;
  REFCOUNT_METHODS(FObject)

  // main thread: the bus lists. A new bus is appended, inactive; null for a null name.
  AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  void removeAudioBusses();
  // any thread, while the lists do not change: null for an index out of range.
  AudioBus* getAudioInput(int32 index) const;
  AudioBus* getAudioOutput(int32 index) const;

  // main thread: appends a unit that getUnitInfo lists.
  void addUnit(const UnitInfo& unit);

  // any thread, while the container does not change
  Parameter* getParameterObject(ParamID id) const { return parameters.getParameter(id); }

  // The host context and handler (null when there is none); no new reference.
  FUnknown* getHostContext() const { return hostContext; }
  IComponentHandler* getComponentHandler() const { return componentHandler; }
  const ProcessSetup& getProcessSetup() const { return processSetup; }

  // main thread: edit gestures and restarts sent to the host's component handler;
  // kNotInitialized while there is none.
  tresult beginEdit(ParamID id);
  tresult performEdit(ParamID id, ParamValue valueNormalized);
  tresult endEdit(ParamID id);
  tresult restartComponent(int32 flags);

protected:
  ParameterContainer parameters;
  ProcessSetup processSetup{};

private:
  std::vector<std::unique_ptr<AudioBus>>* busList(MediaType type, BusDirection dir);

  std::vector<std::unique_ptr<AudioBus>> audioInputs;
  std::vector<std::unique_ptr<AudioBus>> audioOutputs;
  std::vector<UnitInfo> units;
  UnitID selectedUnit = kRootUnitId;
  KnobMode knobMode = 0;
  FUnknown* hostContext = nullptr;
  IComponentHandler* componentHandler = nullptr;
};

} // namespace Steinberg::Vst
