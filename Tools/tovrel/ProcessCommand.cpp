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
#include "Warning.h"

#include <cctype>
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
  --set NAME=VALUE  a parameter by its title (or numeric id, for a title that several share)
                    and plain value in decimal notation (a switch: one of its steps), as
                    "tovrel info" lists them; given in the first block
  --block N         frames per block, 1 to 65536 (default 512)
  --bits 32|64      sample size (default 64 when the plug-in can, else 32)
  --plugin PATH     the .vst3 bundle (default: the Tovrel bundle of this build, else
                    ~/.vst3/Tovrel.vst3))";

const char* channelName(int channels)
{
  return channels == 1 ? "mono" : "stereo";
}

// Run on both IN and the sidechain before the plug-in loads. channelName relies on it, since it
// calls every count but 1 stereo.
void checkChannels(const SoundFileReader& file)
{
  if (file.channels() != 1 && file.channels() != 2)
    throw ToolError(file.path() + " has " + std::to_string(file.channels()) +
                    " channels; only mono and stereo files can be played");
}

// Without --bits the 64-bit size wins when the plug-in offers it, and 32-bit is the fallback. An
// explicit choice is never swapped for the other size: it throws when the plug-in refuses it.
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

// The plug-in's switch that keys the compressor from the sidechain ("External Sidechain"), by
// its title; null when it has none.
const ParameterEntry* sidechainSwitch(const ParameterList& parameters)
{
  // The first writable two-state parameter whose title contains "sidechain" wins. The returned
  // pointer refers into the list that parameters owns, so it must not outlive it.
  for (const auto& entry : parameters.entries())
  {
    // A lower-case copy makes the match ignore case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold for UTF-8 bytes.
    std::string title = entry.title;
    for (char& c : title)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (entry.info.stepCount == 1 && !(entry.info.flags & ParameterInfo::kIsReadOnly) &&
        title.find("sidechain") != std::string::npos)
      return &entry;
  }
  return nullptr;
}

// A sidechain file that the plug-in will not listen to, or a key from a sidechain that is not
// there.
void checkSidechainUse(const ParameterList& parameters, IEditController& controller,
                       const std::vector<ParameterChange>& changes,
                       const SoundFileReader* sidechain)
{
  const ParameterEntry* entry = sidechainSwitch(parameters);
  if (!entry)
    return;
  // Starts from the controller's current value and lets the settings override it, the last one for
  // this id winning, because the changes have not yet been given to the plug-in when this runs. A
  // two-state switch counts as on from 0.5 up.
  double value = controller.getParamNormalized(entry->info.id);
  for (const auto& change : changes)
    if (change.id == entry->info.id)
      value = change.normalized;
  const std::string title = "\"" + entry->title + "\"";
  // title already carries its quotes, so the hint cuts off the last one and puts it back after the
  // value: "External Sidechain" becomes "External Sidechain=1".
  if (sidechain && value < 0.5)
    warn("process", "--sidechain " + sidechain->path() + " goes unheard while " + title +
                        " is 0: the plug-in keys from the input (--set " +
                        title.substr(0, title.size() - 1) + "=1\" keys from the sidechain)");
  if (!sidechain && value >= 0.5)
    warn("process", title + " is 1 but no --sidechain is given: the plug-in keys from silence");
}

void warnOfPromise(const SoundFileReader& file)
{
  // Asked after the render, when the file has been read; an empty promisedFrames means no warning.
  if (const auto promised = file.promisedFrames())
    warn("process", file.path() + ": its header promises " + std::to_string(*promised) +
                        " frames, the file holds " + std::to_string(file.framesRead()) +
                        "; those were processed");
}

// ", 2 non-finite samples ...", or nothing.
std::string nonFiniteText(uint64_t count, const char* what)
{
  return count ? ", " + counted(count, "non-finite sample") + what : "";
}

// "155x", "1.5x", "0.0021x": two significant digits below 10.
std::string speedText(double factor)
{
  char text[32];
  // 155.3 prints as 155x, where %.2g would give 1.6e+02x. 9.96 still takes the %.2g branch and
  // rounds to 10x, so the two formats meet without a gap.
  std::snprintf(text, sizeof(text), factor >= 10.0 ? "%.0fx" : "%.2gx", factor);
  return text;
}

