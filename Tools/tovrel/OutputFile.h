#pragma once

// The output file as the user named it, which appears only when complete. Its bytes go to a
// temporary file beside the target, which commit flushes to the disk and renames over it; the
// target is what a symbolic link leads to, and a file replaced keeps its permissions (and, where
// the system allows, its owner). A character device that can seek (/dev/null) is written
// directly, never replaced; any other kind of file is refused. Destroyed before commit, it
// leaves nothing behind (main thread).

#include "ByteSink.h"

#include <string>

namespace tovrel
{

class OutputFile : public ByteSink
{
public:
  // Throws ToolError naming path when it is no place for a sound file, is a file that the user
  // may not write, or the temporary file cannot be made.
  explicit OutputFile(const std::string& path);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Flushes the file to the disk and moves it to its name (a device is only closed). Throws
  // ToolError naming the path on any failure, and then leaves nothing new behind.
  void commit();

  // ByteSink
  sf_count_t length() override;
  sf_count_t seek(sf_count_t offset, int whence) override;
  sf_count_t read(void* data, sf_count_t count) override;
  sf_count_t write(const void* data, sf_count_t count) override;
  std::string failure() const override;
  bool canReadBack() const override { return !temporary.empty(); }

private:
  void makeTemporary(const std::string& beside);
  void discard();
  // The errno of the first failed call is the one that explains the others.
  void failed(int error);

  std::string named;     // as the user gave it, for messages
  std::string target;    // the file that commit makes or replaces
  std::string temporary; // empty while writing into a device
  int fd = -1;
  int firstError = 0;
};

} // namespace tovrel
