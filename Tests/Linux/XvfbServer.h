#pragma once

// A private X server for the tests: Xvfb on a display number it picks itself (-displayfd, so
// two test programs running at once never collide), stopped when the object goes. It does not
// reset when its last client leaves, so a test that closes every connection does not pull the
// server away from under the next one.

#include <string>
#include <sys/types.h>

namespace tovrel_test
{

class XvfbServer
{
public:
  // Whether an Xvfb program is on the PATH.
  static bool Installed();

  // Starts the server and waits until it accepts connections (or has failed).
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool IsRunning() const { return !mDisplay.empty(); }
  // ":N", empty when the server did not start.
  const std::string& Display() const { return mDisplay; }

private:
  pid_t mPid = -1;
  std::string mDisplay;
};

} // namespace tovrel_test
