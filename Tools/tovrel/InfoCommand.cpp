// tovrel info: the plug-in as a host sees it.

#include "Arguments.h"
#include "Command.h"
#include "DefaultPlugin.h"
#include "Harness/Processor.h"
#include "IComponent.h"
#include "ParameterList.h"
#include "PluginHost.h"
#include "ToolError.h"
#include "Utf16.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

constexpr std::string_view usage = R"(tovrel info [--plugin PATH]
  Prints the plug-in's factory and classes, its buses, latency and parameters (id, title,
  units, steps, default normalised value and its text, plain range, flags) as a host sees them.
  --plugin PATH     the .vst3 bundle (default as for "process"))";

// The factory's text fields are arrays of fixed size; strnlen stops at the end of the array, so a
// text that fills its field without a terminating zero is still read within bounds.
std::string fixed(const char* text, size_t size)
{
  return std::string(text, strnlen(text, size));
}

std::string hexId(const FUID& id)
{
  char text[40];
  std::snprintf(text, sizeof(text), "%08X%08X%08X%08X", id.getLong1(), id.getLong2(), id.getLong3(),
                id.getLong4());
  return text;
}

std::string arrangementName(SpeakerArrangement arrangement)
{
  if (arrangement == SpeakerArr::kMono)
    return "mono";
  if (arrangement == SpeakerArr::kStereo)
    return "stereo";
  // Other layouts show their channel count and speaker mask: 5.1, six speakers in the lowest six
  // bits, gives "6 channels (0x3F)".
  char text[64];
  std::snprintf(text, sizeof(text), "%d channels (0x%llX)",
                SpeakerArr::getChannelCount(arrangement),
                static_cast<unsigned long long>(arrangement));
  return text;
}

// Joins names in table order: kCanAutomate with kIsBypass gives "automate,bypass". Bits that the
// table lacks are left out, and no match gives "-", so that the column is never blank.
std::string parameterFlags(int32 flags)
{
  static const std::pair<int32, const char*> names[] = {
      {ParameterInfo::kCanAutomate, "automate"}, {ParameterInfo::kIsReadOnly, "read-only"},
      {ParameterInfo::kIsWrapAround, "wrap"},    {ParameterInfo::kIsList, "list"},
      {ParameterInfo::kIsHidden, "hidden"},      {ParameterInfo::kIsProgramChange, "program"},
      {ParameterInfo::kIsBypass, "bypass"}};
  std::string text;
  for (const auto& [flag, name] : names)
    if (flags & flag)
      text += (text.empty() ? "" : ",") + std::string(name);
  return text.empty() ? "-" : text;
}

