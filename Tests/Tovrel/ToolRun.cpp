#include "ToolRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

std::string slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

ToolResult runTovrel(const std::vector<std::string>& arguments)
{
  const auto folder = std::filesystem::temp_directory_path();
  std::string outPath = (folder / "tovrel-test-out-XXXXXX").string();
  std::string errPath = (folder / "tovrel-test-err-XXXXXX").string();
  const int outFd = mkstemp(outPath.data());
  const int errFd = mkstemp(errPath.data());
  if (outFd < 0 || errFd < 0)
    throw std::runtime_error("cannot make the files for the tool's output");

  std::vector<std::string> words{TOVREL_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);

  ToolResult result;
  if (spawned == 0)
  {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

std::string tovrelBundle()
{
  return TOVREL_BUNDLE;
}

std::string systemPlugin(const std::string& name)
{
  const std::string path = std::string(SYSTEM_VST3_FOLDER) + "/" + name + ".vst3";
  return std::filesystem::exists(path) ? path : "";
}

double summaryLevel(const std::string& summary, const std::string& line, const std::string& what)
{
  const std::regex pattern("(^|\\n)" + line + ":[^\\n]* " + what + " (-?[0-9.]+|-inf) dBFS");
  std::smatch match;
  if (!std::regex_search(summary, match, pattern))
    return std::numeric_limits<double>::quiet_NaN();
  if (match[2] == "-inf")
    return -std::numeric_limits<double>::infinity();
  return std::stod(match[2]);
}
