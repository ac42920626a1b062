#pragma once
// What one web view has shown, as its window saw it: the loads it committed and
// which of the bridge's documents each one made. A call's rights come from the
// URI its document is bound to here, never from what the web process says.
//
// The web process tells which document it shows ("noticed"), with the
// document's URI; that binds the document, once and for good, to the oldest
// committed load of that URI that no document holds yet. A notice may arrive
// before its load's commit (the engine promises no order between the two), so
// one that matches nothing waits, for a while, for the commit to come.

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class DocumentRecord {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxLoads = 8;       // committed loads kept for late notices
  static constexpr std::size_t kMaxDocuments = 64;  // bound documents kept for the back/forward cache
  static constexpr std::size_t kMaxWaiting = 8;     // notices waiting for their commit
  static constexpr Clock::duration kMaxWait = std::chrono::seconds(5);

  enum class Notice {
    shown,    // bound to the load the view shows now, or shown again
    stale,    // bound to a load the view has since left (a late notice)
    waiting,  // matches no committed load yet
    refused,  // no room to wait: it contradicts the record
  };

  // Where a document stands, and the URI its calls are judged by.
  struct Standing {
    enum class Kind { shown, left, waiting, unknown } kind;
    std::string_view uri;  // empty unless shown or left
  };

  // The view committed a load of `uri`: the document shown so far is no longer shown.
  void committed(std::string uri);
  // The web process ended, and every document it held with it.
  void process_ended();
  Notice noticed(const std::string& document, const std::string& uri, Clock::time_point now);
  // Drops the notices that waited past their time; returns how many there were.
  std::size_t expire(Clock::time_point now);

  Standing standing(std::string_view document) const;
  // The document the view shows; empty while it shows none of the bridge's.
  const std::string& shown() const { return shown_; }
  // When the oldest waiting notice runs out of time, if any waits.
  std::optional<Clock::time_point> next_deadline() const;

 private:
  struct Load {
    std::string uri;
    std::string document;  // empty until a document is bound to it
  };
  struct Waiting {
    std::string document;
    std::string uri;
    Clock::time_point deadline;
  };

  // Binds `document` to a load of `uri`; whether one was free.
  bool bind(const std::string& document, const std::string& uri);
  void forget_oldest_document();

  std::deque<Load> loads_;                                     // oldest first; the last is the one the view shows
  std::map<std::string, std::string, std::less<>> documents_;  // bound: document -> its load's URI
  std::deque<std::string> bound_order_;                        // documents_, oldest binding first
  std::deque<Waiting> waiting_;                                // oldest first
  std::string shown_;
};

}  // namespace shell
