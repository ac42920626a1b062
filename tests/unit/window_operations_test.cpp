// The "window.*" and "webview.*" operations on a real window on the test's
// X server (1920x1080, one monitor, no window manager).
#include "shell/gtk/operations/window_operations.h"

#include <gtest/gtest.h>

#include <functional>

#include "answer_now.h"
#include "shell/app.h"
#include "shell/gtk/operations/webview_operations.h"
#include "tests/support/main_window_app.h"

namespace {

using nlohmann::json;

// The title doubles as the mark by which test_window() finds the window, so no other window in
// this process should carry it.
constexpr char kTitle[] = "Operations test";

// This test's window: windows of earlier tests in this process may still exist.
GtkWindow* test_window() {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    // A window without a title gives null here, which must not reach the string_view.
    const char* title = gtk_window_get_title(GTK_WINDOW(item->data));
    if (title && std::string_view(title) == kTitle) found = GTK_WINDOW(item->data);
  }
  // Frees only the list: the windows in it belong to GTK, so the pointer found stays usable.
  g_list_free(windows);
  return found;
}

// State of one wait, passed through GLib as a plain pointer. It is made in when_window_shown() and
// deleted by the timer's callback on its last run.
struct Pending {
  GtkApplication* application;
  std::function<void(GtkApplication*)> check;
  // Taken when the struct is made, in microseconds, so the wait is counted from the call to
  // when_window_shown().
  gint64 started = g_get_monotonic_time();
};

// Runs `check` once the test's window shows its web view at its full size, then
// ends the application; after 30 s it ends it anyway.
void when_window_shown(GtkApplication* application, std::function<void(GtkApplication*)> check) {
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        GtkWindow* window = test_window();
        GtkWidget* content = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        // The width must match the inner_size the test asks for. Being mapped is not enough, as
        // the web view may not have its final size yet and the sizes read would be wrong.
        const bool shown =
            content && gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_widget_get_allocated_width(content) == 640;
        // Keeps polling every 100 ms until the window is ready or 30 * 1,000,000 microseconds have
        // gone by.
        if (!shown && g_get_monotonic_time() - pending->started < 30 * G_USEC_PER_SEC) return G_SOURCE_CONTINUE;
        // After a time-out the check is skipped, which leaves the test's answers empty and so
        // makes it fail below.
        if (shown) pending->check(pending->application);
        g_application_quit(G_APPLICATION(pending->application));
        // Returning G_SOURCE_REMOVE right after this keeps the timer from running again with the
        // freed pointer.
        delete pending;
        return G_SOURCE_REMOVE;
      },
      new Pending{application, std::move(check)});
}

