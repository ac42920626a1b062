// A real window on the local asset scheme: the initialization script runs in
// top-level documents only, and the navigation handler is asked for every
// navigation in every frame and can keep a page where it is.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asset_bytes.h"
#include "shell/app.h"

namespace {

using shell::NavigationDecision;

// Each document tells whether the script ran in it by navigating to a report
// URL, which the handler records and blocks.
constexpr std::string_view kTopPage =
    "<!DOCTYPE html><iframe src=\"/frame.html\"></iframe>"
    "<script>location.href = '/report?top=' + (window.injected === true);</script>";
constexpr std::string_view kFramePage =
    "<!DOCTYPE html><script>location.href = '/report?frame=' + (window.injected === true);</script>";

bool contains(const std::vector<std::string>& urls, const std::string& url) {
  return std::find(urls.begin(), urls.end(), url) != urls.end();
}

// The application of this test's window. g_application_get_default() is not
// it: the default stays with the first application a process made.
GApplication* running_application() {
  GApplication* application = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (GtkApplication* owner = gtk_window_get_application(GTK_WINDOW(item->data))) application = G_APPLICATION(owner);
  }
  g_list_free(windows);
  return application;
}

void quit_running_application() {
  if (GApplication* application = running_application()) g_application_quit(application);
}

// Ends a test's event loop that would otherwise hang until the test's time-out.
// It goes with the test, so that it cannot end a later test's application.
class QuitAfter30Seconds {
 public:
  QuitAfter30Seconds() : source_(g_timeout_source_new_seconds(30)) {
    g_source_set_callback(
        source_,
        [](gpointer) {
          quit_running_application();
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
    g_source_attach(source_, nullptr);
  }
  ~QuitAfter30Seconds() {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  QuitAfter30Seconds(const QuitAfter30Seconds&) = delete;
  QuitAfter30Seconds& operator=(const QuitAfter30Seconds&) = delete;

 private:
  GSource* source_;
};

// Opens the test's window "main", which asks `handler` about every navigation.
shell::Status open_window(shell::AppHandle& handle, shell::NavigationHandler handler, std::string script = "") {
  shell::WindowDescription description;
  description.label = "main";
  description.initialization_script = std::move(script);
  description.navigation_handler = std::move(handler);
  return handle.create_window(description);
}

TEST(WebWindow, ScriptInTopLevelDocumentsOnlyAndHandlerAskedInEveryFrame) {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.windowtest";
  config.assets = {{"/index.html", {"text/html", bytes_of(kTopPage)}},
                   {"/frame.html", {"text/html", bytes_of(kFramePage)}}};

  std::vector<std::string> asked;
  auto handler = [&](const url::Url& target) {
    asked.emplace_back(target.href());
    const bool report = target.pathname() == "/report";
    if (contains(asked, "app://localhost/report?top=true") && (contains(asked, "app://localhost/report?frame=false") ||
                                                               contains(asked, "app://localhost/report?frame=true"))) {
      quit_running_application();
    }
    return report ? NavigationDecision::Block : NavigationDecision::Allow;
  };
  auto app =
      shell::AppBuilder{}
          .setup([&](shell::AppHandle& handle) { return open_window(handle, handler, "window.injected = true;"); })
          .build(config);
  ASSERT_TRUE(app) << app.error().message;
  const QuitAfter30Seconds time_out;
  EXPECT_FALSE((*app)->run());

  EXPECT_TRUE(contains(asked, "app://localhost/index.html"));
  EXPECT_TRUE(contains(asked, "app://localhost/frame.html")) << "the frame's navigation was not asked";
  EXPECT_TRUE(contains(asked, "app://localhost/report?top=true")) << "no script in the top-level document";
  EXPECT_TRUE(contains(asked, "app://localhost/report?frame=false")) << "the script ran in the frame";
}

TEST(WebWindow, EmptyIconMeansNoneAndAClosedWindowFreesItsLabel) {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.labeltest";  // default_window_icon stays empty
  int pixbuf_criticals = 0;
  const guint log_handler = g_log_set_handler(
      "GdkPixbuf", G_LOG_LEVEL_CRITICAL,
      [](const char*, GLogLevelFlags, const char*, gpointer count) { ++*static_cast<int*>(count); }, &pixbuf_criticals);

  bool had_icon = true;
  shell::Status reopened = shell::Error{"not tried"};
  auto app = shell::AppBuilder{}
                 .setup([&](shell::AppHandle& handle) {
                   shell::WindowDescription main;
                   main.label = "main";
                   if (auto failure = handle.create_window(main)) return failure;
                   GApplication* application = running_application();
                   GtkWindow* window =
                       application ? gtk_application_get_active_window(GTK_APPLICATION(application)) : nullptr;
                   if (!window) return shell::Status{shell::Error{"no window"}};
                   had_icon = gtk_window_get_icon(window) != nullptr;
                   gtk_widget_destroy(GTK_WIDGET(window));
                   reopened = handle.create_window(main);
                   g_application_quit(application);
                   return shell::Status{};
                 })
                 .build(config);
  ASSERT_TRUE(app) << app.error().message;
  EXPECT_FALSE((*app)->run());
  g_log_remove_handler("GdkPixbuf", log_handler);

  EXPECT_FALSE(had_icon);
  EXPECT_EQ(pixbuf_criticals, 0);
  EXPECT_FALSE(reopened) << reopened->message;
}

// A local page calls through the bridge; its answers come back to it and the
// handler sees the address the window loaded it from, not the one the page
// pushed to pretend another.
constexpr std::string_view kBridgePage = R"(<!DOCTYPE html><script>
  const shell = window.__TEST_SHELL__;
  history.pushState(null, "", "?https://elsewhere.example/");
  Promise.allSettled([shell.invoke("echo", {x: [1, "\u00e9"]}), shell.invoke("unknown"), shell.invoke("echo", 5)])
    .then((results) => {
      const seen = results.map((r) => r.status === "fulfilled" ? JSON.stringify(r.value) : "error: " + r.reason);
      seen.push("webkit " + typeof window.webkit);
      location.href = "/report?" + encodeURIComponent(JSON.stringify(seen));
    });
</script>)";

TEST(WebWindow, BridgeAnswersPageCallsAndNamesTheRealCaller) {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.bridgetest";
  config.page_bridge_global = "__TEST_SHELL__";
  config.assets = {{"/index.html", {"text/html", bytes_of(kBridgePage)}}};

  std::vector<std::string> callers;
  std::string report;
  auto handler = [&](const url::Url& target) {
    if (target.pathname() != "/report") return NavigationDecision::Allow;
    report = url::percent_decode(target.query().value_or(""));
    quit_running_application();
    return NavigationDecision::Block;
  };
  auto app = shell::AppBuilder{}
                 .command_handler([&](const shell::CommandCall& call) -> std::optional<shell::CommandResult> {
                   if (call.name != "echo") return std::nullopt;
                   callers.push_back(call.caller.window_label + " " + call.caller.url);
                   return shell::CommandResult(call.args);
                 })
                 .setup([&](shell::AppHandle& handle) { return open_window(handle, handler); })
                 .build(config);
  ASSERT_TRUE(app) << app.error().message;
  const QuitAfter30Seconds time_out;
  EXPECT_FALSE((*app)->run());

  EXPECT_EQ(report, R"(["{\"x\":[1,\"é\"]}","error: command unknown not found",)"
                    R"("error: the arguments of `echo` are not a JSON object","webkit undefined"])");
  EXPECT_EQ(callers, (std::vector<std::string>{"main app://localhost/index.html"}));
}

}  // namespace
