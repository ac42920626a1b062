/*
 * Keeps each resource under a number along with the web view and document it was made for, and
 * every lookup, close and count compares both with the caller. A second map remembers which
 * document each web view was last said to show. Adding consults it, so a call answered after its
 * document left can't store something the clean-up has already passed by.
 */
#include "shell/bridge/resource_table.h"

#include <algorithm>
#include <vector>

namespace shell {

Result<std::int64_t> ResourceTable::add(const Caller& owner, std::unique_ptr<Resource> resource) {
  // A web view not yet reported has no entry and passes.
  if (auto shown = shown_.find(owner.webview_label); shown != shown_.end() && shown->second != owner.document) {
    return Error{std::string(kDocumentNotShown)};
  }
  if (count(owner) >= kMaxPerPage) {
    return Error{"a page may hold at most " + std::to_string(kMaxPerPage) + " resources; close some first"};
  }
  // The increment comes first, so ids start at 1.
  entries_[++last_id_] = Entry{owner.webview_label, owner.document, std::move(resource)};
  return last_id_;
}

Resource* ResourceTable::find_any(const Caller& owner, std::int64_t id) const {
  auto found = entries_.find(id);
  // Another document's resource is refused exactly like one that never existed.
  if (found == entries_.end() || !found->second.owned_by(owner)) return nullptr;
  return found->second.resource.get();
}

Error ResourceTable::unknown(std::int64_t id) { return Error{"unknown resource " + std::to_string(id)}; }

Status ResourceTable::close(const Caller& owner, std::int64_t id) {
  if (!find_any(owner, id)) return unknown(id);
  // Out of the table before it goes, in case its going reaches back here.
  auto entry = entries_.extract(id);
  // The extracted node destroys the resource here.
  return std::nullopt;
}

template <typename Gone>
void ResourceTable::forget_if(Gone gone) {
  // Out of the table before they go, in case their going reaches back here.
  std::vector<std::unique_ptr<Resource>> going;
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (gone(entry->second)) {
      // Moving the pointer out leaves erase nothing to destroy, so no resource's destructor runs
      // during the walk.
      going.push_back(std::move(entry->second.resource));
      entry = entries_.erase(entry);
    } else {
      ++entry;
    }
  }
}

void ResourceTable::keep_document_only(const std::string& webview, const std::string& document) {
  shown_[webview] = document;
  forget_if([&](const Entry& entry) { return entry.webview == webview && entry.document != document; });
}

void ResourceTable::forget_web_view(const std::string& webview) {
  // The empty entry stays, because add would accept a web view with no entry.
  shown_[webview] = "";
  forget_if([&](const Entry& entry) { return entry.webview == webview; });
}

std::size_t ResourceTable::count(const Caller& owner) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.second.owned_by(owner); }));
}

}  // namespace shell
