/*
 * Declares the calls by which a host walks a plug-in's unit tree and program lists. The host takes
 * a count, then asks for one record per index, and the plug-in fills the caller's struct. A
 * UnitInfo names its parent by id and its programs by programListId, which matches the id of a
 * ProgramListInfo. Programs are then addressed by that list id plus an index.
 */
#pragma once

// Units (groups of parameters) and program lists.

#include "IBStream.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg::Vst
{

struct UnitInfo
{
  UnitID id{};
  UnitID parentUnitId{};
  String128 name{};
  ProgramListID programListId{};
};

struct ProgramListInfo
{
  ProgramListID id{};
  String128 name{};
  int32 programCount{};
};

class IUnitInfo : public FUnknown
{
public:
  // main thread
  virtual int32 getUnitCount() = 0;
  // main thread
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  // main thread
  virtual int32 getProgramListCount() = 0;
  // main thread
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  // main thread
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  // main thread
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                 String128 attributeValue) = 0;
  // main thread
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  // main thread
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                      String128 name) = 0;
  // main thread
  virtual UnitID getSelectedUnit() = 0;
  // main thread
  virtual tresult selectUnit(UnitID unitId) = 0;
  // main thread
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                               UnitID& unitId) = 0;
  // main thread
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;

  static constexpr TUID iid = INLINE_UID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

// These records cross the binary border to the host, so field order and sizes must not change: 4 +
// 4 + 256 bytes of name put programListId at 264.
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264);

} // namespace Steinberg::Vst
