// tovrel process: an audio file through the plug-in, as an offline host renders it.

#include "Arguments.h"
#include "BusLayout.h"
#include "Command.h"
#include "DefaultPlugin.h"
#include "FileRenderer.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "OutputFormat.h"
#include "ParameterList.h"
#include "PluginHost.h"
#include "ProgressBar.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "ToolError.h"

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace tovrel
{

namespace
{

constexpr std::string_view usage =
    R"(tovrel process IN OUT [--sidechain SC] [--set NAME=VALUE ...] [--block N] [--bits 32|64]
               [--plugin PATH]
  Plays the audio file IN (WAV, FLAC, AIFF, ...; mono or stereo) through the plug-in at IN's
  sample rate and writes OUT in line with IN and of its length: the plug-in's latency is
  compensated. OUT's container follows its extension (else IN's; .ogg and .oga are Vorbis,
  .opus Opus, .mp3 MPEG layer III; an extension of no container that can be written is
  refused) and keeps IN's sample encoding where it can (else 32-bit float, or 24-bit PCM in
  FLAC); integer samples are clipped at full scale. WAV beyond 4 GiB is written as RF64. OUT
  appears only when complete; an existing file keeps its permissions, a symbolic link leads
  to the file written, a device such as /dev/null is written into. Prints the peak and RMS
  levels of IN and OUT.
  --sidechain SC    a file of IN's sample rate and length for the plug-in's sidechain input
  --set NAME=VALUE  a parameter by its title (or numeric id) and plain value, as "tovrel info"
                    lists them; given in the first block
  --block N         frames per block, 1 to 65536 (default 512)
  --bits 32|64      sample size (default 64 when the plug-in can, else 32)
  --plugin PATH     the .vst3 bundle (default: the Tovrel bundle of this build, else
                    ~/.vst3/Tovrel.vst3))";

const char* channelName(int channels)
{
  return channels == 1 ? "mono" : "stereo";
}

void checkChannels(const SoundFileReader& file)
{
  if (file.channels() != 1 && file.channels() != 2)
    throw ToolError(file.path() + " has " + std::to_string(file.channels()) +
                    " channels; only mono and stereo files can be played");
}

int chooseSampleSize(IAudioProcessor& processor, const std::optional<std::string>& bits)
{
  const bool can64 = processor.canProcessSampleSize(kSample64) == kResultTrue;
  const bool can32 = processor.canProcessSampleSize(kSample32) == kResultTrue;
  if (!bits)
    return can64 ? kSample64 : kSample32;
  if (*bits == "64")
  {
    if (!can64)
      throw ToolError("the plug-in cannot process 64-bit samples");
    return kSample64;
  }
  if (*bits == "32")
  {
    if (!can32)
      throw ToolError("the plug-in cannot process 32-bit samples");
    return kSample32;
  }
  throw ToolError("--bits must be 32 or 64, not \"" + *bits + "\"");
}

int run(const std::vector<std::string>& words)
{
  const Arguments args(words, {"sidechain", "set", "block", "bits", "plugin"});
  if (args.positionals().size() != 2)
    throw ToolError("expected IN and OUT; see \"tovrel help\"");
  const std::string& inPath = args.positionals()[0];
  const std::string& outPath = args.positionals()[1];
  const int blockSize = static_cast<int>(
      args.value("block") ? parseWholeNumber(*args.value("block"), "--block", 1, 65536) : 512);

  SoundFileReader input(inPath);
  checkChannels(input);
  std::unique_ptr<SoundFileReader> sidechain;
  if (const auto scPath = args.value("sidechain"))
  {
    sidechain = std::make_unique<SoundFileReader>(*scPath);
    checkChannels(*sidechain);
    if (sidechain->sampleRate() != input.sampleRate())
      throw ToolError("sidechain " + *scPath + " has " + std::to_string(sidechain->sampleRate()) +
                      " Hz, " + inPath + " has " + std::to_string(input.sampleRate()) + " Hz");
    if (sidechain->frames() != input.frames())
      throw ToolError("sidechain " + *scPath + " is " + std::to_string(sidechain->frames()) +
                      " frames long, " + inPath + " is " + std::to_string(input.frames()));
  }

  PluginHost host(args.value("plugin").value_or(defaultPluginPath()));
  const ParameterList parameters(*host.plugin().controller());
  const auto changes = parameters.parseSettings(args.values("set"));
  const int sampleSize = chooseSampleSize(*host.plugin().processor(), args.value("bits"));
  const BusLayout layout =
      BusLayout::negotiate(host.plugin(), input.channels(), sidechain ? sidechain->channels() : 0);

  const int format =
      chooseOutputFormat(outPath, input.format(), input.sampleRate(), input.channels());
  Interruption::install();
  OutputFile file(outPath);
  SoundFileWriter output(file, outPath, format, input.sampleRate(), input.channels(),
                         static_cast<uint64_t>(input.frames()));
  const auto total = static_cast<uint64_t>(input.frames());
  ProgressBar bar(total, static_cast<uint64_t>(input.sampleRate()) * 30);
  const auto started = std::chrono::steady_clock::now();
  FileRenderer renderer(host, layout, sampleSize, blockSize);
  const RenderReport report = renderer.run(input, sidechain.get(), output, changes,
                                           [&](uint64_t done) { bar.update(done); });
  bar.finish();
  output.finish();
  file.commit();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const double duration = static_cast<double>(total) / input.sampleRate();
  std::printf("in:        %s (%d Hz, %s, %.3f s, %s)  peak %s  RMS %s\n", inPath.c_str(),
              input.sampleRate(), channelName(input.channels()), duration,
              describeFormat(input.format()).c_str(), formatDb(report.input.peakDb()).c_str(),
              formatDb(report.input.rmsDb()).c_str());
  if (sidechain)
    std::printf("sidechain: %s (%s)\n", sidechain->path().c_str(),
                channelName(sidechain->channels()));
  std::printf("out:       %s (%s)  peak %s  RMS %s", outPath.c_str(),
              describeFormat(output.format()).c_str(), formatDb(report.output.peakDb()).c_str(),
              formatDb(report.output.rmsDb()).c_str());
  if (isIntegerFormat(format) && report.output.overs() > 0)
    std::printf(", %llu samples clipped", static_cast<unsigned long long>(report.output.overs()));
  std::printf("\nplug-in:   %s, layout %s, %d-bit, blocks of %d, latency %llu samples%s\n",
              host.name().c_str(), layout.name().c_str(), sampleSize == kSample64 ? 64 : 32,
              blockSize, static_cast<unsigned long long>(report.latency),
              report.latency ? " compensated" : "");
  std::printf("time:      %.2f s", seconds);
  if (seconds > 0.0 && duration > 0.0)
    std::printf(" (%.0fx real time)", duration / seconds);
  std::printf("\n");
  return 0;
}

const Command::Registration registration({"process", usage, run});

} // namespace

} // namespace tovrel
