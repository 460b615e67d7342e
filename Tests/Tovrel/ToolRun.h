#pragma once

// Runs the tovrel binary as a user would, without a shell, and collects what it said.

#include <sys/types.h>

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

struct ToolOptions
{
  std::map<std::string, std::string> environment; // set on top of the test's own
  std::optional<uid_t> user;                      // run as this user (and group of that number)
};

ToolResult runTovrel(const std::vector<std::string>& arguments, const ToolOptions& options = {});

// The plug-ins the tests play.
std::string tovrelBundle();                        // empty when the build has no Tovrel
std::string systemPlugin(const std::string& name); // empty when not installed

// A level from the summary of "tovrel process": line is "in" or "out", what is "peak" or "RMS";
// NaN when the summary lacks it, -inf for "-inf dBFS".
double summaryLevel(const std::string& summary, const std::string& line, const std::string& what);
