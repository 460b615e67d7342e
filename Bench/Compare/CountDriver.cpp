// A small driver for instruction counts: one plug-in at the settings of the side-by-side
// benchmark, FRAMES frames in blocks of BLOCK. Tools/count-instructions runs it under callgrind,
// counting only inside the host's process call: harness::Processor::process for the VST3
// plug-ins, bench::Lv2Plugin::process for darc.
//
//   compare_count_driver tovrel|zamcompx2|darc OVERSAMPLING(0|1) BITS(32|64) FRAMES BLOCK

#include "BenchPlugins.h"
#include "Lv2Plugin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Steinberg::Vst;

namespace
{

template <class Plugin>
int Run(Plugin& p, long frames, int block)
{
  long done = 0;
  while (done < frames)
  {
    p.fill(static_cast<int>(done % bench::Material::kFrames), block);
    p.process(block);
    done += block;
  }
  std::printf("frames %ld out_in_rms %.4f\n", done, p.outInRms(block));
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 6)
  {
    std::fprintf(stderr,
                 "usage: %s tovrel|zamcompx2|darc OVERSAMPLING(0|1) BITS(32|64) FRAMES BLOCK\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const bool oversampling = std::atoi(argv[2]) != 0;
  const Steinberg::int32 size = std::atoi(argv[3]) == 64 ? kSample64 : kSample32;
  const long frames = std::atol(argv[4]);
  const int block = std::atoi(argv[5]);
  if (block <= 0)
  {
    std::fprintf(stderr, "%s: bad block size\n", argv[0]);
    return 1;
  }
  std::string error;
  if (which == "darc")
  {
    auto d = bench::LoadDarc(TOVREL_DARC_BUNDLE, block, &error);
    if (d)
      return Run(*d, frames, block);
  }
  else
  {
    auto p = which == "tovrel" ? bench::LoadTovrel(TOVREL_BUNDLE, size, block, oversampling, &error)
                               : bench::LoadZamCompX2(TOVREL_PEER_BUNDLE, block, false, &error);
    if (p)
      return Run(*p, frames, block);
  }
  std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
  return 1;
}
