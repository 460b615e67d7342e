#pragma once

// The plug-in's calls to the component handler since the last turn: printed with --verbose,
// dropped otherwise, so that the record never fills up in a long session (main thread). A
// context-menu request is followed by what the menu showed: where, and the items in it (this
// host adds none of its own).

#include "Harness/ComponentHandler.h"
#include "Harness/ContextMenu.h"
#include "HostHandler.h"
#include "ParameterList.h"

#include <map>
#include <string>

namespace tovrel
{

class EditReport
{
public:
  EditReport(HostHandler& handler, const ParameterList& parameters, bool print);

  // Prints (or drops) the calls since the last flush.
  void flush();

private:
  static std::string shown(harness::ContextMenu& menu);
  std::string name(Steinberg::Vst::ParamID id) const;
  std::string describe(const harness::HandlerCall& call) const;

  HostHandler& handler;
  const ParameterList& parameters;
  const bool print;
  std::map<Steinberg::Vst::ParamID, const ParameterEntry*> byId;
};

} // namespace tovrel