// Goes from checks to lasting effects: arguments and input files first, then the plug-in and its
// settings, then the output format, and only then the output file. A mistake found in the earlier
// steps therefore throws before OUT is opened. Rendering, finishing and committing follow in that
// order, and the report comes last, so it describes a file already in place.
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
    // The plug-in runs at IN's sample rate, so a sidechain at another rate, say 44100 against
    // 48000 Hz, is refused rather than resampled.
    if (sidechain->sampleRate() != input.sampleRate())
      throw ToolError("sidechain " + *scPath + " has " + std::to_string(sidechain->sampleRate()) +
                      " Hz, " + inPath + " has " + std::to_string(input.sampleRate()) + " Hz");
    // Streams tell their lengths only at their ends.
    if (sidechain->frames() && input.frames() && *sidechain->frames() != *input.frames())
      throw ToolError("sidechain " + *scPath + " is " + std::to_string(*sidechain->frames()) +
                      " frames long, " + inPath + " is " + std::to_string(*input.frames()));
  }

  PluginHost host(args.value("plugin").value_or(defaultPluginPath()));
  IEditController& controller = *host.plugin().controller();
  // parameters keeps a reference to the controller, which comes from host, so host has to be
  // declared before it and destroyed after it.
  const ParameterList parameters(controller);
  const auto changes = parameters.parseSettings(args.values("set"));
  const int sampleSize = chooseSampleSize(*host.plugin().processor(), args.value("bits"));
  const BusLayout layout =
      BusLayout::negotiate(host.plugin(), input.channels(), sidechain ? sidechain->channels() : 0);

  const int format =
      chooseOutputFormat(outPath, input.format(), input.sampleRate(), input.channels());
  checkSidechainUse(parameters, controller, changes, sidechain.get());
  Interruption::install();
  OutputFile file(outPath);
  // Built on file, so it is declared after it and destroyed before it. input.frames() may be empty
  // for a stream, whose length is known only at its end.
  SoundFileWriter output(file, outPath, format, input.sampleRate(), input.channels(),
                         input.frames());
  // The threshold is 30 seconds of audio, 1440000 frames at 48 kHz. A stream of unknown length
  // counts as 0 and so gets no bar.
  ProgressBar bar(input.frames().value_or(0), static_cast<uint64_t>(input.sampleRate()) * 30);
  const auto started = std::chrono::steady_clock::now();
  FileRenderer renderer(host, layout, sampleSize, blockSize);
  const RenderReport report = renderer.run(input, sidechain.get(), output, changes,
                                           [&](uint64_t done) { bar.update(done); });
  bar.finish();
  // finish has to precede commit: the writer must complete the contents before the file is put in
  // place.
  output.finish();
  file.commit();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  warnOfPromise(input);
  if (sidechain)
    warnOfPromise(*sidechain);
  if (report.input.nonFinite())
    warn("process", inPath + " holds " + counted(report.input.nonFinite(), "non-finite sample") +
                        " (NaN or infinity), which the plug-in got as they are");
  // Tells whether the writer had to replace NaN or infinity. Both the warning and the "out:" line
  // choose their words by it, so that they agree.
  const bool replaced = output.replacedSamples() > 0;
  if (report.output.nonFinite())
    warn(
        "process",
        "the plug-in put out " + counted(report.output.nonFinite(), "non-finite sample") +
            (replaced ? ", written as 0 (NaN) or full scale (infinity)" : ", written as they are"));

  const double duration = static_cast<double>(report.inputFrames) / input.sampleRate();
  std::printf("in:        %s (%d Hz, %s, %.3f s, %s)  peak %s  RMS %s%s\n", inPath.c_str(),
              input.sampleRate(), channelName(input.channels()), duration,
              describeFormat(input.format()).c_str(), formatDb(report.input.peakDb()).c_str(),
              formatDb(report.input.rmsDb()).c_str(),
              nonFiniteText(report.input.nonFinite(), "").c_str());
  if (sidechain)
    std::printf("sidechain: %s (%s)\n", sidechain->path().c_str(),
                channelName(sidechain->channels()));
  std::printf("out:       %s (%s)  peak %s  RMS %s", outPath.c_str(),
              describeFormat(output.format()).c_str(), formatDb(report.output.peakDb()).c_str(),
              formatDb(report.output.rmsDb()).c_str());
  // Samples over full scale are clipped only in integer formats; a float file keeps them, so no
  // clipping is reported there.
  if (isIntegerFormat(format) && report.output.overs() > 0)
    std::printf(", %s clipped", counted(report.output.overs(), "sample").c_str());
  std::printf("%s\n", nonFiniteText(report.output.nonFinite(),
                                    replaced ? " written as 0 or full scale" : "")
                          .c_str());
  std::printf("plug-in:   %s, layout %s, %d-bit, blocks of %d, latency %llu samples%s\n",
              host.name().c_str(), layout.name().c_str(), sampleSize == kSample64 ? 64 : 32,
              blockSize, static_cast<unsigned long long>(report.latency),
              report.latency ? " compensated" : "");
  std::printf("time:      %.2f s", seconds);
  // Both guards matter: a time of 0 would divide by zero, and an empty file has no speed worth
  // stating. 60 s of audio in 0.4 s gives 150x.
  if (seconds > 0.0 && duration > 0.0)
    std::printf(" (%s real time)", speedText(duration / seconds).c_str());
  std::printf("\n");
  return 0;
}

// Constructed during static initialisation, before main; nothing else in this namespace refers to
// run or ties it to the name "process".
const Command::Registration registration({"process", usage, run});

} // namespace

} // namespace tovrel
