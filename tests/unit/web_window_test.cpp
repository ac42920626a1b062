// A real window on the local asset scheme: the initialization script runs in
// top-level documents only, and the navigation handler is asked for every
// navigation in every frame and can keep a page where it is.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool contains(const std::vector<std::string>& urls, const std::string& url) {
  return std::find(urls.begin(), urls.end(), url) != urls.end();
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
    if (contains(asked, "app://localhost/report?top=true") &&
        (contains(asked, "app://localhost/report?frame=false") || contains(asked, "app://localhost/report?frame=true"))) {
      g_application_quit(g_application_get_default());
    }
    return report ? NavigationDecision::Block : NavigationDecision::Allow;
  };
  auto app = shell::AppBuilder{}
                 .setup([&](shell::AppHandle& handle) {
                   shell::WindowDescription description;
                   description.label = "main";
                   description.initialization_script = "window.injected = true;";
                   description.navigation_handler = handler;
                   // A hang would otherwise last until the test's time-out.
                   g_timeout_add_seconds(30, [](gpointer) {
                     g_application_quit(g_application_get_default());
                     return G_SOURCE_REMOVE;
                   }, nullptr);
                   return handle.create_window(description);
                 })
                 .build(config);
  ASSERT_TRUE(app) << app.error().message;
  EXPECT_FALSE((*app)->run());

  EXPECT_TRUE(contains(asked, "app://localhost/index.html"));
  EXPECT_TRUE(contains(asked, "app://localhost/frame.html")) << "the frame's navigation was not asked";
  EXPECT_TRUE(contains(asked, "app://localhost/report?top=true")) << "no script in the top-level document";
  EXPECT_TRUE(contains(asked, "app://localhost/report?frame=false")) << "the script ran in the frame";
}

}  // namespace
