/*
 * Matches two streams that may arrive in either order: loads the view committed and notices naming
 * a document. Both committed() and noticed() go through bind(), which pairs a document with a free
 * load of the same URI; a notice without a match waits until a commit or expire() removes it.
 * Loads, documents and waiting notices are each capped, and standing() reads the outcome without
 * changing it.
 */
#include "shell/bridge/document_record.h"

#include <algorithm>

#include "url/url.h"

namespace shell {
namespace {

// Whether two URIs get the same rights: rights go by scheme, host and port,
// which a document keeps for its life (pushState changes only the rest).
bool same_rights(std::string_view first, std::string_view second) {
  auto a = url::parse(first);
  auto b = url::parse(second);
  return a && b && a->scheme() == b->scheme() && a->host() == b->host();
}

}  // namespace

void DocumentRecord::committed(std::string uri) {
  loads_.push_back(Load{std::move(uri), {}});
  if (loads_.size() > kMaxLoads) loads_.pop_front();
  // Cleared before the waiting notices are tried, because bind() sets it again when one of them
  // matches the new load.
  shown_.clear();
  std::erase_if(waiting_, [&](const Waiting& notice) { return bind(notice.document, notice.uri); });
}

void DocumentRecord::process_ended() {
  loads_.clear();
  documents_.clear();
  bound_order_.clear();
  waiting_.clear();
  shown_.clear();
}

DocumentRecord::Notice DocumentRecord::noticed(const std::string& document, const std::string& uri,
                                               Clock::time_point now) {
  // A repeated notice from the shown document must not reach bind(), where it could take up
  // another free load of that URI.
  if (!shown_.empty() && document == shown_) return Notice::shown;
  if (bind(document, uri)) return document == shown_ ? Notice::shown : Notice::stale;
  if (waiting_.size() >= kMaxWaiting) return Notice::refused;
  waiting_.push_back(Waiting{document, uri, now + kMaxWait});
  return Notice::waiting;
}

bool DocumentRecord::bind(const std::string& document, const std::string& uri) {
  const auto known = documents_.find(document);
  for (auto& load : loads_) {
    if (!load.document.empty() || load.uri != uri) continue;
    // A document back from the back/forward cache keeps the URI it was bound to.
    if (known != documents_.end() && !same_rights(known->second, load.uri)) continue;
    load.document = document;
    // A known document keeps its first URI: bound at /a and returning as /b on the same host, it
    // is still recorded under /a.
    if (known == documents_.end()) {
      documents_.emplace(document, uri);
      bound_order_.push_back(document);
      if (documents_.size() > kMaxDocuments) forget_oldest_document();
    }
    // Only the newest load is on view; binding to an earlier one leaves shown_ alone, and
    // noticed() then reports stale.
    if (&load == &loads_.back()) shown_ = document;
    return true;
  }
  return false;
}

void DocumentRecord::forget_oldest_document() {
  // Runs with one document over the cap, at most one of them shown, so the search finds another.
  // The shown one must stay, as standing() looks it up without checking for a miss.
  const auto oldest = std::find_if(bound_order_.begin(), bound_order_.end(),
                                   [&](const std::string& document) { return document != shown_; });
  documents_.erase(*oldest);
  bound_order_.erase(oldest);
}

std::size_t DocumentRecord::expire(Clock::time_point now) {
  return std::erase_if(waiting_, [&](const Waiting& notice) { return notice.deadline <= now; });
}

DocumentRecord::Standing DocumentRecord::standing(std::string_view document) const {
  if (!shown_.empty() && document == shown_) return {Standing::Kind::shown, documents_.find(shown_)->second};
  if (std::any_of(waiting_.begin(), waiting_.end(),
                  [&](const Waiting& notice) { return notice.document == document; })) {
    return {Standing::Kind::waiting, {}};
  }
  if (auto bound = documents_.find(document); bound != documents_.end()) return {Standing::Kind::left, bound->second};
  return {Standing::Kind::unknown, {}};
}

std::optional<DocumentRecord::Clock::time_point> DocumentRecord::next_deadline() const {
  if (waiting_.empty()) return std::nullopt;
  // Each notice gets the same waiting time and joins at the back, so the front one has the
  // earliest deadline.
  return waiting_.front().deadline;
}

}  // namespace shell
