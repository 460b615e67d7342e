#pragma once

// The edit controller: the parameters as the host sees them, and the editor view.

#include "IBStream.h"
#include "IPluginBase.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
class IPlugView;
}

namespace Steinberg::Vst
{

class IComponentHandler;

namespace ViewType
{
inline constexpr CString kEditor = "editor";
}

struct ParameterInfo
{
  enum ParameterFlags
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };

  ParamID id{};
  String128 title{};
  String128 shortTitle{};
  String128 units{};
  int32 stepCount{};
  ParamValue defaultNormalizedValue{};
  UnitID unitId{};
  int32 flags{};
};

class IEditController : public IPluginBase
{
public:
  // main thread: the component's state, as the component wrote it.
  virtual tresult setComponentState(IBStream* state) = 0;
  // main thread: the controller's own state.
  virtual tresult setState(IBStream* state) = 0;
  // main thread
  virtual tresult getState(IBStream* state) = 0;
  // main thread
  virtual int32 getParameterCount() = 0;
  // main thread
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // main thread
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                        String128 string) = 0;
  // main thread
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  // main thread
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  // main thread
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  // main thread
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  // main thread: the host's value for the controller side; does not reach the processing.
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  // main thread: null detaches the handler.
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // main thread: a new view of that type (ViewType::kEditor) with one reference, or null.
  virtual IPlugView* createView(FIDString name) = 0;

  static constexpr TUID iid = INLINE_UID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown
{
public:
  // main thread
  virtual tresult setKnobMode(KnobMode mode) = 0;
  // main thread
  virtual tresult openHelp(TBool onlyCheck) = 0;
  // main thread
  virtual tresult openAboutBox(TBool onlyCheck) = 0;

  static constexpr TUID iid = INLINE_UID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);

} // namespace Steinberg::Vst
