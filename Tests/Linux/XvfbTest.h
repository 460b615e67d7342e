#pragma once

// The fixture of the tests that need an X server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "XvfbServer.h"

namespace tovrel_test
{

// Runs the X tests against a server of their own, started once per test program. Skips them
// when Xvfb is not installed.
class XvfbTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!XvfbServer::Installed())
      return;
    sServer = new XvfbServer();
    if (const char* old = std::getenv("DISPLAY"))
      sOldDisplay = old;
    if (sServer->IsRunning())
      setenv("DISPLAY", sServer->Display().c_str(), 1);
  }
  static void TearDownTestSuite()
  {
    delete sServer;
    sServer = nullptr;
    if (sOldDisplay)
      setenv("DISPLAY", sOldDisplay->c_str(), 1);
    else
      unsetenv("DISPLAY");
    sOldDisplay.reset();
  }
  void SetUp() override
  {
    if (!XvfbServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(sServer && sServer->IsRunning()) << "Xvfb did not start";
  }

  inline static XvfbServer* sServer = nullptr;
  inline static std::optional<std::string> sOldDisplay;
};

} // namespace tovrel_test
