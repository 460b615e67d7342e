#pragma once

// Tovrel's fixed settings: names, codes, version, the accepted channel layouts and the editor
// size, in one place for the plug-in class and the module glue.

#include <cstdint>

namespace tovrel
{

// A four-character code as one 32-bit word, first character in the most significant byte.
constexpr std::uint32_t FourCC(const char (&code)[5])
{
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr const char* kPluginName = "Tovrel";
constexpr const char* kProductName = "Tovrel";
constexpr const char* kMakerName = "Quillmere";
constexpr const char* kMakerWebAddress = "https://quillmere.example";
constexpr const char* kMakerEmail = "support@quillmere.example";
constexpr const char* kBundleID = "example.quillmere.vst3.Tovrel";

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;
constexpr int kVendorVersion = kVersionMajor << 16 | kVersionMinor << 8 | kVersionRevision;
constexpr const char* kVersionText = "1.0.0";

constexpr std::uint32_t kPluginCode = FourCC("Tvr1");
constexpr std::uint32_t kMakerCode = FourCC("Qmre");

// The class identifier's four words; the last two are the maker and plug-in codes.
constexpr std::uint32_t kClassIdWord1 = 0xF2AEE70D;
constexpr std::uint32_t kClassIdWord2 = 0x00DE4F4E;
constexpr std::uint32_t kClassIdWord3 = kMakerCode;
constexpr std::uint32_t kClassIdWord4 = kPluginCode;

constexpr const char* kSubCategories = "Fx|Dynamics";
constexpr const char* kSdkVersionText = "VST 3.7.6";

constexpr int kParamCount = 10;
constexpr int kPresetCount = 1;
constexpr const char* kChannelIO = "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2";

// Latency reported while oversampling: the two half-band filters' group delay at the host rate.
constexpr int kOversamplingLatency = 64;

constexpr int kEditorWidth = 416;
constexpr int kEditorHeight = 778;
constexpr int kEditorMinWidth = kEditorWidth / 2;
constexpr int kEditorMaxWidth = kEditorWidth * 2;
constexpr int kEditorMinHeight = kEditorHeight / 2;
constexpr int kEditorMaxHeight = kEditorHeight * 2;
constexpr int kEditorFps = 60;
constexpr float kEditorScale = 1.f;

} // namespace tovrel
