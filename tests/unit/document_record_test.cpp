// A document's calls are judged by the load the window committed for it, whatever
// the web process says and in whichever order the two arrive.
#include "shell/bridge/document_record.h"

#include <gtest/gtest.h>

namespace {

using shell::DocumentRecord;
using Kind = DocumentRecord::Standing::Kind;
using Notice = DocumentRecord::Notice;

// The loads the tests tell apart: two documents on different sites, and the local start page.
const std::string kStart = "app://localhost/index.html";
const std::string kGame = "https://play.example.com/";
const std::string kOther = "https://www.example.org/example.com/x";
// A fixed moment handed to every notice, so waiting and expiry are worked out from the times given
// and no test has to sleep.
const DocumentRecord::Clock::time_point kNow{};

struct Judged {
  Kind kind;
  std::string uri;
  bool operator==(const Judged&) const = default;
};

// Copies the uri into a string of its own, so the value can be compared without holding on to the
// record's storage.
Judged judged(const DocumentRecord& record, const std::string& document) {
  auto standing = record.standing(document);
  return {standing.kind, std::string(standing.uri)};
}

TEST(DocumentRecord, ANoticeBindsToItsCommitInEitherOrder) {
  DocumentRecord commit_first;
  commit_first.committed(kGame);
  EXPECT_EQ(commit_first.noticed("g", kGame, kNow), Notice::shown);
  EXPECT_EQ(judged(commit_first, "g"), (Judged{Kind::shown, kGame}));

  // With the notice first there is no load to bind to yet, so the document waits with no uri, and
  // its deadline counts from the time passed to noticed(). The commit then binds it without a
  // second notice and leaves no deadline behind.
  DocumentRecord notice_first;
  EXPECT_EQ(notice_first.noticed("g", kGame, kNow), Notice::waiting);
  EXPECT_EQ(judged(notice_first, "g"), (Judged{Kind::waiting, ""}));
  EXPECT_EQ(notice_first.next_deadline(), kNow + DocumentRecord::kMaxWait);
  notice_first.committed(kGame);
  EXPECT_EQ(notice_first.shown(), "g");
  EXPECT_EQ(judged(notice_first, "g"), (Judged{Kind::shown, kGame}));
  EXPECT_FALSE(notice_first.next_deadline());
}

TEST(DocumentRecord, ACommitEndsTheShownDocumentAndALateNoticeIsStale) {
  DocumentRecord record;
  record.committed(kStart);
  // Two loads are committed before either document speaks. The late notice for the first still
  // finds its own load, so it is judged as left with kStart, and it does not take the place kept
  // for the game page.
  record.committed(kGame);  // the start page forwarded before telling of itself
  EXPECT_EQ(record.noticed("start", kStart, kNow), Notice::stale);
  EXPECT_EQ(record.shown(), "");
  EXPECT_EQ(judged(record, "start"), (Judged{Kind::left, kStart}));
  EXPECT_EQ(record.noticed("game", kGame, kNow), Notice::shown);

  record.committed(kOther);
  EXPECT_EQ(record.shown(), "") << "the game page is gone before the next one tells of itself";
  EXPECT_EQ(judged(record, "game"), (Judged{Kind::left, kGame}));
}

TEST(DocumentRecord, LoadsThatNeverCommitChangeNothing) {
  // A stopped or failed load commits nothing: each page keeps what it had.
  DocumentRecord record;
  record.committed(kOther);
  record.noticed("other", kOther, kNow);
  EXPECT_EQ(judged(record, "other"), (Judged{Kind::shown, kOther}));

  DocumentRecord game;
  game.committed(kGame);
  game.noticed("game", kGame, kNow);
  EXPECT_EQ(judged(game, "game"), (Judged{Kind::shown, kGame}));
}

TEST(DocumentRecord, ALoadHoldsOneDocumentOnlyAndADocumentOneBinding) {
  DocumentRecord record;
  record.committed(kGame);
  record.noticed("game", kGame, kNow);
  // A second document claiming the same load, or a made-up one, gets nothing.
  EXPECT_EQ(record.noticed("forged", kGame, kNow), Notice::waiting);
  // The game's commit is already taken and kStart was never committed, so both notices wait.
  // Expiring at exactly kNow + kMaxWait drops them: the deadline itself counts as passed, and the
  // result is the number dropped.
  EXPECT_EQ(record.noticed("made-up", kStart, kNow), Notice::waiting);
  EXPECT_EQ(record.shown(), "game");
  EXPECT_EQ(record.expire(kNow + DocumentRecord::kMaxWait), 2u);
  EXPECT_EQ(judged(record, "forged"), (Judged{Kind::unknown, ""}));
  EXPECT_EQ(judged(record, "made-up"), (Judged{Kind::unknown, ""}));

  // The other site's document cannot take the game's next load for itself.
  record.committed(kOther);
  record.noticed("other", kOther, kNow);
  record.committed(kGame);
  EXPECT_EQ(record.noticed("other", kGame, kNow), Notice::waiting);
  // While the claim waits, the document loses the standing it had. Once the claim expires, its
  // earlier binding to kOther counts again, as a document that was left.
  EXPECT_EQ(judged(record, "other"), (Judged{Kind::waiting, ""}));
  record.expire(kNow + DocumentRecord::kMaxWait);
  EXPECT_EQ(judged(record, "other"), (Judged{Kind::left, kOther}));
}

TEST(DocumentRecord, ADocumentBackFromTheCacheIsShownWithItsOwnRights) {
  DocumentRecord record;
  record.committed(kGame);
  record.noticed("game", kGame, kNow);
  record.committed(kOther);
  record.noticed("other", kOther, kNow);
  // Back, to the address the game page had pushed.
  record.committed(kGame + "level/2");
  // Unlike the claim on another site's load above, this address lies under the document's own. It
  // is shown again, but judged by the uri of its first commit and not by the pushed one.
  EXPECT_EQ(record.noticed("game", kGame + "level/2", kNow), Notice::shown);
  EXPECT_EQ(judged(record, "game"), (Judged{Kind::shown, kGame}));
  EXPECT_EQ(judged(record, "other"), (Judged{Kind::left, kOther}));
}

TEST(DocumentRecord, TheEndOfTheWebProcessEndsItsDocuments) {
  DocumentRecord record;
  record.committed(kGame);
  record.noticed("game", kGame, kNow);
  // One document is bound and one still waits, so that the end of the process is seen to clear
  // both.
  record.noticed("early", kStart, kNow);
  record.process_ended();
  EXPECT_EQ(record.shown(), "");
  EXPECT_EQ(judged(record, "game"), (Judged{Kind::unknown, ""}));
  EXPECT_EQ(judged(record, "early"), (Judged{Kind::unknown, ""}));
  record.committed(kGame);
  EXPECT_EQ(record.noticed("game", kGame, kNow), Notice::shown) << "a new process may start its ids afresh";
}

TEST(DocumentRecord, WhatWaitsAndWhatIsKeptIsBounded) {
  DocumentRecord record;
  for (std::size_t i = 0; i < DocumentRecord::kMaxWaiting; ++i) {
    EXPECT_EQ(record.noticed("w" + std::to_string(i), kGame, kNow), Notice::waiting);
  }
  EXPECT_EQ(record.noticed("one more", kGame, kNow), Notice::refused);
  EXPECT_EQ(judged(record, "one more"), (Judged{Kind::unknown, ""}));

  DocumentRecord many;
  // Runs kMaxDocuments + 1 times, one more than is kept, so just d0 falls out.
  for (std::size_t i = 0; i <= DocumentRecord::kMaxDocuments; ++i) {
    many.committed(kGame);
    many.noticed("d" + std::to_string(i), kGame, kNow);
  }
  EXPECT_EQ(judged(many, "d0"), (Judged{Kind::unknown, ""})) << "the oldest is forgotten";
  EXPECT_EQ(judged(many, "d1"), (Judged{Kind::left, kGame}));
  EXPECT_EQ(many.shown(), "d" + std::to_string(DocumentRecord::kMaxDocuments));
}

}  // namespace
