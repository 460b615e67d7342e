#pragma once

// The saved state's 96 bytes, written and read field by field at their offsets, so that tests
// build chunks and take saved ones apart without going through the plug-in.

#include "HostRig.h"

#include <array>
#include <cstring>

namespace bundle
{

using Values = std::array<double, 10>;

struct State
{
  Steinberg::int32 width = 0;
  Steinberg::int32 height = 0;
  float scale = 0.f;
  Values values{};
  Steinberg::int32 flag = 0;
};

constexpr size_t kStateSize = 96;
constexpr size_t kFlagOffset = 92;
constexpr size_t ValueOffset(size_t index)
{
  return 12 + 8 * index;
}

// "Threshold" 10 dB, "Attack" 10 ms, "Release" 100 ms, "Ratio" 4, "Mix" 100 %, "Output" 0 dB,
// meter 0, "External Sidechain" 0, "Bypass" 1, "Oversampling" 0.
inline const Values kDefaults = {10.0, 10.0, 100.0, 4.0, 100.0, 0.0, 0.0, 0.0, 1.0, 0.0};

template <class T>
void Put(Bytes& bytes, size_t offset, T value)
{
  if (bytes.size() < offset + sizeof(T))
    bytes.resize(offset + sizeof(T));
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <class T>
T Get(const Bytes& bytes, size_t offset)
{
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

inline Bytes Encode(const State& s)
{
  Bytes bytes(kStateSize, 0);
  Put(bytes, 0, s.width);
  Put(bytes, 4, s.height);
  Put(bytes, 8, s.scale);
  for (size_t i = 0; i < 10; ++i)
    Put(bytes, ValueOffset(i), s.values[i]);
  Put(bytes, kFlagOffset, s.flag);
  return bytes;
}

// Needs at least 96 bytes.
inline State Decode(const Bytes& bytes)
{
  State s;
  s.width = Get<Steinberg::int32>(bytes, 0);
  s.height = Get<Steinberg::int32>(bytes, 4);
  s.scale = Get<float>(bytes, 8);
  for (size_t i = 0; i < 10; ++i)
    s.values[i] = Get<double>(bytes, ValueOffset(i));
  s.flag = Get<Steinberg::int32>(bytes, kFlagOffset);
  return s;
}

} // namespace bundle
