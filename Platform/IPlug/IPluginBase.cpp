/*
 * Copies a plug-in's configuration into members and turns its parameter values into bytes and
 * back. SerializeState and UnserializeState forward to the parameter pair, which an override can
 * call too. The data holds doubles with no count or names, so parameter order alone gives them
 * meaning: inserting or reordering parameters makes older states load into the wrong ones.
 */
#include "IPluginBase.h"

#include <cmath>

namespace iplug
{

namespace
{
// Building a std::string from a null pointer is undefined, so a null name becomes an empty one.
const char* OrEmpty(const char* str)
{
  return str ? str : "";
}
} // namespace

IPluginBase::IPluginBase(const Config& config)
    : IGEditorDelegate(config.nParams), mPluginName(OrEmpty(config.pluginName)),
      mProductName(OrEmpty(config.productName)), mMfrName(OrEmpty(config.mfrName)),
      mBundleID(OrEmpty(config.bundleID)), mVersion(config.vendorVersion),
      mUniqueID(config.uniqueID), mMfrID(config.mfrID),
      mPluginType(static_cast<EIPlugPluginType>(config.plugType)),
      mDoesMIDIIn(config.plugDoesMidiIn), mDoesMIDIOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE), mStateChunks(config.plugDoesChunks), mHasUI(config.plugHasUI),
      mHostResize(config.plugHostResize), mEditorWidth(config.plugWidth),
      mEditorHeight(config.plugHeight)
{
  for (int i = 0; i < config.nPresets; ++i)
    mPresetNames.emplace_back("empty");
  SetEditorSizeLimits(config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight,
                      config.plugMaxHeight);
}

IPluginBase::~IPluginBase() = default;

const char* IPluginBase::GetPresetName(int idx) const
{
  return idx >= 0 && idx < NPresets() ? mPresetNames[static_cast<size_t>(idx)].c_str() : nullptr;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = GetParam(i)->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  // With three parameters and 20 bytes read from 0, pos goes 8, 16, then -1: two are set and the
  // third keeps its value.
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    // A value cut short is not read, and a NaN is no value: that parameter keeps its value.
    if (pos >= 0 && !std::isnan(value))
      GetParam(i)->Set(value);
  }
  // Needed after a short read too, as earlier parameters may already have changed.
  OnParamReset(kPresetRecall);
  return pos;
}

bool IPluginBase::SerializeState(IByteChunk& chunk) const
{
  return SerializeParams(chunk);
}

int IPluginBase::UnserializeState(const IByteChunk& chunk, int startPos)
{
  return UnserializeParams(chunk, startPos);
}

bool IPluginBase::SerializeVST3CtrlrState(IByteChunk&) const
{
  return true;
}

int IPluginBase::UnserializeVST3CtrlrState(const IByteChunk&, int startPos)
{
  // Nothing was written, so the position stays where it was.
  return startPos;
}

} // namespace iplug