// The operations are called while the event loop runs and the window is up. Their results are only
// stored then, and compared after the loop has ended. The lambdas hold references to this test's
// locals, which outlive the run.
TEST(WindowOperations, ReadTheCallersWindowOrTheOneNamed) {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.operationstest";
  std::map<std::string, json> answers;
  std::map<std::string, std::string> rejections;
  auto describe = [](shell::WindowDescription& description) {
    description.title = kTitle;
    description.inner_size = {640, 480};
  };
  auto opened = [&](shell::AppHandle&) {
    // The application is reached through the window, so the window must already exist with its
    // title when `opened` is called.
    when_window_shown(gtk_window_get_application(test_window()), [&](GtkApplication* application) {
      shell::OperationTable table;
      shell::gtk::add_window_operations(table, application);
      shell::gtk::add_webview_operations(table, application);
      // Calls without a "label" are answered for this caller's window, and those with one for the
      // window named.
      const shell::Caller caller{"main", "main", "app://localhost/index.html"};
      const std::pair<const char*, json> calls[] = {
          {"window.list", json::object()},
          {"window.title", json::object()},
          {"window.inner_size", json::object()},
          {"window.inner_position", json::object()},
          {"window.outer_position", json::object()},
          {"window.outer_size", json::object()},
          {"window.scale_factor", json::object()},
          {"window.is_visible", json::object()},
          {"window.is_resizable", json::object()},
          {"window.is_closable", json::object()},
          {"window.is_maximized", json::object()},
          {"window.is_fullscreen", json::object()},
          {"window.is_minimized", json::object()},
          {"window.available_monitors", json::object()},
          {"window.current_monitor", json::object()},
          {"window.monitor_from_point", {{"x", 1919}, {"y", 0}}},
          {"window.monitor_from_point", {{"x", 1920}, {"y", 0}}},
          {"webview.list", json::object()},
          {"webview.size", json::object()},
          {"webview.position", json::object()},
          {"window.title", {{"label", "main"}}},
          {"window.title", {{"label", "other"}}},
          {"webview.size", {{"label", "other"}}},
          {"window.monitor_from_point", {{"x", "left"}, {"y", 0}}},
      };
      for (const auto& [name, args] : calls) {
        // The key is the name followed by the arguments as compact JSON, so a call without
        // arguments ends in "{}". Object keys are dumped in sorted order, and the lookups below
        // must be spelled the same way, as in window.title{"label":"main"}.
        const std::string key = std::string(name) + args.dump();
        // The result of find() is dereferenced at once, so each name in the list must have been
        // added to the table above.
        auto result = answer_now(*table.find(name), args, caller);
        if (result) {
          answers[key] = *result;
        } else {
          rejections[key] = result.error().message;
        }
      }
    });
    return shell::Status{};
  };
  const auto failure =
      test_support::run_main_window_app({.config = std::move(config), .describe = describe, .opened = opened});
  EXPECT_FALSE(failure) << failure->message;
  ASSERT_FALSE(answers.empty()) << "the window was never shown";

  const json size{{"width", 640}, {"height", 480}};
  // The monitor's name depends on the X server, so it is copied from the answer, and only the
  // other fields are really compared.
  const json screen{{"name", answers["window.available_monitors{}"][0]["name"]},
                    {"position", {{"x", 0}, {"y", 0}}},
                    {"size", {{"width", 1920}, {"height", 1080}}},
                    {"work_area", {{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}}}},
                    {"scale_factor", 1.0}};
  // A rejected call leaves no entry in `answers`. Looking it up then gives a null value, which
  // differs from the sizes, titles and lists expected here.
  EXPECT_EQ(answers["window.list{}"], json::array({"main"}));
  EXPECT_EQ(answers["window.title{}"], kTitle);
  EXPECT_EQ(answers["window.title{\"label\":\"main\"}"], kTitle);
  EXPECT_EQ(answers["window.inner_size{}"], size);
  EXPECT_EQ(answers["webview.size{}"], size);
  EXPECT_EQ(answers["window.scale_factor{}"], 1.0);
  // The menu bar sits above the web view, inside the window.
  const json& view_position = answers["webview.position{}"];
  // The menu bar's height depends on theme and font, so it is taken from the web view's position.
  // If the view starts at y = 25, the window must be 480 + 25 = 505 high.
  const json& outer = answers["window.outer_size{}"];
  EXPECT_EQ(view_position["x"], 0);
  EXPECT_EQ(outer["width"], 640);
  EXPECT_EQ(outer["height"], 480 + view_position["y"].get<int>());
  const json& inner_position = answers["window.inner_position{}"];
  const json& outer_position = answers["window.outer_position{}"];
  EXPECT_EQ(inner_position["x"], outer_position["x"]);
  // The inner position is that of the web view on the screen, so it lies below the outer one by
  // the same menu bar height. With no window manager there is no frame to add to it.
  EXPECT_EQ(inner_position["y"].get<int>(), outer_position["y"].get<int>() + view_position["y"].get<int>());
  EXPECT_EQ(answers["window.is_visible{}"], true);
  EXPECT_EQ(answers["window.is_resizable{}"], true);
  EXPECT_EQ(answers["window.is_closable{}"], true);
  EXPECT_EQ(answers["window.is_maximized{}"], false);
  EXPECT_EQ(answers["window.is_fullscreen{}"], false);
  EXPECT_EQ(answers["window.is_minimized{}"], false);
  EXPECT_EQ(answers["window.available_monitors{}"], json::array({screen}));
  EXPECT_EQ(answers["window.current_monitor{}"], screen);
  // The screen covers x from 0 to 1919, so 1919 is the last column on the monitor and 1920 the
  // first one past it, where the answer is null rather than an error.
  EXPECT_EQ(answers["window.monitor_from_point{\"x\":1919,\"y\":0}"], screen);
  EXPECT_EQ(answers["window.monitor_from_point{\"x\":1920,\"y\":0}"], nullptr);
  EXPECT_EQ(answers["webview.list{}"], json::array({{{"label", "main"}, {"window_label", "main"}}}));
  // Windows and web views are looked up by label separately, and each error names the kind that
  // was not found.
  EXPECT_EQ(rejections["window.title{\"label\":\"other\"}"], "no window labelled \"other\"");
  EXPECT_EQ(rejections["webview.size{\"label\":\"other\"}"], "no web view labelled \"other\"");
  // An argument of the wrong type is rejected with both its own name and the command's, so the
  // page can tell which one to correct.
  EXPECT_EQ(rejections["window.monitor_from_point{\"x\":\"left\",\"y\":0}"],
            "invalid args `x` for command `window.monitor_from_point`: expected a number");
}

}  // namespace