std::string number(double value)
{
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", 1234567 becomes
  // "1.23457e+06".
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

void printFactory(PluginHost& host)
{
  const PFactoryInfo factory = host.module().factoryInfo();
  std::printf("module:   %s\n", host.module().libraryPath().c_str());
  std::printf("factory:  vendor \"%s\", url \"%s\", email \"%s\", flags 0x%X\n",
              fixed(factory.vendor, sizeof(factory.vendor)).c_str(),
              fixed(factory.url, sizeof(factory.url)).c_str(),
              fixed(factory.email, sizeof(factory.email)).c_str(),
              static_cast<unsigned>(factory.flags));
  int index = 0;
  for (const auto& info : host.module().classes())
  {
    std::printf("class %d:  \"%s\" (%s), cid %s, cardinality %d", index++, info.name.c_str(),
                info.category.c_str(), hexId(info.cid).c_str(), info.cardinality);
    // A class with neither subcategories nor vendor ends after its cardinality, even if it has a
    // version or flags.
    if (!info.subCategories.empty() || !info.vendor.empty())
      std::printf(", subcategories \"%s\", vendor \"%s\", version \"%s\", sdk \"%s\", flags 0x%X",
                  info.subCategories.c_str(), info.vendor.c_str(), info.version.c_str(),
                  info.sdkVersion.c_str(), info.classFlags);
    std::printf("\n");
  }
}

void printBuses(harness::Plugin& plugin)
{
  IComponent& component = *plugin.component();
  for (BusDirection dir : {kInput, kOutput})
  {
    const int32 count = component.getBusCount(kAudio, dir);
    for (int32 b = 0; b < count; ++b)
    {
      BusInfo info;
      // A bus that gives no information is left out; the ones after it keep their own index.
      if (component.getBusInfo(kAudio, dir, b, info) != kResultOk)
        continue;
      SpeakerArrangement arrangement = 0;
      const bool known = plugin.processor()->getBusArrangement(dir, b, arrangement) == kResultOk;
      // The temporary strings behind the c_str calls live until printf returns; a pointer stored
      // before the call would dangle. Where the processor does not tell the arrangement, the
      // channel count from BusInfo stands in.
      std::printf("bus:      %s %d \"%s\", %s, %s%s\n", dir == kInput ? "input" : "output", b,
                  toUtf8(info.name, 128).c_str(), info.busType == kAux ? "aux" : "main",
                  known ? arrangementName(arrangement).c_str()
                        : (std::to_string(info.channelCount) + " channels").c_str(),
                  info.flags & BusInfo::kDefaultActive ? ", default active" : "");
    }
  }
}

void printProcessing(harness::Plugin& plugin)
{
  IAudioProcessor& audio = *plugin.processor();
  const bool can32 = audio.canProcessSampleSize(kSample32) == kResultTrue;
  const bool can64 = audio.canProcessSampleSize(kSample64) == kResultTrue;
  std::printf("samples:  %s%s%s\n", can32 ? "32-bit" : "", can32 && can64 ? ", " : "",
              can64 ? "64-bit" : "");
  // Latency as a host reads it: after set-up and activation, before the first block.
  harness::Processor processor(plugin);
  // Set-up has to come before activation, and && keeps that order and skips activation after a
  // refused set-up. 64-bit is preferred; a plug-in that claims neither size is still tried with
  // 32-bit.
  if (processor.setup(can64 ? kSample64 : kSample32, 48000.0, 512) == kResultOk &&
      plugin.setActive(true) == kResultOk)
  {
    std::printf("latency:  %u samples, tail %u samples (at 48000 Hz, before the first block)\n",
                audio.getLatencySamples(), audio.getTailSamples());
    // Only a successful activation gets here, and it is undone before processor, declared above,
    // is destroyed.
    plugin.setActive(false);
  }
  else
  {
    std::printf("latency:  unknown (the plug-in refused set-up at 48000 Hz)\n");
  }
}

void printParameters(harness::Plugin& plugin)
{
  const ParameterList parameters(*plugin.controller());
  // Counts the entries that ParameterList could read, which may be fewer than the controller
  // announced.
  std::printf("parameters: %zu\n", parameters.entries().size());
  // id, title, units, steps, default, (text), range, flags; each column as wide as its widest
  // entry, at least as wide as the usual ones.
  std::vector<std::array<std::string, 8>> rows = {
      {"id", "title", "units", "steps", "default", "(text)", "range", "flags"}};
  for (const auto& entry : parameters.entries())
  {
    const double normalized = entry.info.defaultNormalizedValue;
    char value[32];
    std::snprintf(value, sizeof(value), "%.6f", normalized);
    // The order of the cells must match the heading row, and column 3, the steps, is singled out
    // by index below.
    rows.push_back({std::to_string(entry.info.id), "\"" + entry.title + "\"",
                    entry.units.empty() ? "-" : entry.units, std::to_string(entry.info.stepCount),
                    value, "(" + parameters.text(entry, normalized) + ")",
                    number(entry.minPlain) + " .. " + number(entry.maxPlain),
                    parameterFlags(entry.info.flags)});
  }
  // Minimum widths in the order of the headings. The last column has 0 because it is neither
  // measured nor padded, so its cells get no trailing spaces.
  std::array<size_t, 8> widths = {8, 24, 8, 5, 9, 14, 22, 0};
  for (const auto& row : rows)
    for (size_t c = 0; c + 1 < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  for (const auto& row : rows)
  {
    std::string line = " ";
    // The pad compares before it subtracts, since the sizes are unsigned: "automate" against the
    // last width of 0 would wrap to a huge number. Steps of "1" in width 5 get four spaces of
    // padding in front.
    for (size_t c = 0; c < row.size(); ++c)
    {
      // The steps right-aligned, with a second space after them.
      const size_t pad = widths[c] > row[c].size() ? widths[c] - row[c].size() : 0;
      line += c == 3 ? " " + std::string(pad, ' ') + row[c] + " "
                     : " " + row[c] + (c + 1 < row.size() ? std::string(pad, ' ') : "");
    }
    std::printf("%s\n", line.c_str());
  }
}

int run(const std::vector<std::string>& words)
{
  const Arguments args(words, {"plugin"});
  if (!args.positionals().empty())
    throw ToolError("unexpected argument \"" + args.positionals()[0] + "\"");
  // The argument of value_or is evaluated first, so defaultPluginPath runs even when --plugin is
  // given. One host serves all the sections below.
  PluginHost host(args.value("plugin").value_or(defaultPluginPath()));
  printFactory(host);
  std::printf("instance: \"%s\", %s\n", host.name().c_str(),
              host.plugin().isSingleComponent() ? "single component" : "separate edit controller");
  // Buses come before printProcessing, so their arrangements are read before it sets up and
  // activates the plug-in.
  printBuses(host.plugin());
  printProcessing(host.plugin());
  printParameters(host.plugin());
  return 0;
}

// Constructing this object hands the command over; nothing else in the file refers to run, which
// has internal linkage.
const Command::Registration registration({"info", usage, run});

} // namespace

} // namespace tovrel
