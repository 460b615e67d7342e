#pragma once

// The processing component: buses, activation and saved state.

#include "IBStream.h"
#include "IPluginBase.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg::Vst
{

inline constexpr CString kVstAudioEffectClass = "Audio Module Class";
inline constexpr CString kVstComponentControllerClass = "Component Controller Class";

// Flags of PClassInfo2::classFlags.
enum ComponentFlags
{
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1
};

struct BusInfo
{
  enum BusFlags
  {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1
  };

  MediaType mediaType{};
  BusDirection direction{};
  int32 channelCount{};
  String128 name{};
  BusType busType{};
  uint32 flags{};
};

struct RoutingInfo
{
  MediaType mediaType{};
  int32 busIndex{};
  int32 channel{};
};

class IComponent : public IPluginBase
{
public:
  // main thread: the class id of a separate edit controller; kNotImplemented when the
  // component is its own controller.
  virtual tresult getControllerClassId(TUID classId) = 0;
  // main thread: before initialize.
  virtual tresult setIoMode(IoMode mode) = 0;
  // main thread
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  // main thread
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  // main thread
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  // main thread: while the component is inactive.
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  // main thread
  virtual tresult setActive(TBool state) = 0;
  // main thread
  virtual tresult setState(IBStream* state) = 0;
  // main thread
  virtual tresult getState(IBStream* state) = 0;

  static constexpr TUID iid = INLINE_UID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);

} // namespace Steinberg::Vst
