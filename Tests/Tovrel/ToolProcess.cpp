/*
 * Spawns the tool in the background with its output going to files in a scratch folder of its own,
 * where a test can read it during the run and no full pipe can block the tool. The methods share
 * pid, in which -1 stands for no process. finish() collects the exit and the output, and waitFor()
 * polls any other condition a test needs.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const Environment& changes)
    : environment(environmentWith(changes))
{
  std::vector<std::string> words{TOVREL_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::vector<char*> argv = pointersTo(words);
  const std::vector<char*> envp = pointersTo(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logs.file("out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logs.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns its error and may leave pid unspecified, so -1 is put back for the methods
  // that test pid > 0.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ToolProcess::~ToolProcess()
{
  if (pid > 0)
  {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

bool ToolProcess::running() const
{
  return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

std::string ToolProcess::out() const
{
  return fileContents(logs.file("out"));
}

ToolResult ToolProcess::finish(std::chrono::seconds limit)
{
  ToolResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0)
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      // With -1 here the exit code below is not set and keeps its default of -1.
      pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (pid > 0)
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The process has been collected and the system may reuse its number, so the destructor must not
  // signal it.
  pid = -1;
  result.out = fileContents(logs.file("out"));
  result.err = fileContents(logs.file("err"));
  return result;
}

bool waitFor(const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
