/*
 * Owns the parameters in a list whose order gives the index, with a map from id to the same
 * objects for lookup. The map keeps the id a parameter had when it was added, so an id must not be
 * changed afterwards. Returned pointers stay valid while the list grows and end with removeAll.
 */
#include "ParameterContainer.h"

namespace Steinberg::Vst
{

Parameter* ParameterContainer::addParameter(Parameter* p)
{
  // Ownership is taken before the checks, so that a refused p is deleted on return.
  std::unique_ptr<Parameter> owned(p);
  if (!owned || byId.count(owned->getInfo().id) != 0)
    return nullptr;
  byId.emplace(owned->getInfo().id, owned.get());
  params.push_back(std::move(owned));
  return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info)
{
  return addParameter(new Parameter(info));
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags,
                                            ParamID tag, UnitID unitID, const TChar* shortTitle)
{
  return addParameter(new Parameter(title, tag, units, defaultValueNormalized, stepCount, flags,
                                    unitID, shortTitle));
}

Parameter* ParameterContainer::getParameter(ParamID tag) const
{
  const auto found = byId.find(tag);
  return found == byId.end() ? nullptr : found->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
  if (index < 0 || index >= getParameterCount())
    return nullptr;
  return params[static_cast<size_t>(index)].get();
}

void ParameterContainer::removeAll()
{
  // The map goes first, since its raw pointers refer to the objects that params deletes.
  byId.clear();
  params.clear();
}

} // namespace Steinberg::Vst
