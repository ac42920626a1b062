// Events and calls as the bridge routes them, without a window: native
// listeners, page listeners by target, and who may call what.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer_now.h"
#include "shell/bridge/dispatch.h"
#include "shell/bridge/events.h"
#include "shell/bridge/task_queue.h"
#include "shell/operations/default_operations.h"
#include "shell/operations/event_operations.h"

namespace {

using nlohmann::json;

// An event hub with its operations and no window. Work handed to the hub runs on the spot, so
// whatever an event sends is in `heard` by the time the call returns. The lambdas hold `this`, so
// a Hub must stay where it was made.
struct Hub {
  // "where event payload", where a web view, and its document unless "page"; "xN" when N of its listeners hear it.
  std::vector<std::string> heard;
  shell::EventHub hub{
      [](std::function<void()> work) { work(); },
      [this](const std::string& webview, const std::string& document, const std::vector<std::int64_t>& listeners,
             const std::string& event, const std::string& payload) {
        // The document is left out when it is "page", the default of call(), and the count when it
        // is one. Two listeners of document a in main give "main/a e 2 x2".
        heard.push_back(webview + (document == "page" ? "" : "/" + document) + " " + event + " " + payload +
                        (listeners.size() == 1 ? "" : " x" + std::to_string(listeners.size())));
      }};
  shell::OperationTable operations;
  Hub() {
    // Stands for the program's own listener; its lines start with "app", the name event.emit_to
    // uses for that target.
    hub.listen_global("open_external",
                      [this](const std::string& payload) { heard.push_back("app open_external " + payload); });
    shell::add_event_operations(operations, hub);
  }
  // Runs the operation straight from the table, without a Dispatcher, so no grant is checked here.
  // The name must be one that is registered, as the result of find() is used unchecked.
  shell::CommandResult call(const std::string& name, const json& args, const std::string& label = "main",
                            const std::string& document = "page") {
    return answer_now(*operations.find(name), args, shell::Caller{label, label, "https://play.example/", document});
  }
};

TEST(Events, EachTargetReachesItsListenersOnly) {
  struct Case {
    std::string operation;
    json args;
    std::vector<std::string> heard;
  };
  // A missing payload is delivered as null, "any" reaches the same listeners as event.emit, and a
  // target or event that nobody listens for still succeeds.
  const Case cases[] = {
      {"event.emit",
       {{"event", "open_external"}, {"payload", {{"url", "u"}}}},
       {R"(app open_external {"url":"u"})", R"(main open_external {"url":"u"})", R"(other open_external {"url":"u"})"}},
      {"event.emit",
       {{"event", "open_external"}},
       {"app open_external null", "main open_external null", "other open_external null"}},
      {"event.emit_to",
       {{"target", "any"}, {"event", "open_external"}, {"payload", "s"}},
       {R"(app open_external "s")", R"(main open_external "s")", R"(other open_external "s")"}},
      {"event.emit_to", {{"target", "app"}, {"event", "open_external"}, {"payload", 1}}, {"app open_external 1"}},
      {"event.emit_to", {{"target", "main"}, {"event", "open_external"}, {"payload", 1}}, {"main open_external 1"}},
      {"event.emit_to", {{"target", "nobody"}, {"event", "open_external"}}, {}},
      {"event.emit", {{"event", "unheard"}}, {}},
  };
  for (const auto& c : cases) {
    // A fresh hub for each case, so neither listeners nor heard lines carry over.
    Hub hub;
    ASSERT_TRUE(hub.call("event.listen", {{"event", "open_external"}}, "main"));
    ASSERT_TRUE(hub.call("event.listen", {{"event", "open_external"}}, "other"));
    // The call comes from main, which hears its own event like any other listener.
    EXPECT_TRUE(hub.call(c.operation, c.args)) << c.args;
    EXPECT_EQ(hub.heard, c.heard) << c.operation << " " << c.args;
  }
}

TEST(Events, UnlistenAndLeavingThePageEndListening) {
  Hub hub;
  auto first = hub.call("event.listen", {{"event", "e"}}, "main");
  auto second = hub.call("event.listen", {{"event", "e"}}, "main");
  auto other = hub.call("event.listen", {{"event", "e"}}, "other");
  ASSERT_TRUE(first && second && other);
  EXPECT_NE(*first, *second);
  // Unlistening an id of another web view succeeds but removes nothing, which the delivery to
  // `other` below shows.
  EXPECT_TRUE(hub.call("event.unlisten", {{"id", *other}}, "main"));  // not main's listener: kept
  EXPECT_TRUE(hub.call("event.unlisten", {{"id", *first}}, "main"));
  hub.hub.emit("e", "1", std::nullopt);
  // One of main's two listeners is gone, so its line carries no "x2".
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"main e 1", "other e 1"}));
  hub.heard.clear();
  hub.hub.forget_web_view("main");
  hub.hub.emit("e", "2", std::nullopt);
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"other e 2"}));
}

