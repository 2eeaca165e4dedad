#include "launch/password_gen.h"
#include "platform/secure_random.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <stdexcept>

using namespace kelmarin;

TEST(PasswordGen, LengthFromNumberOrText) {
  EXPECT_EQ(generate_password().size(), 15);
  const struct {
    long long in;
    int want;
  } numbers[] = {{0, 15}, {7, 8}, {8, 8}, {40, 40}, {41, 40}, {-5, 8}, {20, 20}};
  for (const auto& c : numbers) {
    EXPECT_EQ(password_length(c.in), c.want) << c.in;
    EXPECT_EQ(generate_password(c.in).size(), c.want) << c.in;
  }
  // Only the empty text means "no value": the text "0" is the number 0, limited to 8.
  const struct {
    const char* in;
    int want;
  } texts[] = {{"", 15}, {"20", 20}, {" 12 ", 12}, {"+9", 9}, {"0", 8}, {"-3", 8}, {"99999999999999999999", 40}};
  for (const auto& c : texts) {
    EXPECT_EQ(password_length(QString::fromUtf8(c.in)), c.want) << c.in;
    EXPECT_EQ(generate_password(QString::fromUtf8(c.in)).size(), c.want) << c.in;
  }
  for (const char* bad : {" ", "abc", "12a", "1.5", "+", "--2", "١٢"})
    EXPECT_THROW(generate_password(QString::fromUtf8(bad)), std::invalid_argument) << bad;
}

TEST(PasswordGen, EveryPasswordMeetsEveryRule) {
  for (int n = 0; n < 100000; ++n) {
    const int length = 8 + n % 33;  // every length from 8 to 40
    const QString pw = generate_password(length);
    ASSERT_EQ(pw.size(), length);
    ASSERT_TRUE(PW_UPPER.contains(pw[0]) || PW_LOWER.contains(pw[0])) << pw.toStdString();
    bool upper = false, lower = false, digit = false, special = false;
    for (qsizetype i = 0; i < pw.size(); ++i) {
      const QChar c = pw[i];
      ASSERT_TRUE(PW_POOL.contains(c)) << pw.toStdString();
      ASSERT_FALSE(QStringLiteral("IOl01").contains(c)) << pw.toStdString();
      upper |= PW_UPPER.contains(c);
      lower |= PW_LOWER.contains(c);
      digit |= PW_DIGIT.contains(c);
      special |= PW_SPECIAL.contains(c);
      if (i >= 2) {
        ASSERT_FALSE(pw[i] == pw[i - 1] && pw[i] == pw[i - 2]) << pw.toStdString();
      }
    }
    ASSERT_TRUE(upper && lower && digit && special) << pw.toStdString();
  }
}

TEST(PasswordGen, PoolsHoldNoLookAlikes) {
  EXPECT_EQ(PW_UPPER.size(), 24);
  EXPECT_EQ(PW_LOWER.size(), 25);
  EXPECT_EQ(PW_DIGIT.size(), 8);
  EXPECT_EQ(PW_SPECIAL.size(), 11);
  EXPECT_EQ(PW_POOL.size(), 68);
  EXPECT_TRUE(PW_LOWER.contains(u'o'));
}

TEST(PasswordGen, DrawsOverThePoolAreUniform) {
  // Four million draws put every count more than seven standard deviations inside the
  // 3 % band, so a sound source never fails here.
  platform::SecureRandom rng;
  std::array<int, 68> counts{};
  const int draws = 4'000'000;
  for (int i = 0; i < draws; ++i) ++counts[rng.uniform(static_cast<std::uint32_t>(PW_POOL.size()))];
  const double expected = double(draws) / PW_POOL.size();
  for (qsizetype k = 0; k < PW_POOL.size(); ++k)
    EXPECT_NEAR(counts[k], expected, expected * 0.03) << QString(PW_POOL[k]).toStdString();
}

TEST(PasswordGen, ShuffleMovesTheFixedPicksToEveryPosition) {
  // The one digit picked first would never stay in its place with an off-by-one shuffle;
  // a sound shuffle gives positions 1 to 7 of an 8-character password the same share.
  std::array<int, 8> digits{};
  const int runs = 40000;
  for (int n = 0; n < runs; ++n) {
    const QString pw = generate_password(8);
    for (int i = 0; i < 8; ++i) digits[i] += PW_DIGIT.contains(pw[i]);
  }
  EXPECT_EQ(digits[0], 0);
  double mean = 0;
  for (int i = 1; i < 8; ++i) mean += digits[i] / 7.0;
  for (int i = 1; i < 8; ++i) EXPECT_NEAR(digits[i], mean, mean * 0.08) << "position " << i;
}

TEST(SecureRandom, RejectsRawValuesThatWouldBiasTheRange) {
  // 2^32 mod 68 = 52: the top 52 raw values must be drawn again, not folded onto 0..51.
  std::deque<std::uint32_t> raw = {0xFFFFFFFFu, 0xFFFFFFCCu, 0xFFFFFFCBu, 5u};
  platform::SecureRandom rng([&raw](unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
      const std::uint32_t v = raw.empty() ? 0 : raw.front();
      if (!raw.empty()) raw.pop_front();
      out[i] = v >> 24, out[i + 1] = v >> 16, out[i + 2] = v >> 8, out[i + 3] = v;
    }
  });
  EXPECT_EQ(rng.uniform(68), 0xFFFFFFCBu % 68);  // first two rejected, third accepted
  EXPECT_EQ(rng.uniform(68), 5u);
  EXPECT_EQ(rng.uniform(1), 0u);
  EXPECT_THROW(rng.uniform(0), std::invalid_argument);
}
