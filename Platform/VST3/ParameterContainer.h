#pragma once

// The edit controller's parameters, in the order the host lists them, found by index or id.

#include "Parameter.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Steinberg::Vst
{

class ParameterContainer
{
public:
  // main thread: takes ownership of p; returns p, or null (p deleted) when p is null or its
  // id is taken already.
  Parameter* addParameter(Parameter* p);
  // main thread: a plain Parameter made from info.
  Parameter* addParameter(const ParameterInfo& info);
  // main thread
  Parameter* addParameter(const TChar* title, const TChar* units, int32 stepCount,
                          ParamValue defaultValueNormalized, int32 flags, ParamID tag,
                          UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

  // any thread, while the list does not change: null when there is none.
  Parameter* getParameter(ParamID tag) const;
  Parameter* getParameterByIndex(int32 index) const;
  int32 getParameterCount() const { return static_cast<int32>(params.size()); }

  // main thread
  void removeAll();

private:
  std::vector<std::unique_ptr<Parameter>> params;
  std::unordered_map<ParamID, Parameter*> byId;
};

} // namespace Steinberg::Vst
