#pragma once

#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg::Vst
{

// Maps MIDI controllers of an event bus to parameters.
class IMidiMapping : public FUnknown
{
public:
  // main thread: kResultTrue with id set when the controller drives a parameter.
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel,
                                              CtrlNumber midiControllerNumber, ParamID& id) = 0;

  static constexpr TUID iid = INLINE_UID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

} // namespace Steinberg::Vst