// A web view's documents come and go (and come back, from the back/forward
// cache): each listener stays its document's, for the few latest documents.
TEST(Events, ListenersBelongToTheirDocument) {
  Hub hub;
  auto first = hub.call("event.listen", {{"event", "e"}}, "main", "a");
  ASSERT_TRUE(first && hub.call("event.listen", {{"event", "e"}}, "main", "b"));
  // The same holds between documents of one web view: b may name a's id, but a goes on hearing.
  EXPECT_TRUE(hub.call("event.unlisten", {{"id", *first}}, "main", "b"));  // not b's listener: kept
  hub.hub.emit("e", "1", std::nullopt);
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"main/a e 1", "main/b e 1"}));

  // Enough newer documents push out the oldest's listeners, and only its.
  for (std::size_t i = 2; i < shell::EventHub::kDocumentsKept; ++i) {
    // Documents a and b already count, so starting at 2 fills main up to exactly kDocumentsKept
    // without pushing one out.
    ASSERT_TRUE(hub.call("event.listen", {{"event", "other"}}, "main", "d" + std::to_string(i)));
  }
  ASSERT_TRUE(hub.call("event.listen", {{"event", "e"}}, "main", "a"));  // a is the latest again
  // Another web view, whose documents are counted apart from main's: z stays through the pushing
  // out below.
  ASSERT_TRUE(hub.call("event.listen", {{"event", "e"}}, "second", "z"));
  hub.heard.clear();
  hub.hub.emit("e", "2", std::nullopt);
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"main/a e 2 x2", "main/b e 2", "second/z e 2"}));
  // One document too many for main. Since a listened again a moment ago, b is now the oldest and
  // loses its listeners, while a keeps both of its own.
  ASSERT_TRUE(hub.call("event.listen", {{"event", "other"}}, "main", "newest"));
  hub.heard.clear();
  hub.hub.emit("e", "3", std::nullopt);
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"main/a e 3 x2", "second/z e 3"}));
}

// However many listeners a document has, an event reaches it once, naming each;
// and it may have no more than the limit.
TEST(Events, ADocumentHearsOnceForAllItsListenersUpToTheLimit) {
  Hub hub;
  std::vector<std::int64_t> ids;
  for (std::size_t i = 0; i < shell::EventHub::kMaxListenersPerDocument; ++i) {
    // Even turns listen for "f" and odd ones for "e", so the 1024 listeners split into 512 for
    // each event.
    auto id = hub.call("event.listen", {{"event", i % 2 ? "e" : "f"}}, "main", "a");
    ASSERT_TRUE(id);
    ids.push_back(id->get<std::int64_t>());
  }
  auto over = hub.call("event.listen", {{"event", "e"}}, "main", "a");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "a document may hold at most 1024 listeners; unlisten some first");
  EXPECT_TRUE(hub.call("event.listen", {{"event", "e"}}, "main", "b")) << "another document has its own";
  hub.hub.emit("e", "1", std::nullopt);
  EXPECT_EQ(hub.heard, (std::vector<std::string>{"main/a e 1 x512", "main/b e 1"}));
  // ids[0] listens for "f", yet giving it up makes room for an "e": the limit counts a document's
  // listeners for all events together.
  ASSERT_TRUE(hub.call("event.unlisten", {{"id", ids[0]}}, "main", "a"));
  EXPECT_TRUE(hub.call("event.listen", {{"event", "e"}}, "main", "a")) << "room again";
}

TEST(Events, BadArgumentsNameTheArgumentAndTheOperation) {
  Hub hub;
  struct Case {
    std::string operation;
    json args;
    std::string error;
  };
  // Each message names the first argument found wrong. A null event counts as present but of the
  // wrong type, not as missing.
  const Case cases[] = {
      {"event.emit", json::object(), "invalid args `event` for command `event.emit`: missing required key"},
      {"event.emit", {{"event", 3}}, "invalid args `event` for command `event.emit`: expected a non-empty string"},
      {"event.emit", {{"event", ""}}, "invalid args `event` for command `event.emit`: expected a non-empty string"},
      {"event.emit_to", {{"event", "e"}}, "invalid args `target` for command `event.emit_to`: missing required key"},
      {"event.listen",
       {{"event", nullptr}},
       "invalid args `event` for command `event.listen`: expected a non-empty string"},
      {"event.unlisten", {{"id", "1"}}, "invalid args `id` for command `event.unlisten`: expected an integer"},
  };
  for (const auto& c : cases) {
    auto result = hub.call(c.operation, c.args);
    ASSERT_FALSE(result) << c.args;
    EXPECT_EQ(result.error().message, c.error);
  }
  // A refused call must not have delivered anything on its way to the error.
  EXPECT_TRUE(hub.heard.empty());
}

