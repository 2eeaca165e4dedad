/*
 * Checks that ClipboardCopy reports its copies in the status line and empties the clipboard 30
 * seconds after a secret was copied, unless other text has taken its place. One test plays
 * timelines of Copy, Outside and Wait steps on the manual clock and compares the clipboard at the
 * end; the others cover messages, refused texts and the clearing on closing. The tests share the
 * application's one clipboard, so each puts its own text there before it reads it.
 */
#include "ui/main/clipboard_copy.h"

#include "app/texts.h"
#include "ui/look/kit.h"
#include "ui/main/status_line.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace kelmarin {
namespace {

// Switches the manual clock on for its own lifetime. Declared first in each test, it is destroyed
// last, after the copier.
struct ManualClock {
  ManualClock() { set_manual_clock_for_testing(true); }
  ~ManualClock() { set_manual_clock_for_testing(false); }
};

QString clip() { return QGuiApplication::clipboard()->text(); }

// One step of a timeline: a copy (secret or not), a copy by another program, or time passing.
struct Copy {
  QString text;
  bool secret;
};
struct Outside {
  QString text;
};
struct Wait {
  // Counts from the step before, so waits add up: 10000 and then 20000 end at 30000, exactly when
  // a secret copied at the start is due.
  int ms;
};
using Step = std::variant<Copy, Outside, Wait>;

struct Case {
  const char* name;
  std::vector<Step> steps;
  QString clipboard_after;
};

// With pw1 copied at 0 and pw2 at 10000, the timers are due at 30000 and 40000. The fourth case
// stops at 30000, where the first timer must spare pw2; the fifth goes on to 40000 and finds the
// clipboard empty.
TEST(ClipboardCopy, SecretsAreClearedOnlyByTheLatestTimerAndOnlyWhileStillThere) {
  const std::vector<Case> cases = {
      {"secret still there just before 30 s", {Copy{"pw1", true}, Wait{29999}}, "pw1"},
      {"secret left alone is emptied at 30 s", {Copy{"pw1", true}, Wait{30000}}, ""},
      {"text copied by another program meanwhile stays",
       {Copy{"pw1", true}, Wait{10000}, Outside{"mail"}, Wait{20000}},
       "mail"},
      {"two secrets: the first timer does nothing",
       {Copy{"pw1", true}, Wait{10000}, Copy{"pw2", true}, Wait{20000}},
       "pw2"},
      {"two secrets: the second is cleared 30 s after it was made",
       {Copy{"pw1", true}, Wait{10000}, Copy{"pw2", true}, Wait{30000}},
       ""},
      {"a plain copy afterwards is kept", {Copy{"pw1", true}, Wait{5000}, Copy{"SID", false}, Wait{30000}}, "SID"},
  };
  for (const Case& c : cases) {
    // Clock, owner and copier are new for each case, so no timer from one timeline reaches the
    // next.
    ManualClock clock;
    QObject owner;
    StatusLine status;
    ClipboardCopy copier(&owner, status);
    // Differs from each expected result, so a copy that did nothing would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (const Step& s : c.steps) {
      if (const auto* cp = std::get_if<Copy>(&s)) copier.copy(cp->text, QStringLiteral("Password"), cp->secret);
      if (const auto* o = std::get_if<Outside>(&s)) QGuiApplication::clipboard()->setText(o->text);
      if (const auto* w = std::get_if<Wait>(&s)) advance_clock_for_testing(w->ms);
    }
    EXPECT_EQ(clip(), c.clipboard_after) << c.name;
  }
}

TEST(ClipboardCopy, ReportsEachCopyAndRefusesEmptyText) {
  ManualClock clock;
  QObject owner;
  StatusLine status;
  ClipboardCopy copier(&owner, status);
  set_ui_language(QStringLiteral("en"));

  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  copier.copy(QString(), QStringLiteral("User"));
  EXPECT_EQ(status.text(), "User is empty.");
  EXPECT_TRUE(status.error());
  EXPECT_EQ(clip(), "kept");
  copier.copy(QString(), QStringLiteral("Password"), true);
  // The token counts accepted secret copies: a refused one and a plain one leave it at 0, and the
  // first secret that goes through makes it 1.
  EXPECT_EQ(copier.token(), 0);
  EXPECT_FALSE(copier.clearing_pending());

  copier.copy(QStringLiteral("NW1"), QStringLiteral("SID"));
  EXPECT_EQ(status.text(), "SID copied to clipboard.");
  EXPECT_FALSE(status.error());
  EXPECT_EQ(copier.token(), 0);

  copier.copy(QStringLiteral("s3cret"), QStringLiteral("Password"), true);
  EXPECT_EQ(status.text(), "Password copied to clipboard (will be cleared in 30 s).");
  EXPECT_EQ(copier.token(), 1);
  EXPECT_EQ(clip(), "s3cret");
}

TEST(ClipboardCopy, ClosingClearsAPendingSecretStillOnTheClipboard) {
  ManualClock clock;
  QObject owner;
  StatusLine status;
  {
    ClipboardCopy copier(&owner, status);
    copier.copy(QStringLiteral("s3cret"), QStringLiteral("Password"), true);
    // Empties the clipboard at once, without the clock moving.
    copier.clear_pending();
    EXPECT_EQ(clip(), "");
    EXPECT_FALSE(copier.clearing_pending());
  }
  {
    ClipboardCopy copier(&owner, status);
    copier.copy(QStringLiteral("s3cret"), QStringLiteral("Password"), true);
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    copier.clear_pending();
    EXPECT_EQ(clip(), "other");
  }
  {
    // Already cleared by its timer and something else copied since: nothing to do.
    ClipboardCopy copier(&owner, status);
    copier.copy(QStringLiteral("s3cret"), QStringLiteral("Password"), true);
    advance_clock_for_testing(30000);
    // The same text as the secret on purpose: a comparison of texts alone would clear it, so this
    // passes only if the expired timer has also ended the pending state.
    QGuiApplication::clipboard()->setText(QStringLiteral("s3cret"));
    copier.clear_pending();
    EXPECT_EQ(clip(), "s3cret");
  }
}

}  // namespace
}  // namespace kelmarin
