#include "IPlugUtilities.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace iplug
{

namespace
{

struct HostKeyword
{
  const char* mKeyword;
  EHost mHost;
};

// Test order. It differs from the numbering of EHost in two ways: a name that contains a
// shorter keyword comes before it ("wavelab elements" before "wavelab"), and the generic words
// "standalone" and "www" come last, so that a real host's own keyword wins over them.
constexpr HostKeyword kHostKeywords[] = {
    {"reaper", kHostReaper},
    {"protools", kHostProTools},
    {"cubase", kHostCubase},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"vegas", kHostVegas},
    {"fruity", kHostFL},
    {"samplitude", kHostSamplitude},
    {"live", kHostAbletonLive},
    {"tracktion", kHostTracktion},
    {"ntracks", kHostNTracks},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"bias", kHostBias},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"garageband", kHostGarageBand},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"ardour", kHostArdour},
    {"renoise", kHostRenoise},
    {"openmpt", kHostOpenMPT},
    {"wavelab elements", kHostWaveLabElements},
    {"wavelab", kHostWaveLab},
    {"twistedwave", kHostTwistedWave},
    {"bitwig studio", kHostBitwig},
    {"reason", kHostReason},
    {"gwvst", kHostGoldWave},
    {"waveform", kHostWaveform},
    {"audacity", kHostAudacity},
    {"acoustica", kHostAcoustica},
    {"plugindoctor", kHostPluginDoctor},
    {"izotope rx", kHostiZotopeRX},
    {"savihost", kHostSAVIHost},
    {"blue cat's vst host", kHostBlueCat},
    {"mixbus", kHostMixbus},
    {"standalone", kHostStandalone},
    {"www", kHostWWW},
};

} // namespace

EHost LookUpHost(const char* hostName)
{
  if (!hostName)
    return kHostUnknown;
  std::string lower(hostName);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const HostKeyword& entry : kHostKeywords)
    if (lower.find(entry.mKeyword) != std::string::npos)
      return entry.mHost;
  return kHostUnknown;
}

int RoundToInt(double v)
{
  if (std::isnan(v))
    return 0;
  // Limited before the conversion, which is undefined for values beyond the range.
  const double r = std::round(v);
  if (r >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (r <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(r);
}

} // namespace iplug
