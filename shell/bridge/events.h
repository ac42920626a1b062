#pragma once
// Events between pages and native code. Native listeners are application-wide
// and run on the shell's worker; page listeners live in one web view's page
// until it is left.
//
// Who hears an emit:       native listeners   page listeners
//   plain, or to "any"          yes               every page
//   to "app"                    yes               none
//   to a label                  no                that window's or web view's page

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/bridge/event_bus.h"
#include "shell/operations/operations.h"

namespace shell {

class EventHub {
 public:
  // Runs work on the shell's worker thread.
  using Post = std::function<void(std::function<void()> work)>;
  // Hands an event to listener `listener` of the page in web view `webview`.
  using Deliver = std::function<void(const std::string& webview, std::int64_t listener, const std::string& event,
                                     const std::string& payload)>;

  EventHub(Post post, Deliver deliver) : post_(std::move(post)), deliver_(std::move(deliver)) {}

  void listen_global(const std::string& event, EventListener listener) { global_.listen(event, std::move(listener)); }
  // `target`: nothing for a plain emit, else "any", "app" or a label. The
  // payload is JSON text. Called on the main thread.
  void emit(const std::string& event, const std::string& payload, const std::optional<std::string>& target);

  std::int64_t listen_page(const std::string& webview, const std::string& event);
  void unlisten_page(const std::string& webview, std::int64_t listener);
  // The page in `webview` went away, and its listeners with it.
  void forget_page(const std::string& webview);

 private:
  struct PageListener {
    std::string webview;
    std::string event;
  };

  Post post_;
  Deliver deliver_;
  EventBus global_;
  std::map<std::int64_t, PageListener> pages_;  // by listener id
  std::int64_t next_listener_ = 0;
};

// The operations "event.emit", "event.emit_to", "event.listen" and "event.unlisten".
void add_event_operations(OperationTable& table, EventHub& hub);

}  // namespace shell
