// Process calls as a careless or hostile host makes them: any block size (none, negative, beyond
// the set-up's maximum), 32- or 64-bit samples, parameter changes with any identifier, offset and
// value (NaN included), and samples that are NaN, infinite, subnormal or huge, with processing
// set up again between blocks. Besides crashes and sanitizer reports, a finding is a non-finite
// output once the input has been finite and small for 200 processed samples: the high-pass
// sections and the envelope recover from a bad sample, and the half-band filters forget it
// within 130 samples.

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "Harness/ParameterChanges.h"

#include <cmath>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

// The fuzz target's view of the switches' states, which a NaN value leaves as they were.
class TovrelProbe
{
public:
  static int processOn(const Tovrel& t) { return t.mProcessOn.load(); }
  static int oversampling(const Tovrel& t) { return t.mOversampling.load(); }
};

namespace
{

constexpr int kClean = 200; // processed samples of clean input before an output must be finite
constexpr ParamID kHostBypass = 65536;

// Inputs above these magnitudes are outside the design range: the saturator's fourth power
// overflows (64-bit), or the output no longer fits a float (32-bit). The 5 Hz sections' state
// then stays huge but finite for seconds, so such an input ends the check for this instance.
constexpr double kDesignLimit64 = 1e30;
constexpr double kDesignLimit32 = 1e6;

const double kRates[] = {44100, 48000, 88200, 96000, 22050, 8000, 192000, 384000};

struct Oracle
{
  long clean = 0;          // consecutive processed samples of clean input
  bool outOfRange = false; // an input beyond the design limit was seen
  int oversampling = 0;
};

class Session
{
public:
  explicit Session(fuzz::Input& in) : in(in), plug(in.pick(kProcessHosts)) {}

  void run()
  {
    configure();
    for (int step = 0; step < 48 && !in.empty(); ++step)
    {
      switch (in.byte() % 16)
      {
      case 0:
        configure();
        break;
      case 1: // processing off and on: the gain computer is reset
        plug.plug->setProcessing(false);
        plug.plug->setProcessing(true);
        break;
      default:
        block();
        break;
      }
    }
  }

private:
  static constexpr const char16_t* kProcessHosts[] = {u"Fuzz Host", u"WaveLab 11"};

  void configure()
  {
    plug.plug->setProcessing(false);
    plug.plug->setActive(false);
    const auto layouts = reliability::acceptedLayouts();
    reliability::Layout layout = layouts[in.byte() % layouts.size()];
    plug.plug->setBusArrangements(layout.inputs.data(), static_cast<int32>(layout.inputs.size()),
                                  layout.outputs.data(), static_cast<int32>(layout.outputs.size()));
    const bool sidechain = in.flag();
    for (int32 b = 0; b < plug.plug->getBusCount(kAudio, kInput); ++b)
      plug.plug->activateBus(kAudio, kInput, b, b == 0 || sidechain);
    plug.plug->activateBus(kAudio, kOutput, 0, true);
    use64 = in.flag();
    maxBlock = 1 + static_cast<int32>(in.below(2048));
    rate = in.pick(kRates);
    ProcessSetup setup{kRealtime, use64 ? kSample64 : kSample32, maxBlock, rate};
    if (plug.plug->setupProcessing(setup) != kResultOk)
      fuzz::Plug::fail("setupProcessing refused a valid set-up");
    plug.plug->setActive(true);
    plug.plug->setProcessing(true);
    inChannels = fuzz::busChannels(*plug.plug, kInput);
    outChannels = fuzz::busChannels(*plug.plug, kOutput);
    inActive.assign(inChannels.size(), false);
    for (size_t b = 0; b < inChannels.size(); ++b)
      inActive[b] = b == 0 || sidechain;
  }

  int32 blockSize()
  {
    switch (in.byte() % 8)
    {
    case 0:
      return 0;
    case 1:
      return -static_cast<int32>(in.below(5000)); // nothing to process
    case 2:
      return maxBlock + static_cast<int32>(in.below(3000)); // beyond the set-up's maximum
    default:
      return 1 + static_cast<int32>(in.below(static_cast<uint32_t>(maxBlock)));
    }
  }

