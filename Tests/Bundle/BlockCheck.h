#pragma once

// Test material and the comparison of the bundle's output with the reference (copies bit for
// bit, processed samples within the vector math's tolerance), for 64-bit processing and for
// 32-bit processing (where the host's channels are floats).

#include "HostRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bundle
{

constexpr int kMaterialFrames = 1 << 15;

// Main left, right, sidechain left, right: drum-like bursts, every sample exact as a float.
inline const std::vector<double>& MaterialChannel(int c)
{
  static const std::vector<double> channel[4] = {
      audiocheck::Signal(kMaterialFrames, 11), audiocheck::Signal(kMaterialFrames, 12, 1.1),
      audiocheck::Signal(kMaterialFrames, 13, 1.6), audiocheck::Signal(kMaterialFrames, 14, 0.9)};
  return channel[c];
}

// n frames from `start` (wrapping round the material).
inline audiocheck::Block Material(int start, int n)
{
  audiocheck::Block b(n);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < n; ++i)
      b.in[c][static_cast<size_t>(i)] =
          MaterialChannel(c)[static_cast<size_t>((start + i) % kMaterialFrames)];
  return b;
}

// Expects the first `channels` outputs of `actual` to match the reference's last block.
inline void ExpectOutputs(const HostRig& r, const audiocheck::Block& actual,
                          const audiocheck::Block& expected, const reference::ReferenceTovrel& ref,
                          int channels, const std::string& what)
{
  const bool asFloat = r.sampleSize == Steinberg::Vst::kSample32;
  for (int c = 0; c < channels; ++c)
  {
    const long at = audiocheck::FirstMismatch(actual.out[c], expected.out[c], ref, asFloat);
    EXPECT_EQ(at, -1) << what << ", output " << c << ": "
                      << audiocheck::DescribeMismatchAt(at, actual.out[c], expected.out[c]);
  }
}

// One block through the plug-in and the reference. `heard` is what the plug-in's block routine
// should read (channels the host does not deliver to it zeroed); the host's buffers get `given`.
inline void ExpectBlockLikeReference(HostRig& r, reference::ReferenceTovrel& ref,
                                     const audiocheck::Block& given, const audiocheck::Block& heard,
                                     int outputs, const std::string& what)
{
  audiocheck::Block b = given;
  audiocheck::Block expected = heard;
  ASSERT_EQ(r.run(b), Steinberg::kResultOk) << what;
  audiocheck::RunReference(ref, expected, r.sampleRate);
  ExpectOutputs(r, b, expected, ref, outputs, what);
}

inline void ExpectBlockLikeReference(HostRig& r, reference::ReferenceTovrel& ref,
                                     const audiocheck::Block& material, const std::string& what)
{
  ExpectBlockLikeReference(r, ref, material, material, 2, what);
}

// The block with the channels the plug-in should not hear zeroed: in[c] is kept where keep[c].
inline audiocheck::Block Heard(audiocheck::Block b, std::initializer_list<bool> keep)
{
  int c = 0;
  for (bool k : keep)
  {
    if (!k)
      std::fill(b.in[c].begin(), b.in[c].end(), 0.0);
    ++c;
  }
  return b;
}

inline double Rms(const std::vector<double>& x)
{
  double sum = 0.0;
  for (double v : x)
    sum += v * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

} // namespace bundle
