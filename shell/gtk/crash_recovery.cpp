#include "shell/gtk/crash_recovery.h"

#include <deque>

namespace shell::gtk {
namespace {

constexpr std::size_t kMaxRestarts = 5;
constexpr gint64 kRestartWindowMicroseconds = 60 * G_USEC_PER_SEC;

struct CrashRecovery {
  std::string start_uri;
  std::deque<gint64> recent_restarts;  // monotonic times, oldest first
};

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason,
                               gpointer user_data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& recovery = *static_cast<CrashRecovery*>(user_data);
  const gint64 now = g_get_monotonic_time();
  while (!recovery.recent_restarts.empty() && now - recovery.recent_restarts.front() > kRestartWindowMicroseconds) {
    recovery.recent_restarts.pop_front();
  }
  if (recovery.recent_restarts.size() >= kMaxRestarts) return;
  recovery.recent_restarts.push_back(now);
  webkit_web_view_load_uri(web_view, recovery.start_uri.c_str());
}

}  // namespace

void restart_after_crash(WebKitWebView* web_view, const std::string& start_uri) {
  g_signal_connect_data(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                        new CrashRecovery{start_uri, {}},
                        [](gpointer recovery, GClosure*) { delete static_cast<CrashRecovery*>(recovery); },
                        GConnectFlags{});
}

}  // namespace shell::gtk
