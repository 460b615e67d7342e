#pragma once

#include "IPlugParameter.h"
#include "Parameter.h"

namespace iplug
{

// The host's view of one framework parameter: title, units, steps, default and flags taken from
// the IParam, and every conversion (plain, normalised, text) done by the IParam. The object
// keeps the normalised value that the host reads back; the IParam holds the value the plug-in
// processes with.
class IPlugVST3Parameter : public Steinberg::Vst::Parameter
{
public:
  // Main thread. pParam must outlive this object; its identifier is paramIdx.
  IPlugVST3Parameter(IParam* pParam, Steinberg::Vst::ParamID paramIdx,
                     Steinberg::Vst::UnitID unitID);

  // Any thread. Through the parameter's shape, snapped to its step when stepped, clamped.
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  // Any thread. The reverse way, clamped to 0..1.
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
  // Main thread. The parameter's text for that value (display text or number).
  void toString(Steinberg::Vst::ParamValue valueNormalized,
                Steinberg::Vst::String128 string) const override;
  // Main thread. A display text or a leading number, constrained; false for neither.
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const override;

  // Any thread.
  IParam* GetIParam() const { return mIPlugParam; }

private:
  IParam* mIPlugParam;
};

} // namespace iplug
