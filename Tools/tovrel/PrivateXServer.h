#pragma once

// An X server of the tool's own, for screenshots without a display: Xvfb on a display number it
// picks itself (-displayfd), with a screen larger than the window, in a process group of its own
// so that a Ctrl-C meant for the tool reaches it only through the tool. Stopped when it goes,
// and by the system when the tool dies without a word (kill -9). Main thread.

#include <string>
#include <sys/types.h>

namespace tovrel
{

class PrivateXServer
{
public:
  // Starts the server and waits until it takes connections; throws ToolError when it cannot.
  PrivateXServer(int width, int height);
  ~PrivateXServer() { stop(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Display() const { return display; }
  // A corner of the screen that the window, at the top left, does not cover.
  int FarX() const { return screenWidth - 1; }
  int FarY() const { return screenHeight - 1; }

private:
  void stop();

  pid_t pid = -1;
  std::string display;
  int screenWidth = 0;
  int screenHeight = 0;
};

} // namespace tovrel
