#include "shell/gtk/window/crash_recovery.h"

#include <deque>

namespace shell::gtk {
namespace {

constexpr std::size_t kMaxRestarts = 5;
constexpr gint64 kRestartWindowSeconds = 60;
// A process that dies while even the notice loads may have met a passing
// shortage: the notice is tried again a few times, seconds apart.
constexpr int kNoticeRetries = 3;
constexpr guint kNoticeRetrySeconds = 2;

enum class Stage {
  Restarting,     // a crash loads the start page again, while the budget lasts
  NoticeLoading,  // the budget is spent and the notice is on its way
  NoticeWaiting,  // the notice's process died too; the notice is tried again soon
  NoticeGivenUp,  // the notice's retries are spent; only a reload leads out
  NoticeShown,    // leaving the notice starts again with a fresh budget
};

struct CrashRecovery {
  WebKitWebView* web_view;
  std::string start_uri;
  std::string notice_html;
  std::deque<gint64> recent_restarts;  // monotonic times, oldest first
  Stage stage = Stage::Restarting;
  int notice_retries = 0;
  guint notice_timer = 0;
};

// Loaded as a stand-in for the start page, so that reloading it (the notice's
// Retry) loads the start page itself.
void show_notice(CrashRecovery& recovery) {
  recovery.stage = Stage::NoticeLoading;
  webkit_web_view_load_alternate_html(recovery.web_view, recovery.notice_html.c_str(), recovery.start_uri.c_str(),
                                      recovery.start_uri.c_str());
}

gboolean retry_notice(gpointer user_data) {
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  recovery.notice_timer = 0;
  show_notice(recovery);
  return G_SOURCE_REMOVE;
}

const char* cause(WebKitWebProcessTerminationReason reason) {
  return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
}

void notice_lost(CrashRecovery& recovery, WebKitWebProcessTerminationReason reason) {
  if (recovery.notice_retries == kNoticeRetries) {
    recovery.stage = Stage::NoticeGivenUp;
    g_printerr("%s: the web content process %s while the notice was loading, %d times; View > Reload starts again\n",
               g_get_prgname(), cause(reason), kNoticeRetries + 1);
    return;
  }
  ++recovery.notice_retries;
  recovery.stage = Stage::NoticeWaiting;
  recovery.notice_timer = g_timeout_add_seconds(kNoticeRetrySeconds, retry_notice, &recovery);
  g_printerr("%s: the web content process %s while the notice was loading; it is tried again in %u s\n",
             g_get_prgname(), cause(reason), kNoticeRetrySeconds);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer user_data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  switch (recovery.stage) {
    case Stage::NoticeLoading: notice_lost(recovery, reason); return;
    case Stage::NoticeWaiting:
    case Stage::NoticeGivenUp: return;  // no process of the notice's is running
    case Stage::NoticeShown: show_notice(recovery); return;
    case Stage::Restarting: break;
  }
  const gint64 now = g_get_monotonic_time();
  while (!recovery.recent_restarts.empty() &&
         now - recovery.recent_restarts.front() > kRestartWindowSeconds * G_USEC_PER_SEC) {
    recovery.recent_restarts.pop_front();
  }
  if (recovery.recent_restarts.size() < kMaxRestarts) {
    recovery.recent_restarts.push_back(now);
    webkit_web_view_load_uri(recovery.web_view, recovery.start_uri.c_str());
    return;
  }
  g_printerr("%s: the web content process ended %zu times within %" G_GINT64_FORMAT
             " s, the last time because it %s; the page is not loaded again until Retry\n",
             g_get_prgname(), kMaxRestarts + 1, kRestartWindowSeconds, cause(reason));
  show_notice(recovery);
}

void cancel_notice_retry(CrashRecovery& recovery) {
  if (recovery.notice_timer) g_source_remove(recovery.notice_timer);
  recovery.notice_timer = 0;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  if (event == WEBKIT_LOAD_COMMITTED && recovery.stage == Stage::NoticeLoading) {
    recovery.stage = Stage::NoticeShown;
    recovery.notice_retries = 0;
  } else if (event == WEBKIT_LOAD_STARTED && recovery.stage != Stage::Restarting &&
             recovery.stage != Stage::NoticeLoading) {
    // The player left the notice, or reloaded the blank view: a fresh start.
    cancel_notice_retry(recovery);
    recovery.stage = Stage::Restarting;
    recovery.recent_restarts.clear();
    recovery.notice_retries = 0;
  }
}

void delete_recovery(gpointer user_data, GClosure*) {
  auto* recovery = static_cast<CrashRecovery*>(user_data);
  cancel_notice_retry(*recovery);
  delete recovery;
}

}  // namespace

void restart_after_crash(WebKitWebView* web_view, const std::string& start_uri, const std::string& notice_html) {
  auto* recovery = new CrashRecovery{web_view, start_uri, notice_html, {}};
  g_signal_connect_data(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery,
                        delete_recovery, GConnectFlags{});
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), recovery);
}

}  // namespace shell::gtk
