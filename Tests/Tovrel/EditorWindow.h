#pragma once

// The fixture of the tests that run "tovrel editor" in a window on a display of the test's own
// (a private Xvfb), watched and worked through the test's connection as a window manager and a
// user would.

#include "ToolProcess.h"
#include "XProbe.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The tool's window on the test's display.
class EditorWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (tovrelBundle().empty())
      GTEST_SKIP() << "the build has no Tovrel bundle";
    if (!tovrel_test::XvfbServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<tovrel_test::XvfbServer>();
    ASSERT_TRUE(server->IsRunning()) << "Xvfb did not start";
    connection = xcb_connect(server->Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    probe = std::make_unique<tovrel_test::XProbe>(connection);
  }
  void TearDown() override
  {
    probe.reset();
    if (connection)
      xcb_disconnect(connection);
    server.reset();
  }

  std::unique_ptr<ToolProcess> start(std::vector<std::string> extra)
  {
    std::vector<std::string> words = {"editor", "--plugin", tovrelBundle()};
    words.insert(words.end(), extra.begin(), extra.end());
    return std::make_unique<ToolProcess>(words,
                                         ToolProcess::Environment{{"DISPLAY", server->Display()}});
  }

  // Starts the tool and waits until its window shows the editor: *window and *editor get them
  // (a fatal failure when they do not show).
  void startShown(std::vector<std::string> extra, std::unique_ptr<ToolProcess>* tool,
                  xcb_window_t* window, xcb_window_t* editor)
  {
    *tool = start(std::move(extra));
    *window = XCB_NONE;
    ASSERT_TRUE(
        waitFor([&] { return (*window = toolWindow()) != XCB_NONE || !(*tool)->running(); }));
    ASSERT_NE(*window, XCB_NONE) << (*tool)->finish().err;
    *editor = XCB_NONE;
    ASSERT_TRUE(waitFor([&] { return (*editor = shownEditor(*window)) != XCB_NONE; }));
  }

  xcb_window_t root() const
  {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  }

  std::string title(xcb_window_t window) const
  {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
        nullptr);
    std::string text;
    if (reply)
      text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
  }

  // The tool's top-level window, XCB_NONE while there is none.
  xcb_window_t toolWindow() const
  {
    for (xcb_window_t w : probe->Children(root()))
      if (title(w) == "Tovrel")
        return w;
    return XCB_NONE;
  }

  // The editor inside it, once shown.
  xcb_window_t shownEditor(xcb_window_t window) const
  {
    const auto children = probe->Children(window);
    if (children.size() != 1)
      return XCB_NONE;
    const auto state = probe->State(children[0]);
    return state && state->mapState == XCB_MAP_STATE_VIEWABLE ? children[0] : XCB_NONE;
  }

  // A press at (x, y) of the window, dragged by (dx, dy) in steps, released.
  void drag(xcb_window_t window, int x, int y, int dx, int dy) const
  {
    constexpr int kSteps = 8;
    probe->FakeMotion(window, x, y);
    probe->FakeButton(1, true);
    for (int i = 1; i <= kSteps; ++i)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      probe->FakeMotion(window, x + dx * i / kSteps, y + dy * i / kSteps);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    probe->FakeButton(1, false);
    probe->Sync();
  }

  // What a window manager sends when the user closes the window.
  void askToClose(xcb_window_t window) const
  {
    auto atom = [&](const char* name)
    {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
      const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
      std::free(reply);
      return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
  }

  std::unique_ptr<tovrel_test::XvfbServer> server;
  xcb_connection_t* connection = nullptr;
  std::unique_ptr<tovrel_test::XProbe> probe;
};
