#pragma once

// The tool started as a user starts it, without a shell, with its output collected, running on
// while a test works its window.

#include "ScratchFolder.h"
#include "ToolRun.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ToolProcess
{
public:
  // The environment is the test's with some variables changed (nullopt removes one).
  using Environment = EnvironmentChanges;

  ToolProcess(const std::vector<std::string>& arguments, const Environment& changes);
  // Kills it if it still runs.
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool running() const;
  pid_t id() const { return pid; }
  // What it wrote so far.
  std::string out() const;
  // Waits for its exit, ending it after the limit (exit code -1 then).
  ToolResult finish(std::chrono::seconds limit = std::chrono::seconds(60));

private:
  ScratchFolder logs;
  std::vector<std::string> environment;
  pid_t pid = -1;
};

// Polls done() until it holds (true) or 20 s have passed (false).
bool waitFor(const std::function<bool()>& done);
