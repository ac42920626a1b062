#include "shell/bridge/event_bus.h"

namespace shell {

void EventBus::listen(const std::string& event, EventListener listener) {
  std::lock_guard lock(mutex_);
  listeners_[event].push_back(std::move(listener));
}

void EventBus::emit(const std::string& event, const std::string& payload) const {
  std::vector<EventListener> targets;
  {
    std::lock_guard lock(mutex_);
    if (auto found = listeners_.find(event); found != listeners_.end()) targets = found->second;
  }
  // Called unlocked, so a listener may itself listen or emit.
  for (const auto& listener : targets) listener(payload);
}

}  // namespace shell
