#pragma once

// The host's side of the edit controller: edit gestures, value changes and restarts.

#include "FUnknown.h"
#include "IContextMenu.h"
#include "VstTypes.h"

namespace Steinberg
{
class IPlugView;
}

namespace Steinberg::Vst
{

class IComponentHandler : public FUnknown
{
public:
  // main thread: opens an edit gesture on id.
  virtual tresult beginEdit(ParamID id) = 0;
  // main thread: a new normalized value of id, inside or outside a gesture.
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  // main thread: closes the gesture on id.
  virtual tresult endEdit(ParamID id) = 0;
  // main thread as a rule; hosts also take it from the audio thread (latency changes).
  virtual tresult restartComponent(int32 flags) = 0;

  static constexpr TUID iid = INLINE_UID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown
{
public:
  // main thread
  virtual tresult setDirty(TBool state) = 0;
  // main thread
  virtual tresult requestOpenEditor(FIDString name) = 0;
  // main thread
  virtual tresult startGroupEdit() = 0;
  // main thread
  virtual tresult finishGroupEdit() = 0;

  static constexpr TUID iid = INLINE_UID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

class IComponentHandler3 : public FUnknown
{
public:
  // main thread: a new menu with one reference for the caller, for paramID when given.
  virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

  static constexpr TUID iid = INLINE_UID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
};

} // namespace Steinberg::Vst
