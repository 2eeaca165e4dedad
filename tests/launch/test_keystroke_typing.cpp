/*
 * Checks how a new password is typed into two fields as key events: password, Tab, password again,
 * Enter. A fake keyboard records each batch it is sent and can lose the foreground or insert too
 * few events. The tests pin the event counts and batch sizes, the exact event order, and that
 * typing stops with the right reason at the first failure.
 */
#include "launch/keystroke_typing.h"
#include "platform/fake/keyboard_fake.h"

#include <gtest/gtest.h>

using namespace kelmarin;
using platform::KeyInput;
using platform::fake::FakeKeyboard;

namespace {

constexpr std::uint32_t UNI = platform::KEY_FLAG_UNICODE;
constexpr std::uint32_t UP = platform::KEY_FLAG_KEYUP;

}  // namespace

// Each UTF-16 unit is a press and a release, typed twice, and Tab and Enter add four events: 4 *
// length + 4. Length 15 gives 64, eight full batches of 8; length 16 gives 68 and leaves a last
// batch of 4. An empty password still sends Tab and Enter.
TEST(KeystrokeTyping, EventCountsAndBatches) {
  const struct {
    int length;
    std::size_t events;
    std::vector<std::size_t> batches;
  } cases[] = {
      {0, 4, {4}},
      {1, 8, {8}},
      {15, 64, std::vector<std::size_t>(8, 8)},
      {16, 68, {8, 8, 8, 8, 8, 8, 8, 8, 4}},
      {40, 164, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4}},
  };
  for (const auto& c : cases) {
    const QString pw(c.length, u'x');
    EXPECT_EQ(new_password_events(pw).size(), c.events) << c.length;
    FakeKeyboard kb;
    EXPECT_EQ(type_new_password(pw, kb.foreground_check(), kb), (TypeResult{true, ""})) << c.length;
    std::vector<std::size_t> sizes;
    for (const auto& call : kb.calls()) sizes.push_back(call.size());
    EXPECT_EQ(sizes, c.batches) << c.length;
    EXPECT_EQ(kb.foreground_checks(), c.batches.size() + 1) << c.length;  // at start and per batch
  }
}

TEST(KeystrokeTyping, RecordsSpellPasswordTabPasswordEnter) {
  // "ğ" stands for any character outside the keyboard layout; U+1D11E needs a surrogate pair.
  const QString pw = QStringLiteral("aĞ") + QString::fromUcs4(U"\U0001D11E");
  FakeKeyboard kb;
  ASSERT_TRUE(type_new_password(pw, kb.foreground_check(), kb).ok);
  // U+1D11E is sent as its two halves, D834 and DD1E, each with its own press and release. Three
  // characters thus give eight events, and the full sequence has 20.
  const std::vector<KeyInput> spelled = {{0, u'a', UNI},        {0, u'a', UNI | UP},  {0, 0x011E, UNI},
                                         {0, 0x011E, UNI | UP}, {0, 0xD834, UNI},     {0, 0xD834, UNI | UP},
                                         {0, 0xDD1E, UNI},      {0, 0xDD1E, UNI | UP}};
  std::vector<KeyInput> want = spelled;
  want.push_back({platform::KEY_TAB, 0, 0});
  want.push_back({platform::KEY_TAB, 0, UP});
  want.insert(want.end(), spelled.begin(), spelled.end());
  want.push_back({platform::KEY_RETURN, 0, 0});
  want.push_back({platform::KEY_RETURN, 0, UP});
  EXPECT_EQ(kb.all_inputs(), want);
  // No batch ever parts a press from its release.
  for (const auto& call : kb.calls()) EXPECT_EQ(call.size() % 2, 0u);
}

TEST(KeystrokeTyping, FailuresStopTyping) {
  const QString pw(15, u'k');
  {
    FakeKeyboard kb;
    // Without the foreground at the start no event may go out, and the reason differs from losing
    // it midway.
    kb.set_foreground(false);
    EXPECT_EQ(type_new_password(pw, kb.foreground_check(), kb), (TypeResult{false, TYPE_NOT_SAP}));
    EXPECT_TRUE(kb.calls().empty());
  }
  {
    FakeKeyboard kb;
    kb.lose_foreground_after(2);
    EXPECT_EQ(type_new_password(pw, kb.foreground_check(), kb), (TypeResult{false, TYPE_FOCUS_LOST}));
    // Two batches of 8 went out of the 64 events this password needs; nothing follows once the
    // foreground is lost.
    EXPECT_EQ(kb.all_inputs().size(), 16u);
  }
  // The system inserting fewer events than sent is a failure, never "typed".
  for (const std::size_t inserted : {std::size_t{0}, std::size_t{7}}) {
    FakeKeyboard kb;
    // Calls count from 0, so the second batch falls short, with none or 7 of its 8 events
    // inserted. Two recorded calls mean that no third batch was tried.
    kb.short_insert_on_call(1, inserted);
    const TypeResult r = type_new_password(pw, kb.foreground_check(), kb);
    EXPECT_EQ(r, (TypeResult{false, TYPE_BLOCKED})) << inserted;
    EXPECT_EQ(kb.calls().size(), 2u) << inserted;
    // The failure must not show the user the text for success.
    EXPECT_NE(type_result_text_key(r), type_result_text_key({true, ""}));
  }
}
