// Changes made on the main thread while the audio thread runs a long block. The block routine
// reads every parameter-derived member once per sample, in its own order, also though it works
// in chunks and passes; so each change must land at one sample boundary: the block equals the
// reference with each change applied there (by the reference's per-sample hook), and the
// instance's states at the end of the block equal the reference's, member by member. The
// reference computes its log, exp and tan with the plug-in's vector routines (PluginMath.h), so
// that the comparisons are bit for bit.

#include "ClassRig.h"
#include "PluginMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using audiocheck::Block;
using audiocheck::SameBits;
using reference::ReferenceTovrel;

namespace
{

struct Edit
{
  int idx;
  double normalized;
};

struct ThreadCase
{
  const char* name;
  bool oversampling; // at the start of the block
  std::vector<Edit> edits;
};

void PrintTo(const ThreadCase& c, std::ostream* os)
{
  *os << c.name;
}

// An edit placed in the reference: `at` is the sample from which it holds; -1 is before the
// block (the block routine's first read of "Bypass" sees it too).
struct Landing
{
  int at;
  int idx;
  double plain;
};

long FirstDifference(const Block& a, const Block& b)
{
  long first = -1;
  for (int c = 0; c < 2; ++c)
  {
    const long d = audiocheck::FirstDifference(a.out[c], b.out[c]);
    if (d >= 0 && (first < 0 || d < first))
      first = d;
  }
  return first;
}

ReferenceTovrel RunWith(const ReferenceTovrel& before, const Block& input,
                        const std::vector<Landing>& landings, double rate, Block* out)
{
  ReferenceTovrel ref = before;
  for (const Landing& l : landings)
    if (l.at < 0)
      ref.setParam(l.idx, l.plain);
  *out = input;
  audiocheck::RunReference(ref, *out, rate, 2,
                           [&](int s, ReferenceTovrel& r)
                           {
                             for (const Landing& l : landings)
                               if (l.at == s)
                                 r.setParam(l.idx, l.plain);
                           });
  return ref;
}

// Whether pending[e] is the next edit of its parameter: edits of one parameter land in the order
// they were made.
bool Eligible(const std::vector<Landing>& pending, size_t e)
{
  for (size_t o = 0; o < e; ++o)
    if (pending[o].idx == pending[e].idx)
      return false;
  return true;
}

// Places the edits where they make the reference agree furthest with the block, one at a time,
// or two or more at a time where they landed so close that none shows alone. An edit shows on the
// sample it lands on or one later (the gain computer's inputs), or later still where it makes
// no difference until then. Empty when no placement reproduces the block.
std::vector<Landing> FindLandings(const ReferenceTovrel& before, const Block& actual,
                                  std::vector<Landing> pending, double rate,
                                  ReferenceTovrel* landed)
{
  const int n = actual.frames();
  std::vector<Landing> placed;
  Block candidate(n);
  auto reachOf = [&](const std::vector<Landing>& trial)
  {
    RunWith(before, actual, trial, rate, &candidate);
    const long d = FirstDifference(candidate, actual);
    return d < 0 ? static_cast<long>(n) + 1 : d; // n + 1: the whole block agrees
  };
  while (!pending.empty())
  {
    const long first = reachOf(placed);
    std::vector<int> ats;
    if (first > n)
      ats = {n}; // after the last sample, before the end of the block reads the switches
    else
      for (long k = first; k >= first - 2 && k >= -1; --k)
        ats.push_back(static_cast<int>(k));

    long bestReach = first > n ? n : first;
    std::vector<Landing> best;
    std::vector<size_t> bestEdits;
    for (size_t e = 0; e < pending.size(); ++e)
    {
      if (!Eligible(pending, e))
        continue;
      for (int at : ats)
      {
        std::vector<Landing> trial = placed;
        trial.push_back({at, pending[e].idx, pending[e].plain});
        const long reach = reachOf(trial);
        if (reach > bestReach)
        {
          bestReach = reach;
          best = trial;
          bestEdits = {e};
        }
      }
    }
    for (size_t e1 = 0; e1 < pending.size() && best.empty(); ++e1)
    {
      if (!Eligible(pending, e1))
        continue;
      std::vector<Landing> rest = pending;
      rest.erase(rest.begin() + static_cast<long>(e1));
      for (size_t r2 = 0; r2 < rest.size(); ++r2)
      {
        if (!Eligible(rest, r2))
          continue;
        const size_t e2 = r2 < e1 ? r2 : r2 + 1;
        for (int at1 : ats)
          for (int at2 : ats)
          {
            if (pending[e1].idx == pending[e2].idx && at2 < at1)
              continue;
            std::vector<Landing> trial = placed;
            trial.push_back({at1, pending[e1].idx, pending[e1].plain});
            trial.push_back({at2, pending[e2].idx, pending[e2].plain});
            const long reach = reachOf(trial);
            if (reach > bestReach)
            {
              bestReach = reach;
              best = trial;
              bestEdits = {e1, e2};
            }
          }
      }
    }
    // Edits made in a quick run before the block started land together before it.
    for (size_t count = 3; count <= pending.size() && best.empty(); ++count)
    {
      for (int at : ats)
      {
        std::vector<Landing> trial = placed;
        for (size_t e = 0; e < count; ++e)
          trial.push_back({at, pending[e].idx, pending[e].plain});
        const long reach = reachOf(trial);
        if (reach > bestReach)
        {
          bestReach = reach;
          best = trial;
          bestEdits.clear();
          for (size_t e = 0; e < count; ++e)
            bestEdits.push_back(e);
        }
      }
    }
    if (best.empty())
      return {};
    placed = best;
    std::sort(bestEdits.rbegin(), bestEdits.rend());
    for (size_t e : bestEdits)
      pending.erase(pending.begin() + static_cast<long>(e));
  }
  *landed = RunWith(before, actual, placed, rate, &candidate);
  if (FirstDifference(candidate, actual) >= 0)
    return {};
  return placed;
}

// The first member in which the instance and the reference differ, or empty.
std::string StateDifference(const TovrelProbe& p, const ReferenceTovrel& ref)
{
  if (!SameBits(p.denormal(), ref.mDenormal))
    return "offset";
  if (!SameBits(p.meterValue(), ref.meterValue()))
    return "meter value";
  if (!SameBits(p.vu().needle, ref.mVu.needle))
    return "VU needle";
  const compressor& g = p.gainComputer();
  const reference::ReferenceGainComputer& r = ref.gainComputer();
  const double mine[] = {g.attackCoef, g.releaseCoef, g.envelope, g.sampleRate,
                         g.gainDb,     g.kneeFactor,  g.ratio,    g.thresholdDb,
                         g.kneeWidth,  g.kneeLow,     g.kneeHigh, g.slope};
  const double theirs[] = {r.attackCoef, r.releaseCoef, r.envelope, r.sampleRate,
                           r.gainDb,     r.kneeFactor,  r.ratio,    r.thresholdDb,
                           r.kneeWidth,  r.kneeLow,     r.kneeHigh, r.slope};
  for (size_t i = 0; i < std::size(mine); ++i)
    if (!SameBits(mine[i], theirs[i]))
      return "gain computer member " + std::to_string(i);
  if (g.holdCounter != r.holdCounter || g.holdSamples != r.holdSamples)
    return "hold";
  const reference::ReferenceHighPass* sections[] = {&ref.mHighPass5L, &ref.mHighPass5R,
                                                    &ref.mHighPass15L, &ref.mHighPass15R};
  for (int i = 0; i < 4; ++i)
    if (!SameBits(p.highPass(i).ic1eq, sections[i]->ic1eq) ||
        !SameBits(p.highPass(i).ic2eq, sections[i]->ic2eq))
      return "high-pass section " + std::to_string(i);
  const reference::ReferenceHalfBand* halfBands[] = {&ref.mUpsampleL, &ref.mDownsampleL,
                                                     &ref.mUpsampleR, &ref.mDownsampleR};
  for (int i = 0; i < 4; ++i)
  {
    if (!SameBits(p.halfBand(i).denormal, halfBands[i]->offset))
      return "half-band offset " + std::to_string(i);
    for (int k = 0; k < OSAA::taps; ++k)
      if (!SameBits(p.halfBand(i).history[k], halfBands[i]->history[k]))
        return "half-band " + std::to_string(i) + " history " + std::to_string(k);
  }
  return {};
}

// Outputs alone cannot tell a "Bypass" 0 that the block's first read saw (a pass-through block)
// from one that landed on sample 0 (copies, with the chain running on): the end states can.
std::string Settle(const TovrelProbe& p, const ReferenceTovrel& before, const Block& actual,
                   std::vector<Landing>& landings, double rate, ReferenceTovrel* landed)
{
  std::string why = StateDifference(p, *landed);
  for (Landing& l : landings)
  {
    if (why.empty() || (l.at != 0 && l.at != -1))
      continue;
    Landing other = l;
    other.at = l.at == 0 ? -1 : 0;
    std::vector<Landing> trial = landings;
    for (Landing& t : trial)
      if (t.at == l.at && t.idx == l.idx && SameBits(t.plain, l.plain))
        t = other;
    Block candidate(actual.frames());
    const ReferenceTovrel alternative = RunWith(before, actual, trial, rate, &candidate);
    if (FirstDifference(candidate, actual) < 0 && StateDifference(p, alternative).empty())
    {
      landings = trial;
      *landed = alternative;
      why.clear();
    }
  }
  return why;
}

class FastPathMainThread : public ::testing::TestWithParam<ThreadCase>
{
};

constexpr int kFrames = 32768; // longer than a scheduler time slice of a busy machine

// Settings that make the compressor work, delivered by the host, and a first short block.
void Prepare(ClassRig& r, ReferenceTovrel& ref, bool oversampling)
{
  ref.setRecovery(true);
  ref.setMath(audiocheck::PluginMath());
  const Edit working[] = {{ParamIndex::Threshold, 0.55},
                          {ParamIndex::Attack, 0.2},
                          {ParamIndex::Release, 0.3},
                          {ParamIndex::Ratio, 0.5},
                          {ParamIndex::Mix, 0.8},
                          {ParamIndex::Output, 0.6},
                          {ParamIndex::Oversampling, oversampling ? 1.0 : 0.0}};
  for (const Edit& e : working)
    ref.setParam(e.idx, r.change(static_cast<Vst::ParamID>(e.idx), e.normalized));
  Block warm(64);
  for (int ch = 0; ch < 4; ++ch)
    warm.in[ch] = audiocheck::Signal(64, static_cast<unsigned>(ch + 1));
  Block warmRef = warm;
  ASSERT_EQ(r.run(warm), kResultOk);
  audiocheck::RunReference(ref, warmRef, r.rate);
  ASSERT_EQ(FirstDifference(warm, warmRef), -1);
}

Block LongBlock()
{
  Block b(kFrames);
  for (int ch = 0; ch < 4; ++ch)
    b.in[ch] = audiocheck::Signal(kFrames, static_cast<unsigned>(ch + 21), 1.2);
  return b;
}

// ClassRig::run with `started` raised right before the process call, after the input copy, so
// that the edits can be timed from the block's start.
Steinberg::tresult RunFlagged(ClassRig& r, Block& b, std::atomic<bool>& started)
{
  const int n = b.frames();
  for (int c = 0; c < 4; ++c)
    std::copy(b.in[c].begin(), b.in[c].end(), r.in[c].begin());
  r.data.numSamples = n;
  started.store(true);
  const Steinberg::tresult result = r.plug->process(r.data);
  r.changes.clear();
  for (int c = 0; c < 2; ++c)
    std::copy(r.out[c].begin(), r.out[c].begin() + n, b.out[c].begin());
  return result;
}

void SpinFor(std::chrono::nanoseconds wait)
{
  const auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until)
  {
  }
}

