/*
 * Checks that a payload reaches the listeners of its event, in the order they registered, and that
 * a listener may register another while it is being called.
 */
#include "shell/bridge/event_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventBus, DeliversPayloadToEveryListenerOfThatEventOnly) {
  shell::EventBus bus;
  std::vector<std::string> received;
  bus.listen("open_external", [&](const std::string& payload) { received.push_back("first " + payload); });
  bus.listen("open_external", [&](const std::string& payload) { received.push_back("second " + payload); });
  bus.listen("other", [&](const std::string& payload) { received.push_back("other " + payload); });

  bus.emit("open_external", R"({"url":"https://example.org/"})");
  bus.emit("unheard", "null");

  EXPECT_EQ(received, (std::vector<std::string>{R"(first {"url":"https://example.org/"})",
                                                R"(second {"url":"https://example.org/"})"}));
}

TEST(EventBus, ListenerMayRegisterAnotherDuringEmit) {
  shell::EventBus bus;
  int late_calls = 0;
  // Each emit adds one more inner listener, which first hears the emit after it. The second emit
  // therefore calls the one from the first emit, and the count is 1, not 2.
  bus.listen("e", [&](const std::string&) { bus.listen("e", [&](const std::string&) { ++late_calls; }); });
  bus.emit("e", "null");
  EXPECT_EQ(late_calls, 0);
  bus.emit("e", "null");
  EXPECT_EQ(late_calls, 1);
}

}  // namespace
