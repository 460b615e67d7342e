/*
 * Names the integer widths, codes and bit flags that host and plug-in exchange. The enums are
 * unscoped while the matching aliases, such as MediaType and BusDirection, are plain int32, so
 * enumerators convert to them implicitly. Speaker arrangements are 64-bit masks, from which
 * getChannelCount derives a channel count. Static assertions stop the build if the mono or stereo
 * mask or the text buffer size changes.
 */
#pragma once

// Types and constants of the audio-plug-in part of the VST3 interface.

#include "VST3Types.h"

#include <bit>

namespace Steinberg::Vst
{

using TChar = Steinberg::char16;
using String128 = TChar[128];
using CString = const char8*;

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using Speaker = uint64;
using SpeakerArrangement = uint64;

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;
using CtrlNumber = int16;

enum MediaTypes
{
  kAudio = 0,
  kEvent = 1,
  kNumMediaTypes
};

enum BusDirections
{
  kInput = 0,
  kOutput = 1
};

enum BusTypes
{
  kMain = 0,
  kAux = 1
};

enum IoModes
{
  kSimple = 0,
  kAdvanced = 1,
  kOfflineProcessing = 2
};

enum ProcessModes
{
  kRealtime = 0,
  kPrefetch = 1,
  kOffline = 2
};

enum SymbolicSampleSizes
{
  kSample32 = 0,
  kSample64 = 1
};

// Flags of IComponentHandler::restartComponent.
enum RestartFlags
{
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4
};

inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

inline constexpr Speaker kSpeakerL = 1ull << 0;
inline constexpr Speaker kSpeakerR = 1ull << 1;
inline constexpr Speaker kSpeakerM = 1ull << 19;

namespace SpeakerArr
{
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// A bus has one channel per speaker bit, whichever speakers the bits stand for.
constexpr int32 getChannelCount(SpeakerArrangement arrangement)
{
  // Stereo, 0x3, has two bits set and gives 2; mono, 0x80000, gives 1; kEmpty gives 0.
  return std::popcount(arrangement);
}
} // namespace SpeakerArr

static_assert(SpeakerArr::kMono == 0x80000 && SpeakerArr::kStereo == 3);
// 128 units of 2 bytes each.
static_assert(sizeof(String128) == 256);

} // namespace Steinberg::Vst
