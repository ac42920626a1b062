#include "shell/gtk/crash_recovery.h"

#include <deque>

namespace shell::gtk {
namespace {

constexpr std::size_t kMaxRestarts = 5;
constexpr gint64 kRestartWindowSeconds = 60;

enum class Stage {
  Restarting,     // a crash loads the start page again, while the budget lasts
  NoticeLoading,  // the budget is spent and the notice is on its way
  NoticeShown,    // leaving the notice starts again with a fresh budget
};

struct CrashRecovery {
  std::string start_uri;
  std::string notice_html;
  std::deque<gint64> recent_restarts;  // monotonic times, oldest first
  Stage stage = Stage::Restarting;
};

// Loaded as a stand-in for the start page, so that reloading it (the notice's
// Retry) loads the start page itself.
void show_notice(WebKitWebView* web_view, CrashRecovery& recovery) {
  recovery.stage = Stage::NoticeLoading;
  webkit_web_view_load_alternate_html(web_view, recovery.notice_html.c_str(), recovery.start_uri.c_str(),
                                      recovery.start_uri.c_str());
}

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason, gpointer user_data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  switch (recovery.stage) {
    case Stage::NoticeLoading: return;  // not even the notice can be shown: nothing more is tried unasked
    case Stage::NoticeShown: show_notice(web_view, recovery); return;
    case Stage::Restarting: break;
  }
  const gint64 now = g_get_monotonic_time();
  while (!recovery.recent_restarts.empty() &&
         now - recovery.recent_restarts.front() > kRestartWindowSeconds * G_USEC_PER_SEC) {
    recovery.recent_restarts.pop_front();
  }
  if (recovery.recent_restarts.size() < kMaxRestarts) {
    recovery.recent_restarts.push_back(now);
    webkit_web_view_load_uri(web_view, recovery.start_uri.c_str());
    return;
  }
  g_printerr("%s: the web content process ended %zu times within %" G_GINT64_FORMAT
             " s, the last time because it %s; the page is not loaded again until Retry\n",
             g_get_prgname(), kMaxRestarts + 1, kRestartWindowSeconds,
             reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed");
  show_notice(web_view, recovery);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  if (event == WEBKIT_LOAD_COMMITTED && recovery.stage == Stage::NoticeLoading) {
    recovery.stage = Stage::NoticeShown;
  } else if (event == WEBKIT_LOAD_STARTED && recovery.stage == Stage::NoticeShown) {
    recovery.stage = Stage::Restarting;
    recovery.recent_restarts.clear();
  }
}

}  // namespace

void restart_after_crash(WebKitWebView* web_view, const std::string& start_uri, const std::string& notice_html) {
  auto* recovery = new CrashRecovery{start_uri, notice_html, {}};
  g_signal_connect_data(
      web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery,
      [](gpointer recovery, GClosure*) { delete static_cast<CrashRecovery*>(recovery); }, GConnectFlags{});
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), recovery);
}

}  // namespace shell::gtk