  void addChanges()
  {
    const int queues = in.byte() % 12;
    for (int q = 0; q < queues; ++q)
    {
      ParamID id = 0;
      switch (in.byte() % 8)
      {
      case 0:
        id = kHostBypass;
        break;
      case 1:
        id = in.raw<uint32_t>();
        break;
      default:
        id = in.byte() % 10;
        break;
      }
      const int points = 1 + in.byte() % 4;
      for (int p = 0; p < points; ++p)
      {
        const int32 offset = in.flag() ? in.raw<int32>() : static_cast<int32>(in.byte());
        double v = in.normalized();
        if (id >= 7 && id < 10 && in.flag())
          v = in.byte() % 2; // the switches flip for real
        changes.add(id, offset, v);
      }
    }
  }

  // One channel's samples, in a shape the input picks.
  void fill(int bus, int channel, int n)
  {
    const int mode = in.byte() % 6;
    const double scale = 0.05 + (in.byte() % 32) * 0.05;
    const double special = in.special();
    const int at = n > 0 ? static_cast<int>(in.below(static_cast<uint32_t>(n))) : 0;
    for (int i = 0; i < n; ++i)
    {
      double x = scale * std::sin(0.01 * (phase + i) * (1 + channel));
      switch (mode)
      {
      case 0:
        x = special; // the whole block
        break;
      case 1:
        if (i == at)
          x = special; // one bad sample
        break;
      case 2:
        if (i < 64)
          x = in.raw<double>(); // raw bytes, for the start of the block
        break;
      case 3:
        x = 0.0;
        break;
      default:
        break;
      }
      buffers.setInput(bus, channel, i, x);
    }
  }

  void block()
  {
    const int32 n = blockSize();
    addChanges();
    // Blocks without frames go without buffers, as hosts send them to deliver changes.
    const bool noBuffers = n <= 0 && in.flag();
    buffers.build(noBuffers ? std::vector<int>{} : inChannels,
                  noBuffers ? std::vector<int>{} : outChannels, n, use64);
    for (int b = 0; b < buffers.inputBuses(); ++b)
      for (int c = 0; c < buffers.inputChannels(b); ++c)
        fill(b, c, buffers.frames());
    phase += buffers.frames();
    buffers.data.inputParameterChanges = &changes;
    buffers.data.processMode = kRealtime;
    if (plug.plug->process(buffers.data) != kResultOk)
      fuzz::Plug::fail("process did not answer kResultOk");
    changes.clear();
    check();
  }

  bool wild(double x, bool main) const
  {
    if (!std::isfinite(x))
      return true;
    return main && std::fabs(x) >= (use64 ? kDesignLimit64 : kDesignLimit32);
  }

  void check()
  {
    const Tovrel& t = *plug.plug;
    const bool processed = !t.GetHostBypass() && TovrelProbe::processOn(t) == 1;
    const int oversampling = TovrelProbe::oversampling(t);
    if (oversampling != 0 && oracle.oversampling == 0)
      oracle.clean = 0; // the half-band filters and the delay lines resume their old history
    oracle.oversampling = oversampling;

    for (int i = 0; i < buffers.frames(); ++i)
    {
      bool bad = false;
      for (int b = 0; b < buffers.inputBuses(); ++b)
      {
        if (!inActive[static_cast<size_t>(b)])
          continue;
        for (int c = 0; c < buffers.inputChannels(b); ++c)
        {
          const double x = buffers.input(b, c, i);
          bad = bad || wild(x, b == 0);
          if (b == 0 && std::isfinite(x) && wild(x, true))
            oracle.outOfRange = true;
        }
      }
      if (!processed)
        continue; // the chain does not advance
      oracle.clean = bad ? 0 : oracle.clean + 1;
      if (oracle.outOfRange || oracle.clean <= kClean)
        continue;
      for (int b = 0; b < buffers.outputBuses(); ++b)
        for (int c = 0; c < buffers.outputChannels(b); ++c)
          if (!std::isfinite(buffers.output(b, c, i)))
            fuzz::Plug::fail("a non-finite output after 200 processed samples of clean input");
    }
  }

  fuzz::Input& in;
  fuzz::Plug plug;
  harness::ParameterChanges changes{64, 8};
  fuzz::Buffers buffers;
  std::vector<int> inChannels, outChannels;
  std::vector<bool> inActive;
  bool use64 = true;
  int32 maxBlock = 512;
  double rate = 48000;
  long phase = 0;
  Oracle oracle;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::Input in(data, size);
  Session(in).run();
  return 0;
}
