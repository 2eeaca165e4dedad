// Package file names of one team run: consultants whose names give the same file where
// letter case does not count each keep a file of their own.
#include "transfer/team_files.h"

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

TEST(TeamFileNames, NamesThatCoincideGetANumber) {
  struct Case {
    const char* name;
    QStringList consultants;
    QStringList files;
  } cases[] = {
      {"distinct", {"Ali", "Cem"}, {"Ali.kelmarin", "Cem.kelmarin"}},
      {"case only", {"Ali", "ALI", "ali"}, {"Ali.kelmarin", "ALI (2).kelmarin", "ali (3).kelmarin"}},
      {"unsafe characters", {"A/B", "A:B"}, {"A_B.kelmarin", "A_B (2).kelmarin"}},
      {"trailing dot", {"x.", "x"}, {"x.kelmarin", "x (2).kelmarin"}},
      {"empty names", {"", "..."}, {"kelmarin.kelmarin", "kelmarin (2).kelmarin"}},
      // A number another consultant's name already holds is passed over, whichever comes first.
      {"taken number later", {"Ali", "ali", "Ali (2)"}, {"Ali.kelmarin", "ali (3).kelmarin", "Ali (2).kelmarin"}},
      {"taken number earlier", {"ali (2)", "Ali", "ALI"}, {"ali (2).kelmarin", "Ali.kelmarin", "ALI (3).kelmarin"}},
  };
  for (const Case& c : cases) EXPECT_EQ(team_file_names(c.consultants), c.files) << c.name;
}

TEST(TeamFileNames, JobsSkipConsultantsWithoutEntries) {
  TeamPlans plans;
  plans.push_back({"Ali", {{ExportEntry{.name = "P"}}, {}}});
  plans.push_back({"Burak", {{}, {"warned"}}});
  plans.push_back({"ALI", {{ExportEntry{.name = "Q"}}, {}}});
  const auto jobs = team_package_jobs(plans, "Customers / ACME", "out");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].title, QStringLiteral("Customers / ACME \u2013 Ali"));
  EXPECT_TRUE(jobs[0].path.endsWith("Ali.kelmarin"));
  EXPECT_EQ(jobs[1].consultant, "ALI");
  EXPECT_TRUE(jobs[1].path.endsWith("ALI (2).kelmarin"));
  EXPECT_EQ(jobs[1].entries[0].name, "Q");
}

}  // namespace
}  // namespace kelmarin