TEST_P(FastPathMainThread, EveryChangeLandsAtOneSampleBoundary)
{
  const ThreadCase& c = GetParam();
  // How long the audio thread takes for the block, so that the edits can be timed into it.
  std::chrono::nanoseconds blockTime = std::chrono::nanoseconds::max();
  for (int i = 0; i < 2; ++i)
  {
    ClassRig r(kFrames);
    ASSERT_TRUE(r.ready);
    ReferenceTovrel ref;
    Prepare(r, ref, c.oversampling);
    Block b = LongBlock();
    std::atomic<bool> started{false};
    const auto t0 = std::chrono::steady_clock::now();
    RunFlagged(r, b, started);
    blockTime = std::min(blockTime, std::chrono::steady_clock::now() - t0);
  }

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Up to four trials whose edits all land inside the block, each at other samples; at least
  // one, or the test has shown nothing. Every trial, wherever its edits land, must match.
  constexpr int kWanted = 4;
  int allInside = 0;
  // The block takes longer on a busy machine: the wait before the first edit follows where the
  // edits of the trials before landed.
  double scale = 1.0;
  for (int trial = 0; trial < 120 && allInside < kWanted; ++trial)
  {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ClassRig r(kFrames);
    ASSERT_TRUE(r.ready);
    ReferenceTovrel ref;
    Prepare(r, ref, c.oversampling);
    std::vector<Landing> pending;
    for (const Edit& e : c.edits)
      pending.push_back({0, e.idx, r.plug->GetParam(e.idx)->FromNormalized(e.normalized)});

    Block b = LongBlock();
    const Block input = b;
    std::atomic<bool> started{false};
    std::thread audio([&] { RunFlagged(r, b, started); });
    while (!started.load())
      std::this_thread::yield();
    // The first edit somewhere in the first half of the block, the others some samples apart.
    const auto wait = blockTime * scale;
    SpinFor(std::chrono::duration_cast<std::chrono::nanoseconds>(wait * (0.1 + 0.4 * unit(rng))));
    for (size_t e = 0; e < c.edits.size(); ++e)
    {
      if (e > 0)
        SpinFor(std::chrono::duration_cast<std::chrono::nanoseconds>(wait / 12));
      // The editor's path, on the main thread.
      r.plug->SetParameterValue(c.edits[e].idx, c.edits[e].normalized);
    }
    audio.join();

    Block actual = input;
    actual.out[0] = b.out[0];
    actual.out[1] = b.out[1];
    ReferenceTovrel landed;
    std::vector<Landing> landings = FindLandings(ref, actual, pending, r.rate, &landed);
    ASSERT_EQ(landings.size(), c.edits.size()) << "the block matches no set of landing points";
    const std::string why = Settle(r.probe, ref, actual, landings, r.rate, &landed);
    EXPECT_TRUE(why.empty()) << "the instance's state differs from the reference's: " << why;

    int inside = 0;
    int before = 0;
    for (const Landing& l : landings)
    {
      inside += l.at > 0 && l.at < kFrames ? 1 : 0;
      before += l.at <= 0 ? 1 : 0;
    }
    // An edit after the block's last read may also have come after the block.
    if (inside + before == static_cast<int>(landings.size()))
    {
      EXPECT_EQ(r.plug->GetLatency(), landed.latency());
    }
    allInside += inside == static_cast<int>(landings.size()) ? 1 : 0;
    if (before > 0)
      scale *= 1.5;
    else if (inside < static_cast<int>(landings.size()))
      scale /= 1.5;
  }
  EXPECT_GE(allInside, 1) << "no trial landed all its edits inside the block";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FastPathMainThread,
    ::testing::Values(ThreadCase{"Threshold", true, {{ParamIndex::Threshold, 0.2}}},
                      ThreadCase{"Attack", true, {{ParamIndex::Attack, 0.9}}},
                      ThreadCase{"Release", false, {{ParamIndex::Release, 0.01}}},
                      ThreadCase{"Ratio", true, {{ParamIndex::Ratio, 1.0}}},
                      ThreadCase{"Mix", false, {{ParamIndex::Mix, 0.25}}},
                      ThreadCase{"Output", true, {{ParamIndex::Output, 0.1}}},
                      ThreadCase{"ExternalSidechain", true, {{ParamIndex::ExternalSidechain, 1.0}}},
                      ThreadCase{"OversamplingOn", false, {{ParamIndex::Oversampling, 1.0}}},
                      ThreadCase{"OversamplingOff", true, {{ParamIndex::Oversampling, 0.0}}},
                      ThreadCase{"Bypass", true, {{ParamIndex::Bypass, 0.0}}},
                      ThreadCase{"SeveralInTurn",
                                 true,
                                 {{ParamIndex::Mix, 0.4},
                                  {ParamIndex::Ratio, 0.9},
                                  {ParamIndex::Oversampling, 0.0},
                                  {ParamIndex::Threshold, 0.1},
                                  {ParamIndex::Oversampling, 1.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
