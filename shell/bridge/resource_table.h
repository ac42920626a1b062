#pragma once
// Native objects pages hold by number (images, menus). Each belongs to the
// document that made it: no other document can reach it, and it goes when its
// web view shows another document or none.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/bridge/bridge.h"
#include "shell/result.h"

namespace shell {

// Why a call of a document its web view no longer shows makes nothing.
inline constexpr std::string_view kDocumentNotShown = "the calling document is no longer shown";

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  static constexpr std::size_t kMaxPerPage = 1024;

  // Takes `resource` for the caller's document; refused over the limit, and
  // for a document its web view no longer shows (a call answered late).
  Result<std::int64_t> add(const Caller& owner, std::unique_ptr<Resource> resource);
  // The caller's resource `id` if it is a T; `kind` names T in the refusal.
  template <typename T>
  Result<T*> find(const Caller& owner, std::int64_t id, const char* kind) const {
    Resource* resource = find_any(owner, id);
    if (!resource) return unknown(id);
    T* found = dynamic_cast<T*>(resource);
    if (!found) return Error{"resource " + std::to_string(id) + " is not " + kind};
    return found;
  }
  Status close(const Caller& owner, std::int64_t id);
  // Web view `webview` shows `document` now: the resources of its other documents go.
  void keep_document_only(const std::string& webview, const std::string& document);
  // Web view `webview` shows no document (it went, or its page crashed), and its resources go.
  void forget_web_view(const std::string& webview);
  std::size_t count(const Caller& owner) const;
  // Calls `visit` with each of the caller's resources that is a T.
  template <typename T, typename Visit>
  void for_each(const Caller& owner, Visit visit) const {
    for (const auto& [id, entry] : entries_) {
      if (!entry.owned_by(owner)) continue;
      if (T* found = dynamic_cast<T*>(entry.resource.get())) visit(*found);
    }
  }

 private:
  struct Entry {
    std::string webview;
    std::string document;
    std::unique_ptr<Resource> resource;
    bool owned_by(const Caller& caller) const { return webview == caller.webview_label && document == caller.document; }
  };

  Resource* find_any(const Caller& owner, std::int64_t id) const;
  template <typename Gone>
  void forget_if(Gone gone);
  static Error unknown(std::int64_t id);

  std::map<std::int64_t, Entry> entries_;
  std::map<std::string, std::string, std::less<>> shown_;  // by web view: its document, "" for none
  std::int64_t last_id_ = 0;                               // never reused, so a closed id stays unknown
};

}  // namespace shell
