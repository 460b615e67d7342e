#include "ToolRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <limits>
#include <regex>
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

ToolResult runTovrel(const std::vector<std::string>& arguments, const ToolOptions& options)
{
  const auto folder = std::filesystem::temp_directory_path();
  std::string outPath = (folder / "tovrel-test-out-XXXXXX").string();
  std::string errPath = (folder / "tovrel-test-err-XXXXXX").string();
  const int outFd = mkostemp(outPath.data(), O_CLOEXEC);
  const int errFd = mkostemp(errPath.data(), O_CLOEXEC);
  if (outFd < 0 || errFd < 0)
    throw std::runtime_error("cannot make the files for the tool's output");

  std::vector<std::string> words{TOVREL_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
  {
    const std::string entry = *e;
    if (!options.environment.contains(entry.substr(0, entry.find('='))))
      environment.push_back(entry);
  }
  for (const auto& [name, value] : options.environment)
    environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);

  // Only async-signal-safe calls in the child.
  const pid_t pid = fork();
  if (pid == 0)
  {
    dup2(devNull, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (options.user && (setgroups(0, nullptr) != 0 ||
                         setresgid(*options.user, *options.user, *options.user) != 0 ||
                         setresuid(*options.user, *options.user, *options.user) != 0))
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(devNull);
  close(outFd);
  close(errFd);

  ToolResult result;
  if (pid > 0)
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
