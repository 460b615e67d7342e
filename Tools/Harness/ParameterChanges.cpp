/*
 * Holds parameter changes as a fixed array of queues, one per parameter id, each with its points
 * sorted by sample offset. add finds or claims a queue through addParameterData and then inserts
 * with addPoint. Counters mark how much of each array is in use, so clearing just resets a count,
 * and a claimed queue is reset before reuse.
 */
#include "Harness/ParameterChanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace harness
{

ParamValueQueue::ParamValueQueue(int32 maxPoints) : points(static_cast<size_t>(maxPoints)) {}

void ParamValueQueue::reset(ParamID newId)
{
  id = newId;
  count = 0;
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  if (index < 0 || index >= count)
    return kResultFalse;
  sampleOffset = points[static_cast<size_t>(index)].offset;
  value = points[static_cast<size_t>(index)].value;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  int32 at = 0;
  while (at < count && points[static_cast<size_t>(at)].offset < sampleOffset)
    ++at;
  // This test comes before the capacity test, so a full queue still accepts a new value at an
  // offset it holds.
  if (at < count && points[static_cast<size_t>(at)].offset == sampleOffset)
  {
    points[static_cast<size_t>(at)].value = value;
    index = at;
    return kResultOk;
  }
  if (count == static_cast<int32>(points.size()))
  {
    index = -1;
    return kResultFalse;
  }
  // Shifts from the back so no point is overwritten before it is copied: with offsets 0 and 32,
  // adding 16 gives at = 1, moves 32 to index 2 and stores 16 at index 1.
  for (int32 i = count; i > at; --i)
    points[static_cast<size_t>(i)] = points[static_cast<size_t>(i - 1)];
  points[static_cast<size_t>(at)] = {sampleOffset, value};
  ++count;
  index = at;
  return kResultOk;
}

ParameterChanges::ParameterChanges(int32 maxParameters, int32 maxPoints)
    : queues(static_cast<size_t>(maxParameters), ParamValueQueue(maxPoints))
{
}

bool ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value)
{
  int32 index = 0;
  IParamValueQueue* queue = addParameterData(id, index);
  int32 pointIndex = 0;
  return queue && queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

ParamValueQueue* ParameterChanges::find(ParamID id)
{
  for (int32 i = 0; i < count; ++i)
    if (queues[static_cast<size_t>(i)].getParameterId() == id)
      return &queues[static_cast<size_t>(i)];
  return nullptr;
}

bool ParameterChanges::lastValue(ParamID id, ParamValue& value)
{
  ParamValueQueue* queue = find(id);
  int32 offset = 0;
  // An empty queue asks for index -1, which getPoint refuses, so value stays untouched.
  return queue && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= count)
    return nullptr;
  return &queues[static_cast<size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
  for (int32 i = 0; i < count; ++i)
  {
    if (queues[static_cast<size_t>(i)].getParameterId() == id)
    {
      index = i;
      return &queues[static_cast<size_t>(i)];
    }
  }
  if (count == static_cast<int32>(queues.size()))
  {
    index = -1;
    return nullptr;
  }
  index = count;
  // The queue may still hold points from before a clear; reset drops them.
  queues[static_cast<size_t>(count)].reset(id);
  return &queues[static_cast<size_t>(count++)];
}

} // namespace harness
