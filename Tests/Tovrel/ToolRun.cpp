/*
 * Runs the tool once from start to end. The argument and environment words are built first, an
 * optional child feeds a pipe as standard input, and the tool is then forked with its output going
 * to temporary files. The parent waits, sending a signal on the way if asked, reads the files into
 * a ToolResult and deletes them. summaryLevel() picks figures out of the text such a run printed.
 */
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
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string fileContents(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> environmentWith(const EnvironmentChanges& changes)
{
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
  {
    const std::string entry = *e;
    // Compares the name alone, PATH for "PATH=/bin". A changed variable is dropped here whether it
    // is to be set or removed, so the loop below cannot add a second entry of that name.
    if (!changes.contains(entry.substr(0, entry.find('='))))
      environment.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value)
      environment.push_back(name + "=" + *value);
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& words)
{
  std::vector<char*> pointers;
  for (auto& word : words)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

ToolResult runTovrel(const std::vector<std::string>& arguments, const ToolOptions& options)
{
  const auto folder = std::filesystem::temp_directory_path();
  std::string outPath = (folder / "tovrel-test-out-XXXXXX").string();
  std::string errPath = (folder / "tovrel-test-err-XXXXXX").string();
  const int outFd = mkostemp(outPath.data(), O_CLOEXEC);
  const int errFd = mkostemp(errPath.data(), O_CLOEXEC);
  if (outFd < 0 || errFd < 0)
    throw std::runtime_error("cannot make the files for the tool's output");

  std::vector<std::string> words{options.program.value_or(TOVREL_TOOL)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::vector<char*> argv = pointersTo(words);
  std::vector<std::string> environment = environmentWith(options.environment);
  const std::vector<char*> envp = pointersTo(environment);
  // Standard input: nothing, or a pipe that a child of the test's fills.
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t feeder = -1;
  int pipeFds[2];
  if (options.input && pipe2(pipeFds, O_CLOEXEC) == 0)
  {
    feeder = fork();
    if (feeder == 0)
    {
      // With a read end of its own the feeder would never get SIGPIPE once the tool has gone, and
      // the wait for it at the end would hang.
      close(pipeFds[0]);
      const std::string& bytes = *options.input;
      for (size_t done = 0; done < bytes.size();)
      {
        const ssize_t put = write(pipeFds[1], bytes.data() + done, bytes.size() - done);
        if (put <= 0)
          _exit(1);
        done += static_cast<size_t>(put);
      }
      // Until the tool stops reading, which ends this child with SIGPIPE.
      const std::string zeros(65536, '\0');
      while (options.endlessInput && write(pipeFds[1], zeros.data(), zeros.size()) > 0)
      {
      }
      _exit(0);
    }
    // While the parent held a write end, the tool would never see the end of its input.
    close(pipeFds[1]);
    close(in);
    in = pipeFds[0];
  }

  // Only async-signal-safe calls in the child.
  const pid_t pid = fork();
  if (pid == 0)
  {
    // The copies that dup2 makes do not inherit O_CLOEXEC, so these three stay open across execve
    // while the original descriptors close.
    dup2(in, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // Groups go first and the user last: once the user is changed, the process no longer has the
    // right to change its groups.
    if (options.user && (setgroups(0, nullptr) != 0 ||
                         setresgid(*options.user, *options.user, *options.user) != 0 ||
                         setresuid(*options.user, *options.user, *options.user) != 0))
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's read end must go too, or the feeder's writes would block on a full pipe after the
  // tool has ended.
  close(in);
  close(outFd);
  close(errFd);

  ToolResult result;
  if (pid > 0)
  {
    int status = 0;
    bool ended = false;
    while (options.signalWhen && !ended)
    {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended && options.signalWhen())
      {
        kill(pid, options.signal);
        break;
      }
      usleep(10000);
    }
    if (!ended)
      waitpid(pid, &status, 0);
    // A tool ended by SIGTERM, signal 15, gives 128 + 15 = 143, as in a shell.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (feeder > 0)
    waitpid(feeder, nullptr, 0);
  result.out = fileContents(outPath);
  result.err = fileContents(errPath);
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
  // Group 1 is only the start of the line, group 2 the figure: for "out" and "peak", the line
  // "out: peak -3.5 dBFS" gives -3.5. line and what enter the pattern unescaped, so they must be
  // plain words.
  const std::regex pattern("(^|\\n)" + line + ":[^\\n]* " + what + " (-?[0-9.]+|-inf) dBFS");
  std::smatch match;
  if (!std::regex_search(summary, match, pattern))
    return std::numeric_limits<double>::quiet_NaN();
  if (match[2] == "-inf")
    return -std::numeric_limits<double>::infinity();
  return std::stod(match[2]);
}
