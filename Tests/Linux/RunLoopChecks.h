#pragma once

// What a host's run loop can tell about a plug-in that has gone: it gave back all it took.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Harness/RunLoop.h"

namespace tovrel_test
{

// Every registration the loop accepted was matched by an unregistration of the same handler.
inline void ExpectAllGivenBack(const harness::RunLoop& loop)
{
  EXPECT_EQ(loop.eventHandlerCount(), 0u);
  EXPECT_EQ(loop.timerCount(), 0u);
  using Kind = harness::RunLoopCall::Kind;
  std::multiset<std::pair<bool, const void*>> held;
  for (const harness::RunLoopCall& call : loop.calls())
  {
    const bool isTimer = call.kind == Kind::RegisterTimer || call.kind == Kind::UnregisterTimer;
    const bool isRegister =
        call.kind == Kind::RegisterTimer || call.kind == Kind::RegisterEventHandler;
    if (call.result != Steinberg::kResultOk)
      continue;
    if (isRegister)
      held.insert({isTimer, call.handler});
    else
    {
      const auto it = held.find({isTimer, call.handler});
      ASSERT_NE(it, held.end()) << "unregistered what was never registered";
      held.erase(it);
    }
  }
  EXPECT_TRUE(held.empty());
}

} // namespace tovrel_test