TEST(Dispatch, OperationsNeedAGrantAndCommandsALocalPage) {
  shell::OperationTable operations(shell::default_operations());
  operations.add("app.name", [](const json& args, const shell::Caller&) -> shell::CommandResult { return args; });
  // The grant covers local pages and subdomains of "example", for two operations only. The cases
  // below differ from it in one point at a time.
  const shell::PagePermissions permissions{.grants = {{.window_label = "main",
                                                       .local_pages = true,
                                                       .remote_domains = {"example"},
                                                       .operations = {"app.name", "tray.new"}}}};
  std::vector<std::string> handled;
  shell::Dispatcher dispatcher(operations, permissions,
                               [&](const shell::CommandCall& call) -> std::optional<shell::CommandResult> {
                                 // Returning nullopt says the command is unknown, which the
                                 // dispatcher turns into "command theirs not found".
                                 if (call.name != "mine") return std::nullopt;
                                 handled.push_back(call.caller.url);
                                 return json(nullptr);
                               });
  struct Case {
    std::string name;
    std::string url;
    std::string error;  // empty: resolves
  };
  const Case cases[] = {
      {"mine", "app://localhost/index.html", ""},
      {"theirs", "app://localhost/index.html", "command theirs not found"},
      {"mine", "https://play.example/", "command mine not allowed"},
      {"mine", "not a url", "command mine not allowed"},
      {"app.name", "https://play.example/", ""},
      {"app.name", "https://example/", "operation app.name not allowed"},
      {"tray.new", "https://play.example/", "tray.new is not available in this build"},
      {"image.new", "https://play.example/", "operation image.new not allowed"},
      {"window.close", "https://play.example/", "command window.close not allowed"},
  };
  for (const auto& c : cases) {
    std::optional<shell::CommandResult> answer;
    dispatcher.call({c.name, {{"a", 1}}}, {"main", "main", c.url},
                    [&](shell::CommandResult result) { answer = std::move(result); });
    // The answer must be there as soon as call() returns, as no main loop runs here.
    ASSERT_TRUE(answer);
    const auto& result = *answer;
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << " " << c.url;
    } else {
      ASSERT_FALSE(result) << c.name << " " << c.url;
      EXPECT_EQ(result.error().message, c.error);
    }
  }
  // Only the local page's call got as far as the handler; the remote page and the unreadable url
  // were turned away before it.
  EXPECT_EQ(handled, (std::vector<std::string>{"app://localhost/index.html"}));
}

TEST(TaskQueue, RunsWorkInOrderOffTheCallingThreadAndDropsAFlood) {
  std::vector<int> done;
  std::mutex started;
  started.lock();  // holds the worker in its first task while the queue fills
  {
    shell::TaskQueue queue;
    const auto caller = std::this_thread::get_id();
    bool off_thread = false;
    // This task blocks on the mutex held by the test, so the worker takes nothing further while
    // the loop below posts more than the queue accepts.
    ASSERT_TRUE(queue.post([&] {
      off_thread = std::this_thread::get_id() != caller;
      std::lock_guard wait(started);
    }));
    std::size_t accepted = 0;
    for (int i = 0; i < static_cast<int>(shell::TaskQueue::kMaxWaiting) + 10; ++i) {
      if (queue.post([&done, i] { done.push_back(i); })) ++accepted;
    }
    // If the worker has already taken the first task, kMaxWaiting more fit; if that task is still
    // in the queue, it fills one of the places.
    EXPECT_GE(accepted, shell::TaskQueue::kMaxWaiting - 1);
    EXPECT_LE(accepted, shell::TaskQueue::kMaxWaiting);
    started.unlock();
    // A full queue gets room again only when the worker takes tasks from it, so an accepted post
    // shows that it is moving.
    while (true) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (queue.post([] {})) break;
    }
    EXPECT_TRUE(off_thread);
  }  // the destructor waits for the running task
  // Read only after the queue is destroyed, when the worker no longer writes to it. Just the order
  // is checked and not the number, since posts may have been dropped.
  for (std::size_t i = 1; i < done.size(); ++i) EXPECT_LT(done[i - 1], done[i]);
}

}  // namespace
