#include "PrivateXServer.h"

#include "Interruption.h"
#include "ToolError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrel
{

namespace
{

constexpr int kXvfbStartLimitMs = 30000;

std::string findProgram(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
  {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

} // namespace

PrivateXServer::PrivateXServer(int width, int height)
{
  const std::string program = findProgram("Xvfb");
  if (program.empty())
    throw ToolError("a screenshot needs an X display: DISPLAY is unset and Xvfb is not "
                    "installed (Debian package xvfb)");
  screenWidth = std::max(1280, width + 64);
  screenHeight = std::max(1024, height + 64);
  const std::string screen =
      std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
  // The server writes its display number to descriptor 3, where the child puts the pipe.
  const char* argv[] = {program.c_str(), "-displayfd", "3",   "-screen",  "0",
                        screen.c_str(),  "-nolisten",  "tcp", "-noreset", nullptr};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ToolError(systemError("cannot start Xvfb"));
  const pid_t tool = getpid();
  pid = fork();
  if (pid == 0)
  {
    // Only async-signal-safe calls between fork and exec. The server goes with the tool, even
    // when the tool is killed outright; should it be gone already, at once.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != tool)
      _exit(127);
    setpgid(0, 0);
    if (fds[1] == 3)
      fcntl(3, F_SETFD, 0);
    else
      dup2(fds[1], 3);
    // Its chatter (keymap warnings and the like) is not the tool's output.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0)
    {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0)
  {
    ::close(fds[0]);
    throw ToolError(systemError("cannot start Xvfb"));
  }
  // The number and a newline once it accepts connections; the pipe closes without them when
  // it fails.
  std::string number;
  for (;;)
  {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, kXvfbStartLimitMs);
    if (ready < 0 && errno == EINTR && !Interruption::requested())
      continue;
    char c = 0;
    if (ready <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty())
  {
    stop();
    throw ToolError(Interruption::requested() ? "interrupted" : "Xvfb did not start");
  }
  display = ":" + number;
}

void PrivateXServer::stop()
{
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  pid = -1;
}

} // namespace tovrel
