#include "shell/bridge/resource_table.h"

#include <algorithm>
#include <vector>

namespace shell {

Result<std::int64_t> ResourceTable::add(const std::string& page, std::unique_ptr<Resource> resource) {
  if (count(page) >= kMaxPerPage) {
    return Error{"a page may hold at most " + std::to_string(kMaxPerPage) + " resources; close some first"};
  }
  entries_[++last_id_] = Entry{page, std::move(resource)};
  return last_id_;
}

Resource* ResourceTable::find_any(const std::string& page, std::int64_t id) const {
  auto found = entries_.find(id);
  // Another page's resource is refused exactly like one that never existed.
  if (found == entries_.end() || found->second.page != page) return nullptr;
  return found->second.resource.get();
}

Error ResourceTable::unknown(std::int64_t id) { return Error{"unknown resource " + std::to_string(id)}; }

Status ResourceTable::close(const std::string& page, std::int64_t id) {
  if (!find_any(page, id)) return unknown(id);
  // Out of the table before it goes, in case its going reaches back here.
  auto entry = entries_.extract(id);
  return std::nullopt;
}

void ResourceTable::forget_page(const std::string& page) {
  std::vector<std::unique_ptr<Resource>> gone;
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (entry->second.page == page) {
      gone.push_back(std::move(entry->second.resource));
      entry = entries_.erase(entry);
    } else {
      ++entry;
    }
  }
}

std::size_t ResourceTable::count(const std::string& page) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.second.page == page; }));
}

}  // namespace shell
