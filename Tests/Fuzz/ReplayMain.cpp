// Without libFuzzer: runs every file named on the command line, and every file in every folder
// named, once through the fuzz target, so that the seed corpora (and any saved finding) run as
// a plain test in every build.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{

void runFile(const std::filesystem::path& file)
{
  std::ifstream stream(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                   std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
  long inputs = 0;
  for (int a = 1; a < argc; ++a)
  {
    const std::filesystem::path path(argv[a]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path))
    {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
    }
    else if (std::filesystem::is_regular_file(path))
    {
      files.push_back(path);
    }
    else
    {
      std::fprintf(stderr, "no such file or folder: %s\n", argv[a]);
      return 2;
    }
    for (const auto& file : files)
    {
      runFile(file);
      ++inputs;
    }
  }
  std::printf("%ld inputs ran\n", inputs);
  return inputs > 0 ? 0 : 2;
}
