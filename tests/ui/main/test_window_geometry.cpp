/*
 * Checks how a window's size and position are read from a stored text, written back and fitted to
 * the screens now present. Parsing yields a size and, if given, an offset from a named edge, or
 * nothing for a malformed text. Placement takes that result with the frame size and the screens,
 * and returns the client size and the frame's corner. Sizes exclude the frame, while the corner
 * belongs to the frame.
 */
#include "ui/main/window_geometry.h"

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

TEST(WindowGeometry, ParsesTheStoredText) {
  struct Case {
    const char* text;
    bool valid;
    QSize size;
    bool has_position;
    int x, y;
    bool from_right, from_bottom;
  };
  // The first sign names the edge and a second one belongs to the number: "+-8" is 8 px left of
  // the left edge, "-10" is 10 px in from the right.
  const Case cases[] = {
      {"1300x800+40+30", true, {1300, 800}, true, 40, 30, false, false},
      {"1300x800", true, {1300, 800}, false, 0, 0, false, false},
      {"1920x1009+-8+-8", true, {1920, 1009}, true, -8, -8, false, false},
      {"800x600-10-20", true, {800, 600}, true, 10, 20, true, true},
      {"=1260x790+0+0", true, {1260, 790}, true, 0, 0, false, false},
      {"", false},
      {"garbage", false},
      {"1300x", false},
      {"1300x800+40", false},
      {"0x800", false},
      {"99999999999x800", false},
      {"1300 x 800", false},
  };
  for (const Case& c : cases) {
    const auto g = parse_geometry(QString::fromLatin1(c.text));
    ASSERT_EQ(g.has_value(), c.valid) << c.text;
    if (!g) continue;
    EXPECT_EQ(g->size, c.size) << c.text;
    EXPECT_EQ(g->has_position, c.has_position) << c.text;
    if (!c.has_position) continue;
    EXPECT_EQ(g->x, c.x) << c.text;
    EXPECT_EQ(g->y, c.y) << c.text;
    EXPECT_EQ(g->x_from_right, c.from_right) << c.text;
    EXPECT_EQ(g->y_from_bottom, c.from_bottom) << c.text;
  }
  // A negative x must come out as "+-8". Written as "-8" it would be read back as 8 px from the
  // right edge.
  EXPECT_EQ(format_geometry({1300, 800}, {-8, 30}), "1300x800+-8+30");
  EXPECT_EQ(parse_geometry(format_geometry({1300, 800}, {-8, 30}))->x, -8);
}

TEST(WindowGeometry, PlacesOnThePresentScreens) {
  const QRect primary(0, 0, 1920, 1040);
  const QRect second(1920, 0, 1280, 984);
  const QSize frame(16, 39);
  struct Case {
    const char* name;
    const char* stored;  // nullptr: no setting
    std::vector<QRect> screens;
    QSize client;
    std::optional<QPoint> corner;
  };
  // The frame adds 16 by 39, so a 1300x800 client takes 1316x839. Centred on the primary that
  // gives the corner (302, 100), and flush right x = 604. In the shrinking case the width becomes
  // 1366 - 16 = 1350, but the height of 767 - 39 = 728 is raised to the minimum of 730.
  const Case cases[] = {
      {"no setting", nullptr, {primary}, {1260, 790}, std::nullopt},
      {"unparsable", "wide", {primary}, {1260, 790}, std::nullopt},
      {"size and position kept", "1300x800+40+30", {primary}, {1300, 800}, QPoint(40, 30)},
      {"below the minimum", "600x400+10+10", {primary}, {1040, 730}, QPoint(10, 10)},
      {"maximised frame just past the edge", "1904x1001+-8+-8", {primary}, {1904, 1001}, QPoint(-8, -8)},
      {"on the second screen", "1300x800+2000+50", {primary, second}, {1300, 800}, QPoint(2000, 50)},
      {"second screen gone: centred on the primary",
       "1300x800+2000+50",
       {primary},
       {1300, 800},
       QPoint((1920 - 1316) / 2, (1040 - 839) / 2)},
      {"far above the screen", "1300x800+40-5000", {primary}, {1300, 800}, QPoint((1920 - 1316) / 2, (1040 - 839) / 2)},
      {"larger than the primary: shrunk to fit",
       "3000x2000+5000+5000",
       {QRect(0, 0, 1366, 728 + 39)},
       {1350, 730},
       QPoint(0, 0)},
      {"from the right edge", "1300x800-0+0", {primary}, {1300, 800}, QPoint(1920 - 1316, 0)},
  };
  for (const Case& c : cases) {
    // A missing setting and an unreadable one both arrive as nullopt, so both give the default
    // size and no corner.
    const auto g = c.stored ? parse_geometry(QString::fromLatin1(c.stored)) : std::nullopt;
    const Placement p = place_window(g, frame, c.screens);
    EXPECT_EQ(p.client, c.client) << c.name;
    EXPECT_EQ(p.frame_corner, c.corner) << c.name;
  }
}

}  // namespace
}  // namespace kelmarin
