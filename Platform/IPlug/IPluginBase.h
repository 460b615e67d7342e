#pragma once

#include <string>
#include <vector>

#include "IGraphicsEditorDelegate.h"
#include "IPlugConfig.h"
#include "IPlugStructs.h"

namespace iplug
{

// The format-independent base of a plug-in: the configuration values the framework keeps, and
// the saved state of the parameters. Main thread throughout.
class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  // Main thread. Creates config.nParams parameters at the framework's defaults, config.nPresets
  // empty preset slots, and takes the editor size limits from the configuration.
  explicit IPluginBase(const Config& config);
  ~IPluginBase() override;

  // Any thread. The configuration as the framework keeps it.
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  int GetPluginVersion() const { return mVersion; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  EIPlugPluginType GetPluginType() const { return mPluginType; }
  bool IsInstrument() const { return mPluginType == kInstrument; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool DoesMPE() const { return mDoesMPE; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool HasUI() const { return mHasUI; }
  bool GetHostResizeEnabled() const { return mHostResize; }
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }

  // Main thread. The preset slots; nothing fills them, and no host sees them.
  int NPresets() const { return static_cast<int>(mPresetNames.size()); }
  // Null for an index out of range.
  const char* GetPresetName(int idx) const;

  // Main thread. Appends each parameter's plain value as a 64-bit float, in index order.
  // Always true.
  bool SerializeParams(IByteChunk& chunk) const;

  // Main thread. Reads one 64-bit float per parameter, in index order, from startPos, while the
  // position is not -1: a stepped parameter's value is rounded to its step (halves away from
  // zero), then every value is clamped to its range. When the data ends inside a value, that
  // parameter and all later ones keep their values. Then, in every case, OnParamReset with
  // kPresetRecall. Returns the position after the last value read, or -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // Main thread. The saved state: by default the parameters alone. Plug-ins that keep more
  // override both. SerializeState returns false when it could not write the state;
  // UnserializeState returns the position after the state, or -1.
  virtual bool SerializeState(IByteChunk& chunk) const;
  virtual int UnserializeState(const IByteChunk& chunk, int startPos);

  // Main thread. The state of a separate VST3 controller: empty for a single component.
  virtual bool SerializeVST3CtrlrState(IByteChunk& chunk) const;
  virtual int UnserializeVST3CtrlrState(const IByteChunk& chunk, int startPos);

private:
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  int mVersion;
  int mUniqueID;
  int mMfrID;
  EIPlugPluginType mPluginType;
  bool mDoesMIDIIn;
  bool mDoesMIDIOut;
  bool mDoesMPE;
  bool mStateChunks;
  bool mHasUI;
  bool mHostResize;
  int mEditorWidth;
  int mEditorHeight;
  std::vector<std::string> mPresetNames;
};

} // namespace iplug
