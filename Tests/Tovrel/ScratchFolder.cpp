/*
 * Makes a uniquely named folder under the system's temporary directory, hands out paths in it and
 * deletes the whole tree when the object goes.
 */
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

ScratchFolder::ScratchFolder()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder");
  path = pattern;
}

ScratchFolder::~ScratchFolder()
{
  // The overload with an error_code reports a failed deletion there, where the other would throw
  // out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::file(const std::string& name) const
{
  return path + "/" + name;
}

std::vector<std::string> ScratchFolder::names() const
{
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    result.push_back(entry.path().filename().string());
  std::sort(result.begin(), result.end());
  return result;
}
