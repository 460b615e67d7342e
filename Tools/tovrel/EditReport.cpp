/*
 * Turns the calls that the handler recorded into lines of text, one for each call. flush() takes
 * the calls and the menus from the handler, describe() words a call, and shown() adds what a
 * context menu displayed. Parameters are looked up by id in an index made once by the constructor.
 * The index points into the ParameterList, so that list must outlive the report and keep its
 * entries in place.
 */
#include "EditReport.h"

#include "Utf16.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

EditReport::EditReport(HostHandler& handler, const ParameterList& parameters, bool print)
    : handler(handler), parameters(parameters), print(print)
{
  for (const auto& entry : parameters.entries())
    byId.emplace(entry.info.id, &entry);
}

void EditReport::flush()
{
  const auto calls = handler.calls();
  if (calls.empty())
    return;
  // calls is a copy, so it survives this. The record and the menus are both emptied before the
  // print check, since neither may grow when nothing is printed.
  handler.clear();
  const auto menus = handler.takeMenus();
  if (!print)
    return;
  size_t menu = 0;
  for (const auto& call : calls)
  {
    std::string line = describe(call);
    // Menus are matched to calls by order: the first CreateContextMenu call takes menus[0], the
    // next menus[1]. A call with no menu left keeps its plain line.
    if (call.kind == harness::HandlerCall::Kind::CreateContextMenu && menu < menus.size())
      line += shown(*menus[menu++]);
    std::printf("%s\n", line.c_str());
  }
  // Output to a pipe or file is buffered in full, so without this the lines would show up late.
  std::fflush(stdout);
}

std::string EditReport::shown(harness::ContextMenu& menu)
{
  if (menu.popupCount() == 0)
    return ", not shown";
  std::string text = " at (" + std::to_string(menu.lastPopupX()) + ", " +
                     std::to_string(menu.lastPopupY()) + "): ";
  const int32 count = menu.getItemCount();
  if (count == 0)
    return text + "no items";
  for (int32 i = 0; i < count; ++i)
  {
    IContextMenuItem item;
    menu.getItem(i, item, nullptr);
    // The name is a String128, so 128 is its whole capacity in UTF-16 units.
    text += (i ? ", \"" : "\"") + toUtf8(item.name, 128) + "\"";
  }
  return text;
}

std::string EditReport::name(ParamID id) const
{
  const auto found = byId.find(id);
  // An unknown id or an empty title is still reported, for instance as "id 42".
  if (found == byId.end() || found->second->title.empty())
    return "id " + std::to_string(id);
  return "\"" + found->second->title + "\"";
}

std::string EditReport::describe(const harness::HandlerCall& call) const
{
  using Kind = harness::HandlerCall::Kind;
  char number[64];
  switch (call.kind)
  {
  case Kind::BeginEdit:
    return "begin edit " + name(call.id);
  case Kind::PerformEdit:
  {
    // The value is printed as sent, then as the parameter's own text if it has one: 0.5 for "Gain"
    // with text "-6.0" and units "dB" gives: edit "Gain" 0.500000 (-6.0 dB).
    std::snprintf(number, sizeof(number), "%.6f", call.value);
    std::string text = "edit " + name(call.id) + " " + number;
    const auto found = byId.find(call.id);
    if (found != byId.end())
    {
      const ParameterEntry& entry = *found->second;
      const std::string shown = parameters.text(entry, call.value);
      if (!shown.empty())
        text += " (" + shown + (entry.units.empty() ? "" : " " + entry.units) + ")";
    }
    return text;
  }
  case Kind::EndEdit:
    return "end edit " + name(call.id);
  case Kind::RestartComponent:
    std::snprintf(number, sizeof(number), "0x%X", static_cast<unsigned>(call.flags));
    return std::string("restart component, flags ") + number;
  case Kind::SetDirty:
    // For this kind of call, flags holds the dirty state as zero or nonzero, not a bit mask.
    return call.flags ? "dirty" : "not dirty";
  case Kind::RequestOpenEditor:
    return "request to open the editor";
  case Kind::StartGroupEdit:
    return "start group edit";
  case Kind::FinishGroupEdit:
    return "finish group edit";
  case Kind::CreateContextMenu:
    return "context menu" + (call.hasParameter ? " for " + name(call.id) : std::string());
  }
  return "unknown call";
}

} // namespace tovrel
