#pragma once

// Runs the tovrel binary as a user would, without a shell, and collects what it said.

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ToolResult
{
  int exitCode = -1; // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Variables to set (or, nullopt, to remove) on top of the test's own environment.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ToolOptions
{
  EnvironmentChanges environment;
  std::optional<std::string> program; // a copy of the tool to run in its place
  std::optional<uid_t> user;          // run as this user (and group of that number)
  std::optional<std::string> input;   // the tool's standard input, through a pipe
  bool endlessInput = false;          // ... followed by zeros for ever
  // Polled while the tool runs; once it holds, the tool gets the signal.
  std::function<bool()> signalWhen;
  int signal = 0;
};

ToolResult runTovrel(const std::vector<std::string>& arguments, const ToolOptions& options = {});

// The helpers of starting a program: the test's environment with the changes as NAME=VALUE
// words, the words as the null-terminated pointers that exec takes (valid while they live), and
// what a file holds (empty when it cannot be read).
std::vector<std::string> environmentWith(const EnvironmentChanges& changes);
std::vector<char*> pointersTo(std::vector<std::string>& words);
std::string fileContents(const std::string& path);

// The plug-ins the tests play.
std::string tovrelBundle();                        // empty when the build has no Tovrel
std::string systemPlugin(const std::string& name); // empty when not installed

// A level from the summary of "tovrel process": line is "in" or "out", what is "peak" or "RMS";
// NaN when the summary lacks it, -inf for "-inf dBFS".
double summaryLevel(const std::string& summary, const std::string& line, const std::string& what);
