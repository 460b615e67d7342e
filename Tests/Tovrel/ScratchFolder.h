#pragma once

// A fresh folder for one test's files, removed with everything in it at the end.

#include <string>
#include <vector>

class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of a file in the folder.
  std::string file(const std::string& name) const;
  // The names of the files in the folder, hidden ones included, sorted.
  std::vector<std::string> names() const;

private:
  std::string path;
};
