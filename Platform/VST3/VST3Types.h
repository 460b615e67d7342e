#pragma once

// Basic types and result codes of the VST3 binary interface on Linux x86-64.

#include <cstddef>
#include <cstdint>

namespace Steinberg
{

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using UCoord = int32;
using tresult = int32;

// A 16-byte identifier. Plain char so that it passes as an FIDString.
using TUID = char8[16];

// Result codes as Linux hosts expect them (not the Windows HRESULT values).
enum : tresult
{
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6
};

static_assert(sizeof(TUID) == 16);
static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(tresult) == 4);

} // namespace Steinberg
