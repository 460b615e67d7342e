#pragma once

namespace iplug
{

// The plug-in's fixed configuration, handed to the framework by the plug-in's constructor.
// Texts must outlive the construction of the plug-in (string literals do); the framework copies
// what it keeps.
struct Config
{
  int nParams;
  int nPresets;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* mfrName;
  int vendorVersion; // major << 16 | minor << 8 | revision
  int uniqueID;      // four-character plug-in code, first character most significant
  int mfrID;         // four-character maker code, likewise
  int latency;
  bool plugDoesMidiIn;
  bool plugDoesMidiOut;
  bool plugDoesMPE;
  bool plugDoesChunks;
  int plugType; // EIPlugPluginType
  bool plugHasUI;
  int plugWidth;
  int plugHeight;
  int plugMinWidth;
  int plugMaxWidth;
  int plugMinHeight;
  int plugMaxHeight;
  bool plugHostResize;
  const char* bundleID;

  Config(int nParams, int nPresets, const char* channelIOStr, const char* pluginName,
         const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
         int latency, bool plugDoesMidiIn, bool plugDoesMidiOut, bool plugDoesMPE,
         bool plugDoesChunks, int plugType, bool plugHasUI, int plugWidth, int plugHeight,
         int plugMinWidth, int plugMaxWidth, int plugMinHeight, int plugMaxHeight,
         bool plugHostResize, const char* bundleID)
      : nParams(nParams), nPresets(nPresets), channelIOStr(channelIOStr), pluginName(pluginName),
        productName(productName), mfrName(mfrName), vendorVersion(vendorVersion),
        uniqueID(uniqueID), mfrID(mfrID), latency(latency), plugDoesMidiIn(plugDoesMidiIn),
        plugDoesMidiOut(plugDoesMidiOut), plugDoesMPE(plugDoesMPE), plugDoesChunks(plugDoesChunks),
        plugType(plugType), plugHasUI(plugHasUI), plugWidth(plugWidth), plugHeight(plugHeight),
        plugMinWidth(plugMinWidth), plugMaxWidth(plugMaxWidth), plugMinHeight(plugMinHeight),
        plugMaxHeight(plugMaxHeight), plugHostResize(plugHostResize), bundleID(bundleID)
  {
  }
};

} // namespace iplug
