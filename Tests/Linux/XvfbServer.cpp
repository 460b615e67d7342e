#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace tovrel_test
{

namespace
{

constexpr const char* kProgram = "Xvfb";
// How long the server may take to come up before the tests give up on it.
constexpr int kStartLimitMs = 30000;

} // namespace

bool XvfbServer::Installed()
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
  {
    if (!dir.empty() && access((dir + "/" + kProgram).c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

XvfbServer::XvfbServer()
{
  int fds[2];
  if (pipe(fds) != 0)
    return;
  mPid = fork();
  if (mPid == 0)
  {
    close(fds[0]);
    // The server's chatter (keymap warnings and the like) would bury the tests' own output.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0)
    {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    const std::string displayFd = std::to_string(fds[1]);
    execlp(kProgram, kProgram, "-displayfd", displayFd.c_str(), "-screen", "0", "1280x1024x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (mPid < 0)
  {
    close(fds[0]);
    return;
  }
  // The server writes its display number and a newline once it accepts connections; the pipe
  // closes without it when the server fails.
  std::string number;
  for (;;)
  {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, kStartLimitMs) <= 0)
      break;
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty())
    mDisplay = ":" + number;
}

XvfbServer::~XvfbServer()
{
  if (mPid <= 0)
    return;
  kill(mPid, SIGTERM);
  int status = 0;
  waitpid(mPid, &status, 0);
}

} // namespace tovrel_test
