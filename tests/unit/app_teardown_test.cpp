// Two applications, one after the other, in one process: nothing of the first may
// outlive it. Its page keeps asking the local asset scheme for files, which the
// first application's settings answer; a window or web context left behind would
// go on calling into those settings after they are freed (AddressSanitizer builds
// report it), and would be seen here as a window left over.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "asset_bytes.h"
#include "shell/app.h"
#include "tests/support/main_window_app.h"

namespace {

constexpr std::string_view kBusyPage =
    "<!DOCTYPE html><script>"
    "let asked = 0;"
    "setInterval(() => { new Image().src = '/asset?' + ++asked; }, 5);"
    "onload = () => { location.href = '/ready'; };"
    "</script>";

int application_windows() {
  GList* toplevels = gtk_window_list_toplevels();
  int count = 0;
  for (GList* window = toplevels; window; window = window->next) count += GTK_IS_APPLICATION_WINDOW(window->data);
  g_list_free(toplevels);
  return count;
}

// The application of the window the set-up hook has just created: found through
// that window, since a window left over from the first run would mislead
// g_application_get_default().
GApplication* application_of_newest_window(GList* before) {
  GApplication* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* window = toplevels; window; window = window->next) {
    if (GTK_IS_APPLICATION_WINDOW(window->data) && !g_list_find(before, window->data)) {
      found = G_APPLICATION(gtk_window_get_application(GTK_WINDOW(window->data)));
    }
  }
  g_list_free(toplevels);
  return found;
}

// Runs an application whose page loads, keeps fetching and says when it is ready;
// it is then ended the way a program that quits ends.
void run_busy_application() {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.teardowntest";
  config.assets = {{"/index.html", {"text/html", bytes_of(kBusyPage)}}, {"/asset", {"text/plain", bytes_of("asset")}}};
  GApplication* running = nullptr;
  guint time_out = 0;
  bool ready = false;
  GList* before = nullptr;
  const auto failure =
      test_support::run_main_window_app({.config = std::move(config),
                                         .describe =
                                             [&](shell::WindowDescription& description) {
                                               description.navigation_handler = [&](const url::Url& target) {
                                                 if (target.pathname() != "/ready")
                                                   return shell::NavigationDecision::Allow;
                                                 ready = true;
                                                 g_application_quit(running);
                                                 return shell::NavigationDecision::Block;
                                               };
                                               before = gtk_window_list_toplevels();
                                             },
                                         .opened =
                                             [&](shell::AppHandle&) {
                                               running = application_of_newest_window(before);
                                               g_list_free(before);
                                               // A hang would otherwise last until the test's time-out.
                                               time_out = g_timeout_add_seconds(
                                                   10,
                                                   [](gpointer application) {
                                                     g_application_quit(G_APPLICATION(application));
                                                     return G_SOURCE_REMOVE;
                                                   },
                                                   running);
                                               return shell::Status{};
                                             }});
  EXPECT_FALSE(failure) << failure->message;
  if (ready) g_source_remove(time_out);
  EXPECT_TRUE(ready) << "the page never became ready";
}

TEST(AppTeardown, NothingOfAnApplicationOutlivesIt) {
  run_busy_application();
  EXPECT_EQ(application_windows(), 0) << "a window outlived its application";
  run_busy_application();
  EXPECT_EQ(application_windows(), 0) << "a window outlived its application";
}

}  // namespace
