// A small driver for instruction counts: one plug-in through the harness at the settings of the
// side-by-side benchmark, FRAMES frames in blocks of BLOCK. Tools/count-instructions runs it under
// callgrind, counting only inside harness::Processor::process.
//
//   compare_count_driver tovrel|zamcompx2 OVERSAMPLING(0|1) BITS(32|64) FRAMES BLOCK

#include "BenchPlugins.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Steinberg::Vst;

int main(int argc, char** argv)
{
  if (argc != 6)
  {
    std::fprintf(stderr, "usage: %s tovrel|zamcompx2 OVERSAMPLING(0|1) BITS(32|64) FRAMES BLOCK\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const bool oversampling = std::atoi(argv[2]) != 0;
  const Steinberg::int32 size = std::atoi(argv[3]) == 64 ? kSample64 : kSample32;
  const long frames = std::atol(argv[4]);
  const int block = std::atoi(argv[5]);
  std::string error;
  auto p = which == "tovrel" ? bench::LoadTovrel(TOVREL_BUNDLE, size, block, oversampling, &error)
                             : bench::LoadZamCompX2(TOVREL_PEER_BUNDLE, block, false, &error);
  if (!p || block <= 0)
  {
    std::fprintf(stderr, "%s: %s\n", argv[0], p ? "bad block size" : error.c_str());
    return 1;
  }
  long done = 0;
  while (done < frames)
  {
    p->fill(static_cast<int>(done % bench::Material::kFrames), block);
    p->process(block);
    done += block;
  }
  std::printf("frames %ld out_in_rms %.4f\n", done, p->outInRms(block));
  return 0;
}
