#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace shell {

// Receives an event's payload as compact JSON text ("null" when there is none).
using EventListener = std::function<void(const std::string& payload)>;

// Application-wide listeners by event name. Emitting may happen on any thread.
class EventBus {
 public:
  void listen(const std::string& event, EventListener listener);
  // Calls every listener of `event` on the calling thread.
  void emit(const std::string& event, const std::string& payload) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<EventListener>> listeners_;
};

}  // namespace shell
