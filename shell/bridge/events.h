#pragma once
// Events between pages and native code. Native listeners are application-wide
// and run on the shell's worker; page listeners belong to the document that
// made them, which hears them while the web view shows it, also when it comes
// back from the back/forward cache. The listeners of a web view's few most
// recently listening documents are kept.
//
// Who hears an emit:       native listeners   page listeners
//   plain, or to "any"          yes               every page
//   to "app"                    yes               none
//   to a label                  no                that window's or web view's page

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/bridge/event_bus.h"
#include "shell/result.h"

namespace shell {

class EventHub {
 public:
  // Runs work on the shell's worker thread.
  using Post = std::function<void(std::function<void()> work)>;
  // Hands an event to the listeners `listeners` of `document` in web view
  // `webview`, once for all of them; a document the web view does not show drops it.
  using Deliver = std::function<void(const std::string& webview, const std::string& document,
                                     const std::vector<std::int64_t>& listeners, const std::string& event,
                                     const std::string& payload)>;

  // More than a back/forward cache keeps of a web view.
  static constexpr std::size_t kDocumentsKept = 8;
  static constexpr std::size_t kMaxListenersPerDocument = 1024;

  EventHub(Post post, Deliver deliver) : post_(std::move(post)), deliver_(std::move(deliver)) {}

  void listen_global(const std::string& event, EventListener listener) { global_.listen(event, std::move(listener)); }
  // `target`: nothing for a plain emit, else "any", "app" or a label. The
  // payload is JSON text. Called on the main thread.
  void emit(const std::string& event, const std::string& payload, const std::optional<std::string>& target);

  // The new listener's id; refused beyond the document's limit.
  Result<std::int64_t> listen_page(const std::string& webview, const std::string& document, const std::string& event);
  void unlisten_page(const std::string& webview, const std::string& document, std::int64_t listener);
  // The web view `webview` went away, and its pages' listeners with it.
  void forget_web_view(const std::string& webview);

 private:
  struct PageListener {
    std::string webview;
    std::string document;
    std::string event;
  };

  // Makes `document` the most recent of its web view's, forgetting the oldest's listeners beyond the few kept.
  void note_document(const std::string& webview, const std::string& document);
  std::size_t count(const std::string& webview, const std::string& document) const;

  Post post_;
  Deliver deliver_;
  EventBus global_;
  std::map<std::int64_t, PageListener> pages_;                // by listener id
  std::map<std::string, std::deque<std::string>> documents_;  // by web view: documents with listeners, oldest first
  std::int64_t next_listener_ = 0;
};

}  // namespace shell
