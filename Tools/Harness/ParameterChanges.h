#pragma once

// The host's parameter changes for one process call. Capacity is fixed at construction, so
// that neither the host filling them nor the plug-in reading or adding to them on the audio
// thread ever allocates.

#include "Harness/HostOwned.h"
#include "IParameterChanges.h"

#include <vector>

namespace harness
{

class ParamValueQueue final : public HostOwned<Steinberg::Vst::IParamValueQueue>
{
public:
  explicit ParamValueQueue(Steinberg::int32 maxPoints);

  // main thread: empties the queue and gives it to parameter id.
  void reset(Steinberg::Vst::ParamID id);

  // audio thread
  Steinberg::Vst::ParamID getParameterId() override { return id; }
  Steinberg::int32 getPointCount() override { return count; }
  Steinberg::tresult getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                              Steinberg::Vst::ParamValue& value) override;
  // Keeps the points in sample-offset order; a point at an offset already taken replaces its
  // value. kResultFalse (index -1) when the queue is full.
  Steinberg::tresult addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                              Steinberg::int32& index) override;

private:
  struct Point
  {
    Steinberg::int32 offset;
    Steinberg::Vst::ParamValue value;
  };
  Steinberg::Vst::ParamID id = 0;
  std::vector<Point> points;
  Steinberg::int32 count = 0;
};

class ParameterChanges : public HostOwned<Steinberg::Vst::IParameterChanges>
{
public:
  explicit ParameterChanges(Steinberg::int32 maxParameters = 64, Steinberg::int32 maxPoints = 64);

  // any thread: forgets every queue (the memory stays).
  void clear() { count = 0; }
  // any thread: adds one point for id; false when full.
  bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
           Steinberg::Vst::ParamValue value);
  // any thread: the queue of id, or null.
  ParamValueQueue* find(Steinberg::Vst::ParamID id);
  // any thread: the value of id's last point, or false when id has none.
  bool lastValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue& value);

  // audio thread
  Steinberg::int32 getParameterCount() override { return count; }
  Steinberg::Vst::IParamValueQueue* getParameterData(Steinberg::int32 index) override;
  // The queue already given to id, or the next free one; null (index -1) when all are taken.
  Steinberg::Vst::IParamValueQueue* addParameterData(const Steinberg::Vst::ParamID& id,
                                                     Steinberg::int32& index) override;

private:
  std::vector<ParamValueQueue> queues;
  Steinberg::int32 count = 0;
};

} // namespace harness
