// tovrel editor --verbose plays a host that offers context menus: a right-click on a knob or a
// switch prints the plug-in's request for that parameter and what the menu showed; a
// right-click on the background asks for nothing, and no right-click edits anything.

#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace
{

TEST_F(EditorWindow, VerboseShowsTheContextMenuThatARightClickAsksFor)
{
  ASSERT_TRUE(probe->HasXTest());
  std::unique_ptr<ToolProcess> tool;
  xcb_window_t window = XCB_NONE;
  xcb_window_t editor = XCB_NONE;
  ASSERT_NO_FATAL_FAILURE(startShown({"--verbose"}, &tool, &window, &editor));

  struct Click
  {
    int x, y;
    const char* printed; // empty: nothing
  };
  // The "Output" knob, the "External Sidechain" switch, the background left of the knobs, and
  // last the "Threshold" knob, which shows that the background's click has been handled.
  const Click clicks[] = {
      {305, 613, "context menu for \"Output\" at (305, 613): no items"},
      {208, 540, "context menu for \"External Sidechain\" at (208, 540): no items"},
      {20, 300, ""},
      {111, 453, "context menu for \"Threshold\" at (111, 453): no items"},
  };
  std::string expected;
  for (const Click& click : clicks)
  {
    SCOPED_TRACE(click.printed);
    probe->FakeMotion(editor, click.x, click.y);
    probe->FakeClick(3);
    if (!*click.printed)
      continue;
    expected += std::string(click.printed) + "\n";
    EXPECT_TRUE(waitFor([&] { return tool->out().find(click.printed) != std::string::npos; }))
        << tool->out();
  }

  askToClose(window);
  const ToolResult result = tool->finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The requests in order, and nothing else from the host's side: no edit, no gesture.
  const std::string printed =
      std::regex_replace(result.out, std::regex("editor: [^\n]*\n"), std::string());
  EXPECT_EQ(printed, expected);
}

} // namespace
