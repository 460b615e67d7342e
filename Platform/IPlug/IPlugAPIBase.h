#pragma once

#include "IPlugConfig.h"
#include "IPlugConstants.h"
#include "IPluginBase.h"

namespace iplug
{

// The part of a plug-in that talks to a host, whatever its format: the host's identity, the
// editor's edits passed to the host and to the parameters, and the idle hook. A format wrapper
// derives from it and implements the InformHost hooks.
class IPlugAPIBase : public IPluginBase
{
public:
  // Main thread.
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  // Main thread. Identifies the host from its application name (LookUpHost). Only the first
  // call counts: the identifier never changes once set.
  void SetHost(const char* host, int version);
  // Any thread. kHostUninit until SetHost.
  EHost GetHost() const { return mHost; }
  int GetHostVersion() const { return mHostVersion; }

  // Main thread, from the editor: sets the parameter from a normalised value (through its shape,
  // snapped and clamped), then OnParamChange(idx, kUI). Ignores an index out of range.
  void SetParameterValue(int paramIdx, double normalizedValue);

  // Main thread, from the editor. Tells the host (InformHostOfParamChange), then
  // SetParameterValue.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  // Main thread, from the editor: an edit gesture begins / ends at the host.
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // Main thread, every idle-timer tick (20 ms on the host's run loop) for as long as the
  // instance exists, whether or not the editor is open. Empty by default.
  virtual void OnIdle();

  // Main thread: one tick of the framework's idle timer. Runs OnIdle.
  virtual void OnTimer();

  // Main thread. The format's side of telling the host about an editor edit. Empty here.
  virtual void BeginInformHostOfParamChange(int paramIdx);
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChange(int paramIdx);

  // Milliseconds between two ticks of the idle timer.
  static constexpr int kIdleTimerMs = 20;

private:
  EHost mHost = kHostUninit;
  int mHostVersion = 0;
};

} // namespace iplug
