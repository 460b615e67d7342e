#pragma once

namespace iplug
{

// Where a parameter change comes from; passed to the change hooks.
enum EParamSource
{
  kReset = 0,        // initialisation: every parameter at its default
  kHost = 1,         // the host's automation or controller
  kPresetRecall = 2, // a state or preset load
  kUI = 3,           // an edit in the editor
  kDelegate = 4,     // the plug-in's own code
  kUnknown = 5
};

// Direction of a bus or of a channel slot.
enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// What kind of plug-in a configuration describes.
enum EIPlugPluginType
{
  kEffect = 0,
  kInstrument = 1,
  kMIDIEffect = 2
};

// Host identifiers. The numbers are the framework's own and never change; the order in which
// LookUpHost tests the names differs from this numbering (see IPlugUtilities.cpp).
enum EHost
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostTracktion = 10,
  kHostNTracks = 11,
  kHostMelodyneStudio = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostBias = 19,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostRenoise = 29,
  kHostOpenMPT = 30,
  kHostWaveLab = 31,
  kHostWaveLabElements = 32,
  kHostTwistedWave = 33,
  kHostBitwig = 34,
  kHostReason = 35,
  kHostGoldWave = 36,
  kHostWaveform = 37,
  kHostAudacity = 38,
  kHostAcoustica = 39,
  kHostPluginDoctor = 40,
  kHostiZotopeRX = 41,
  kHostSAVIHost = 42,
  kHostBlueCat = 43,
  kHostWWW = 44,
  kHostMixbus = 45
};

// Sizes of the fixed text fields of a parameter, terminating NUL included.
constexpr int kMaxParamNameLen = 32;
constexpr int kMaxParamLabelLen = 32;
constexpr int kMaxParamGroupLen = 32;
constexpr int kMaxParamDisplayLen = 32;

// Processing defaults until the host sets processing up.
constexpr double kDefaultSampleRate = 44100.0;
constexpr int kDefaultBlockSize = 1024;

// Room reserved for the bypass delay line unless the plug-in asks for another amount.
constexpr int kDefaultMaxLatency = 4096;

// Channel count of a bus written as "*" in a channel layout list: any count matches it.
constexpr int kWildcardChannels = -1;

// Largest channel count of one bus that a channel layout list may give.
constexpr int kMaxBusChannels = 128;

} // namespace iplug
