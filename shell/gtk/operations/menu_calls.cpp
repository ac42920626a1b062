#include "shell/gtk/operations/menu_calls.h"

#include <set>

#include "shell/gtk/menus/page_menu.h"
#include "shell/gtk/operations/image_operations.h"

namespace shell::gtk {
namespace {

// Deeper than any menu a page may describe (16 submenus of arrays and
// objects): what lies below is refused by the edit before any icon is used.
constexpr int kDeepestIcon = 4 * 16 + 8;

void gather_icons(const nlohmann::json& value, int depth, std::set<std::int64_t>& ids) {
  if (depth > kDeepestIcon) return;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (key == "icon" && member.is_number_integer()) ids.insert(member.get<std::int64_t>());
      if (member.is_structured()) gather_icons(member, depth + 1, ids);
    }
  } else if (value.is_array()) {
    for (const auto& member : value) {
      if (member.is_structured()) gather_icons(member, depth + 1, ids);
    }
  }
}

}  // namespace

std::shared_ptr<CallIcons> icons_named(const ResourceTable& resources, const nlohmann::json& args,
                                       const Caller& caller) {
  auto icons = std::make_shared<CallIcons>();
  std::set<std::int64_t> ids;
  gather_icons(args, 0, ids);
  for (std::int64_t id : ids) {
    // Another resource is refused by the edit, as it was sent.
    if (auto image = resources.find<Image>(caller, id, "an image")) {
      icons->images.emplace(id, GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref((*image)->pixbuf()))));
    }
  }
  return icons;
}

void MenuCalls::add(std::int64_t key, Call call) {
  auto& queue = queues_[key];
  queue.push_back(Waiting{std::move(call)});
  if (queue.size() == 1) next(key);
}

// Runs the calls in turn until one waits for its icons, or none is left.
void MenuCalls::next(std::int64_t key) {
  for (;;) {
    auto queue = queues_.find(key);
    if (queue == queues_.end()) return;
    if (queue->second.empty()) {
      queues_.erase(queue);
      return;
    }
    Waiting& first = queue->second.front();
    if (!first.making) {
      first.making = true;
      make_icons(key, first);
    }
    if (first.unmade > 0) return;
    Call call = std::move(first.call);
    queue->second.pop_front();
    call.run();
  }
}

// Makes the icons the menu has not made already, each off the main loop.
void MenuCalls::make_icons(std::int64_t key, Waiting& waiting) {
  const auto& icons = waiting.call.icons;
  if (icons->images.empty()) return;
  PageMenu* menu = waiting.call.menu();
  if (!menu) return;
  const int pixels = menu->icon_pixels();
  for (const auto& [id, image] : icons->images) {
    if (menu->has_icon(id)) continue;
    ++waiting.unmade;
    make_menu_icon_later(image.get(), pixels, [calls = weak_from_this(), key, icons, id = id](MenuIcon icon) {
      icons->made.insert_or_assign(id, std::move(icon));
      if (auto live = calls.lock()) live->icon_made(key);
    });
  }
}

void MenuCalls::icon_made(std::int64_t key) {
  auto queue = queues_.find(key);
  if (queue == queues_.end() || queue->second.empty()) return;
  if (--queue->second.front().unmade == 0) next(key);
}

}  // namespace shell::gtk
