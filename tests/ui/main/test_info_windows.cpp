// The help, About and keyboard shortcut windows.
#include "shell_fixture.h"

#include "app/constants.h"
#include "app/texts.h"
#include "ui/look/labels.h"
#include "ui/main/info_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace kelmarin::test {
namespace {

// The heading rule is checked on bare strings, then each dialog is built on a started window and
// its child widgets are read back. InfoTest opens and starts that window before each test body.
// LegalLog stands in for the windows behind the About links and records what would be opened. The
// logo at other display scales is checked by running this test program again, with the scale and
// the expected width passed in environment variables.
TEST(HelpHeading, CapitalsUnderFortyCharactersWithAtLeastOneCasedLetter) {
  // The limit lies between 39 capitals, a heading, and 40, which is not. "12 - 34 / 56" has no
  // lower-case letter either, but fails for want of a cased one.
  const std::pair<QString, bool> cases[] = {
      {"GETTING STARTED", true},
      {"SHARING (EXPORT / IMPORT)", true},
      {QString::fromUtf8("GİRİŞ PROFİLLERİ"), true},
      {QString::fromUtf8("KENNWORT ÄNDERN"), true},
      {QString(39, 'A'), true},
      {QString(40, 'A'), false},
      {"12 - 34 / 56", false},
      {"", false},
      {"Getting started", false},
      {QString::fromUtf8("• DOUBLE-CLICK or Enter"), false},
  };
  for (const auto& [line, heading] : cases) EXPECT_EQ(is_help_heading(line), heading) << line.toStdString();
}

struct InfoTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    open();
    start();
  }
};

TEST_F(InfoTest, HelpStylesTheThirteenHeadingsOfEveryLanguageAndStaysReadOnly) {
  for (const char* lang : {"tr", "en", "de"}) {
    SCOPED_TRACE(lang);
    set_ui_language(lang);
    auto* d = new HelpDialog(*window);
    EXPECT_EQ(d->windowTitle(), T("help_title") + QString::fromUtf8(" – Kelmarin"));
    EXPECT_EQ(d->text->toPlainText(), help_text(lang));
    QStringList styled;
    for (QTextBlock b = d->text->document()->begin(); b.isValid(); b = b.next()) {
      QTextCursor c(b);
      // charFormat() describes the character before the cursor, so at the end of the block it
      // gives the format of the line's own last character.
      c.movePosition(QTextCursor::EndOfBlock);
      const bool heading = c.charFormat().font().weight() > QFont::Normal;
      if (heading) {
        styled << b.text();
        EXPECT_EQ(b.blockFormat().topMargin(), 12);
      }
    }
    EXPECT_EQ(styled.size(), 13) << styled.join("|").toStdString();
    if (QString(lang) == "de") {
      EXPECT_EQ(styled.first(), "ERSTE SCHRITTE");
    }
    if (QString(lang) == "tr") {
      EXPECT_TRUE(styled.contains(QString::fromUtf8("GİRİŞ PROFİLLERİ")));
    }

    const QString before = d->text->toPlainText();
    QTest::keyClicks(d->text, "xyz");
    QTest::keyClick(d->text, Qt::Key_Backspace);
    EXPECT_EQ(d->text->toPlainText(), before);
    EXPECT_TRUE(d->text->isEnabled());
    // Read-only must not mean disabled: the text can still be selected and copied from the
    // keyboard.
    QTest::keyClick(d->text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d->text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), before);
    delete d;
  }
}

class LegalLog : public SecondaryWindows {
 public:
  LegalLog(WindowServices& s, QStringList& log) : SecondaryWindows(s), log_(log) {}
  void open_legal(QWidget* master, const QString& kind) override {
    log_ << kind;
    masters << master;
  }
  QList<QWidget*> masters;

 private:
  QStringList& log_;
};

TEST_F(InfoTest, AboutShowsVersionAndHolderAndItsLinksOpenTheirDocuments) {
  auto w = std::make_unique<LegalLog>(*window, log);
  // Ownership passes to the window's parts below; this plain pointer stays usable for as long as
  // they hold the object.
  LegalLog* legal = w.get();
  window->parts().windows = std::move(w);
  log.clear();
  auto* d = new AboutDialog(*window);
  EXPECT_EQ(d->windowTitle(), T("m_about"));
  EXPECT_EQ(d->findChild<Label*>("version")->text(), T("about_version", {{"v", "0.9.9"}}));
  EXPECT_TRUE(d->findChild<Label*>("rights")->text().contains(APP_AUTHOR));
  EXPECT_EQ(d->findChild<QLabel*>("logo")->pixmap().width(), 64);
  for (const char* kind : {"notices", "eula", "privacy"})
    d->findChild<PushButton*>(QString("link_link_") + kind)->click();
  EXPECT_EQ(log, (QStringList{"notices", "eula", "privacy"}));
  // The dialog itself, not the main window, has to be passed as master for each link.
  EXPECT_EQ(legal->masters, (QList<QWidget*>{d, d, d}));
  delete d;
}

// Run by the next test in a program of its own, at the display scale it names.
TEST_F(InfoTest, AboutLogoAtTheScaleOfThisProcess) {
  if (!qEnvironmentVariableIsSet("KELMARIN_LOGO_EXPECT")) GTEST_SKIP() << "started by AboutLogoFollowsTheDisplayScale";
  auto* d = new AboutDialog(*window);
  EXPECT_EQ(d->findChild<QLabel*>("logo")->pixmap().width(), qEnvironmentVariableIntValue("KELMARIN_LOGO_EXPECT"));
  delete d;
}

// The scale is fixed when a program starts: each one runs this program again. At 1.25 the
// 64 and 96 px logos are equally near 80 px and the smaller wins.
TEST(AboutLogo, FollowsTheDisplayScale) {
  // A 64 px logo at 1.5 needs 64 * 1.5 = 96 px, which the larger one meets exactly.
  const std::pair<const char*, int> cases[] = {{"1.25", 64}, {"1.5", 96}};
  for (const auto& [scale, px] : cases) {
    SCOPED_TRACE(scale);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads this variable at application start, so it has to be in the child's environment
    // before start().
    env.insert("QT_SCALE_FACTOR", scale);
    env.insert("KELMARIN_LOGO_EXPECT", QString::number(px));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InfoTest.AboutLogoAtTheScaleOfThisProcess"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A skipped test, or a filter that matches none, also ends with exit code 0; the OK line
    // proves the child really compared the width.
    EXPECT_TRUE(out.contains("[       OK ] InfoTest.AboutLogoAtTheScaleOfThisProcess")) << out.toStdString();
  }
}

TEST_F(InfoTest, ShortcutsListTheTenKeysInOrderInEveryLanguage) {
  for (const char* lang : {"en", "de"}) {
    set_ui_language(lang);
    auto* d = new ShortcutsDialog(*window);
    QStringList caps, texts;
    // findChildren() returns siblings in the order they were added to their parent, so the
    // comparison checks the sequence as well as the captions.
    for (Label* l : d->findChildren<Label*>("keycap")) caps << l->text();
    for (Label* l : d->findChildren<Label*>("description")) texts << l->text();
    EXPECT_EQ(caps, (QStringList{"Ctrl+F", "Enter", QString::fromUtf8("↓"), "Esc", "Ctrl+N", "Ctrl+I", "F5", "F10",
                                 "Shift+F10", "F1"}));
    EXPECT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.first(), T("sc_search"));
    EXPECT_EQ(texts.last(), T("sc_help"));
    delete d;
  }
}

}  // namespace
}  // namespace kelmarin::test
