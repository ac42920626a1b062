#pragma once
// Native objects pages hold by number (images, menus). Each belongs to the page
// that made it: no other page can reach it, and it goes when that page goes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "shell/result.h"

namespace shell {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  static constexpr std::size_t kMaxPerPage = 1024;

  // Takes `resource` for the page in web view `page`; refused over the limit.
  Result<std::int64_t> add(const std::string& page, std::unique_ptr<Resource> resource);
  // The page's resource `id` if it is a T; `kind` names T in the refusal.
  template <typename T>
  Result<T*> find(const std::string& page, std::int64_t id, const char* kind) const {
    Resource* resource = find_any(page, id);
    if (!resource) return unknown(id);
    T* found = dynamic_cast<T*>(resource);
    if (!found) return Error{"resource " + std::to_string(id) + " is not " + kind};
    return found;
  }
  Status close(const std::string& page, std::int64_t id);
  // The page in web view `page` went away, and its resources with it.
  void forget_page(const std::string& page);
  std::size_t count(const std::string& page) const;
  // Calls `visit` with each of the page's resources that is a T.
  template <typename T, typename Visit>
  void for_each(const std::string& page, Visit visit) const {
    for (const auto& [id, entry] : entries_) {
      if (entry.page != page) continue;
      if (T* found = dynamic_cast<T*>(entry.resource.get())) visit(*found);
    }
  }

 private:
  struct Entry {
    std::string page;
    std::unique_ptr<Resource> resource;
  };

  Resource* find_any(const std::string& page, std::int64_t id) const;
  static Error unknown(std::int64_t id);

  std::map<std::int64_t, Entry> entries_;
  std::int64_t last_id_ = 0;  // never reused, so a closed id stays unknown
};

}  // namespace shell
