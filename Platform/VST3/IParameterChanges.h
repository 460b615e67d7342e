#pragma once

// Parameter changes that travel with a processing block, in both directions.

#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg::Vst
{

// The points of one parameter within a block, in sample-offset order.
class IParamValueQueue : public FUnknown
{
public:
  // audio thread
  virtual ParamID getParameterId() = 0;
  // audio thread
  virtual int32 getPointCount() = 0;
  // audio thread
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  // audio thread
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

  static constexpr TUID iid = INLINE_UID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

class IParameterChanges : public FUnknown
{
public:
  // audio thread
  virtual int32 getParameterCount() = 0;
  // audio thread
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  // audio thread: the queue of id, created when there is none yet; null when full.
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

  static constexpr TUID iid = INLINE_UID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

} // namespace Steinberg::Vst
