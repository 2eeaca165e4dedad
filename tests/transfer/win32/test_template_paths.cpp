// The template is written by a library that opens files through the narrow C runtime;
// folder names outside the ANSI code page must still work.
#include "transfer/team_workbook.h"

#include "app/texts.h"
#include "platform/system.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kelmarin;

TEST(TeamTemplateWindows, TemporaryAndTargetFoldersWithLettersOutsideTheCodePage) {
  const QString base = test::temp_dir();
  const QString tmp = base + QString::fromUtf8("/Temp Şıł");
  const QString out = base + QString::fromUtf8("/Çıktı ğ");
  ASSERT_TRUE(QDir().mkpath(tmp));
  ASSERT_TRUE(QDir().mkpath(out));
  const auto old_tmp = platform::environment_variable("TMP"), old_temp = platform::environment_variable("TEMP");
  platform::set_environment_variable("TMP", QDir::toNativeSeparators(tmp));
  platform::set_environment_variable("TEMP", QDir::toNativeSeparators(tmp));
  const QString target = out + QString::fromUtf8("/Ekip şablonu.xlsx");
  EXPECT_NO_THROW(write_team_template(target));
  platform::set_environment_variable("TMP", old_tmp.value_or(QString()));
  platform::set_environment_variable("TEMP", old_temp.value_or(QString()));
  ASSERT_TRUE(QFileInfo(target).isFile());
  const TeamSheet sheet = read_team_sheet(target);
  EXPECT_TRUE(sheet.errors.empty());
}
