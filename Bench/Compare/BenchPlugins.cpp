/*
 * Generates the shared test signal and takes VST3 plug-ins from a bundle path to a running state,
 * so that different compressors get the same input at matching settings. Instance::load opens the
 * module, creates the plug-in and starts its processor; the two loaders at the end then queue
 * parameter values through set. Queued values travel with the next process call, so one block has
 * to run before the results count. From then on a caller alternates fill and process, and outInRms
 * reads the buffers the last block left behind.
 */
#include "BenchPlugins.h"

#include "Harness/HostApplication.h"
#include "IPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace bench
{

Material::Material()
{
  for (int c = 0; c < 3; ++c)
  {
    channel[c].resize(kFrames);
    channel32[c].resize(kFrames);
    // Each channel starts from its own seed, so the three noises differ; unsigned arithmetic wraps
    // modulo 2^32, which makes the sequence the same on every run.
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(c + 1) + 1u;
    for (int i = 0; i < kFrames; ++i)
    {
      state = state * 1664525u + 1013904223u;
      // The top 24 bits, 0 to 16777215, become a value from -1 to just below 1.
      const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
      // A hit every 50 ms, decaying over about 8 ms, on a quieter bed.
      const double decay = std::exp(-static_cast<double>(i % 2400) / 400.0);
      // The channel number shifts the sine's phase by c radians. With |tone| at most 1, the next
      // line peaks at 0.95 at the start of a hit.
      const double tone = std::sin(0.02 * i + c) * 0.8 + 0.2 * noise;
      const double v = (0.9 * decay + 0.05) * tone;
      channel32[c][static_cast<size_t>(i)] = static_cast<float>(v);
      // Rounded through float first, so that 32- and 64-bit runs get identical values.
      channel[c][static_cast<size_t>(i)] = static_cast<double>(static_cast<float>(v));
    }
  }
}

const Material& TheMaterial()
{
  // Built on the first call; a fill before the timed loop keeps this cost out of the measurement.
  static const Material material;
  return material;
}

namespace
{

// Narrows each 16-bit unit to one char, exact for ASCII titles, and stops at the terminator or
// after 128 units.
std::string Utf8(const String128 s)
{
  std::string out;
  for (int i = 0; i < 128 && s[i] != 0; ++i)
    out += static_cast<char>(s[i]);
  return out;
}

} // namespace

// A failure at any step returns null and destroys the half-built instance; error must not be null,
// as the reasons are written through it.
std::unique_ptr<Instance> Instance::load(const std::string& bundle, int32 sampleSize,
                                         int32 maxBlock, std::string* error)
{
  std::unique_ptr<Instance> instance(new Instance());
  instance->sampleSize = sampleSize;
  instance->module = harness::Module::load(bundle, error);
  if (!instance->module)
    return nullptr;
  const std::unique_ptr<harness::ClassInfo> info =
      instance->module->findClass(kVstAudioEffectClass);
  if (!info)
  {
    *error = "no audio effect class";
    return nullptr;
  }
  TUID cid;
  info->cid.toTUID(cid);
  // One host object serves every instance and lives until the program ends.
  static auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  instance->plugin = harness::Plugin::create(instance->module, cid, host->unknownCast(), error);
  if (!instance->plugin)
    return nullptr;
  instance->plugin->activateAudioBuses(kInput, true);
  instance->plugin->activateAudioBuses(kOutput, true);
  instance->processor = std::make_unique<harness::Processor>(*instance->plugin);
  if (instance->processor->setup(sampleSize, kRate, maxBlock) != kResultOk ||
      instance->processor->start() != kResultOk)
  {
    *error = "processing set-up refused";
    return nullptr;
  }
  return instance;
}

Instance::~Instance()
{
  // The processor was built on *plugin, so it goes first; the module, which holds the plug-in's
  // code, is released after this body as a member.
  processor.reset();
  plugin.reset();
}

bool Instance::set(const std::string& title, double plain)
{
  IEditController* controller = plugin->controller();
  for (int32 i = 0; i < controller->getParameterCount(); ++i)
  {
    ParameterInfo p{};
    if (controller->getParameterInfo(i, p) == kResultOk && Utf8(p.title) == title)
      return processor->inputChanges().add(p.id, 0,
                                           controller->plainParamToNormalized(p.id, plain));
  }
  return false;
}

void Instance::fill(int at, int n)
{
  const Material& m = TheMaterial();
  for (int32 bus = 0; bus < processor->busCount(kInput); ++bus)
  {
    for (int32 c = 0; c < processor->channelCount(kInput, bus); ++c)
    {
      // Main bus: channel 0 takes material 0, and channel 1 or higher takes material 1. Any
      // further bus takes material 2, the sidechain.
      const int source = bus == 0 ? (c < 2 ? c : 1) : 2;
      if (sampleSize == kSample64)
        m.copy(source, at, n, processor->channel64(kInput, bus, c));
      else
        m.copy(source, at, n, processor->channel32(kInput, bus, c));
    }
  }
}

double Instance::outInRms(int n)
{
  double in = 0;
  double out = 0;
  for (int i = 0; i < n; ++i)
  {
    const double x = sampleSize == kSample64 ? processor->channel64(kInput, 0, 0)[i]
                                             : processor->channel32(kInput, 0, 0)[i];
    const double y = sampleSize == kSample64 ? processor->channel64(kOutput, 0, 0)[i]
                                             : processor->channel32(kOutput, 0, 0)[i];
    in += x * x;
    out += y * y;
  }
  // Both sums cover the same n frames, so the division by n cancels out. Silent input gives 0
  // instead of a division by zero.
  return in > 0 ? std::sqrt(out / in) : 0.0;
}

std::unique_ptr<Instance> LoadTovrel(const std::string& bundle, int32 sampleSize, int32 maxBlock,
                                     bool oversampling, std::string* error)
{
  std::unique_ptr<Instance> t = Instance::load(bundle, sampleSize, maxBlock, error);
  if (!t)
    return nullptr;
  // The gain computer's threshold is (Threshold - 10) * 1.5 dB: -16.7 gives -40 dB.
  const bool ok = t->set("Threshold", -16.7) && t->set("Ratio", 4) && t->set("Attack", 10) &&
                  t->set("Release", 100) && t->set("External Sidechain", 1) &&
                  t->set("Oversampling", oversampling ? 1 : 0);
  // The && chain stops at the first set that fails, so later parameters are not queued.
  if (!ok)
  {
    *error = "a Tovrel parameter was not found by its title";
    return nullptr;
  }
  return t;
}

std::unique_ptr<Instance> LoadZamCompX2(const std::string& bundle, int32 maxBlock, bool sidechain,
                                        std::string* error)
{
  std::unique_ptr<Instance> z = Instance::load(bundle, kSample32, maxBlock, error);
  if (!z)
    return nullptr;
  const bool ok = z->set("Threshold", -40) && z->set("Ratio", 4) && z->set("Attack", 10) &&
                  z->set("Release", 100) && z->set("Sidechain", sidechain ? 1 : 0);
  if (!ok)
  {
    *error = "a ZamCompX2 parameter was not found by its title";
    return nullptr;
  }
  return z;
}

} // namespace bench
