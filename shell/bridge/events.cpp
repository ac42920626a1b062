/*
 * Sends events to native listeners through the worker and to page listeners through the deliver
 * callback. Page listeners sit in one map by id, while a second map keeps each web view's
 * documents in order of their latest listen. The two change together: a document pushed out of the
 * second loses its listeners in the first.
 */
#include "shell/bridge/events.h"

#include <algorithm>
#include <utility>

namespace shell {

void EventHub::emit(const std::string& event, const std::string& payload, const std::optional<std::string>& target) {
  const bool to_everyone = !target || *target == "any";
  if (to_everyone || *target == "app") {
    // The work runs later, so it holds its own copies of event and payload; it also holds this, so
    // the hub must outlive posted work.
    post_([this, event, payload] { global_.emit(event, payload); });
  }
  if (target && *target == "app") return;
  // One delivery per document, however many of its listeners hear the event.
  std::map<std::pair<std::string, std::string>, std::vector<std::int64_t>> hearing;
  for (const auto& [id, listener] : pages_) {
    // Reading *target is sound here: to_everyone is true whenever target is empty.
    if (listener.event == event && (to_everyone || listener.webview == *target)) {
      hearing[{listener.webview, listener.document}].push_back(id);
    }
  }
  for (const auto& [page, listeners] : hearing) deliver_(page.first, page.second, listeners, event, payload);
}

Result<std::int64_t> EventHub::listen_page(const std::string& webview, const std::string& document,
                                           const std::string& event) {
  // Checked before note_document, so a refused listen neither changes the order of documents nor
  // pushes one out.
  if (count(webview, document) >= kMaxListenersPerDocument) {
    return Error{"a document may hold at most " + std::to_string(kMaxListenersPerDocument) +
                 " listeners; unlisten some first"};
  }
  note_document(webview, document);
  // Ids start at 1 and are not reused after an unlisten.
  pages_[++next_listener_] = {webview, document, event};
  return next_listener_;
}

void EventHub::unlisten_page(const std::string& webview, const std::string& document, std::int64_t listener) {
  auto found = pages_.find(listener);
  // The id alone is not enough: a document can remove only its own listeners, and any other id is
  // ignored.
  if (found != pages_.end() && found->second.webview == webview && found->second.document == document) {
    pages_.erase(found);
  }
}

void EventHub::forget_web_view(const std::string& webview) {
  std::erase_if(pages_, [&](const auto& entry) { return entry.second.webview == webview; });
  documents_.erase(webview);
}

void EventHub::note_document(const std::string& webview, const std::string& document) {
  auto& recent = documents_[webview];
  // Removing and appending again moves a known document to the recent end without a duplicate.
  std::erase(recent, document);
  recent.push_back(document);
  if (recent.size() <= kDocumentsKept) return;
  // Moved out before pop_front destroys the element, as the erase below still compares against it.
  // A ninth document drops the first of the nine.
  const std::string oldest = std::move(recent.front());
  recent.pop_front();
  std::erase_if(pages_,
                [&](const auto& entry) { return entry.second.webview == webview && entry.second.document == oldest; });
}

std::size_t EventHub::count(const std::string& webview, const std::string& document) const {
  return static_cast<std::size_t>(std::count_if(pages_.begin(), pages_.end(), [&](const auto& entry) {
    return entry.second.webview == webview && entry.second.document == document;
  }));
}

}  // namespace shell
