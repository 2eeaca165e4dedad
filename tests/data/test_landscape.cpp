/*
 * Runs parse_landscape over fixture files, small XML files written to temporary folders and a
 * shared set of samples, and compares the services, folder order, folder contents and warnings it
 * returns in a LandscapeRead. A path map passed as second argument turns the Windows paths used
 * inside the files into local ones, so the include rules can be tested on other systems. Trouble
 * with the main file is expected as an exception, LandscapeParseError or LandscapeFileError, while
 * trouble with an include must leave the rest readable and add a warning.
 */
#include "data/landscape.h"

#include "app/constants.h"
#include "app/texts.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Warnings are UI texts: read them in English, and leave the language as it was.
class LandscapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old language has to be saved before the switch; in the other order TearDown would
    // restore "en".
    saved_ = LANG();
    set_ui_language(QStringLiteral("en"));
  }
  void TearDown() override { set_ui_language(saved_); }
  QString saved_;
};

// The fixture landscape lives under "C:\land" as far as its files know.
LandscapePathMap fixture_drive() {
  const QString root = test::fixtures_dir() + QStringLiteral("/data/landscape");
  // root is captured by value because the returned function outlives this call.
  return [root](const QString& p) {
    QString rest = p;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // mid(7) drops "C:/land" and keeps the slash after it, so "C:\land\main.xml" becomes root +
    // "/main.xml". The match ignores case, as Windows paths do.
    if (rest.startsWith(QLatin1String("C:/land/"), Qt::CaseInsensitive)) return root + rest.mid(7);
    return rest;
  };
}

// Keeps the order of r.services, so a comparison with this list checks the reading order as well
// as which services were kept.
QStringList ids(const LandscapeRead& r) {
  QStringList out;
  for (const auto& s : r.services) out << s.id;
  return out;
}

QString path_text(const FolderPath& p) { return p.join(QStringLiteral(" / ")); }

QString landscape_samples_dir() { return test::shared_testdata_dir() + "/landscapes"; }

void write(const QString& path, const QString& text) { test::write_file(path, text.toUtf8()); }

// The uuid doubles as the service name, and includes is inserted as raw markup. The two-argument
// arg() fills both places in one pass, so a percent sequence in the inserted text, such as
// "b%20c.xml", is not taken for another place marker.
QString service_file(const QString& uuid, const QString& includes) {
  return QStringLiteral(
             "<Landscape><Services><Service uuid=\"%1\" name=\"%1\" server=\"h:3200\"/></Services>"
             "<Includes>%2</Includes></Landscape>")
      .arg(uuid, includes);
}

}  // namespace

TEST_F(LandscapeTest, FixtureLandscapeWithIncludes) {
  // The main path goes through the map too, so the parser works with Windows paths throughout
  // while the bytes come from the fixture folder.
  const LandscapeRead r = parse_landscape(QStringLiteral("C:\\land\\main.xml"), fixture_drive());

  // Main file first, then the includes depth-first; the FIORI service, the repeated uuid
  // and everything of the broken include are left out.
  EXPECT_EQ(ids(r), (QStringList{"svc-a", "svc-b", "No Uuid|NOU", "svc-ms", "svc-ns", "svc-lone", "svc-c", "svc-d"}));

  // A folder stands before its subfolders, and NO_FOLDER, which collects the services filed
  // nowhere, comes last.
  QStringList order;
  for (const FolderPath& p : r.folder_order) order << path_text(p);
  EXPECT_EQ(order, (QStringList{"Customers", "Customers / ACME", "Customers / ACME / PRD", "Customers / ?", "Inner",
                                "Shared", "Shared / Basis", "Lab", "Lab / Sandbox", "Remote", NO_FOLDER}));

  // One service may be filed in several folders: svc-b is in Customers / ACME, in its PRD
  // subfolder and in Lab / Sandbox. Folders without services of their own keep an empty entry. The
  // rows must follow the same order as the list above, because the loop below pairs them by index.
  const QList<std::pair<QString, QStringList>> contents{
      {"Customers", {"svc-a", "svc-c"}},
      {"Customers / ACME", {"svc-b"}},
      {"Customers / ACME / PRD", {"svc-b", "No Uuid|NOU"}},
      {"Customers / ?", {}},
      {"Inner", {"svc-c"}},
      {"Shared", {}},
      {"Shared / Basis", {"svc-ms"}},
      {"Lab", {}},
      {"Lab / Sandbox", {"svc-b"}},
      {"Remote", {"svc-d"}},
      {NO_FOLDER, {"svc-ns", "svc-lone"}},
  };
  // value() gives an empty list for a folder that is absent, which is just what "Shared" expects,
  // so the number of entries is compared first.
  ASSERT_EQ(r.folder_items.size(), contents.size());
  for (qsizetype i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(r.folder_items.value(r.folder_order[i]), contents[i].second) << contents[i].first.toStdString();
  }

  // Fatal on purpose: the checks below index the list up to 2.
  ASSERT_EQ(r.warnings.size(), 3) << r.warnings.join('\n').toStdString();
  EXPECT_TRUE(r.warnings[0].startsWith("Could not read include (C:\\land\\with space\\broken.xml): "))
      << r.warnings[0].toStdString();
  // Longer than the bare prefix means that a reason follows the colon, without tying the test to
  // the parser's wording.
  EXPECT_GT(r.warnings[0].size(), QStringLiteral("Could not read include (C:\\land\\with space\\broken.xml): ").size());
  EXPECT_EQ(r.warnings[1], "Skipped include (remote address): https://landscape.example/shared.xml");
  EXPECT_EQ(r.warnings[2], "Include not found: C:\\land\\missing.xml");

  // The main file's definition wins; the message server's last definition serves every
  // service, and behind the router its route has no stray "/H".
  const LandscapeService* b = r.service("svc-b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "Bravo (main)");
  EXPECT_EQ(b->source, "xml");
  // The route goes through gw.example on 3299 first and ends at the service's own host on 3300.
  EXPECT_EQ(b->spec.conn_string, "/H/gw.example/S/3299/H/bravo.example/S/3300");
  const LandscapeService* ms = r.service("svc-ms");
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->server, "SPACE");
  EXPECT_EQ(ms->spec.type, "MS");
  EXPECT_EQ(ms->spec.host, "ms.example");
  // For type MS the router part is followed by /M/ and the message server, and the group after /G/
  // is the same "SPACE" that the server field holds.
  EXPECT_EQ(ms->spec.conn_string, "/H/gw.example/S/3299/M/ms.example/S/sapmsMSG/G/SPACE");
  const LandscapeService* a = r.service("svc-a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->spec.instance, "01");
  // The part of this id after the bar is the service's sid.
  EXPECT_EQ(r.service("No Uuid|NOU")->sid, "NOU");
  EXPECT_EQ(r.service("svc-fiori"), nullptr);
}

TEST_F(LandscapeTest, IncludesNestAtMostFiveLevels) {
  // c0 -> c1 -> ... -> c6: the file at the sixth level is skipped without a warning, but
  // is read when it is also reached at a smaller depth.
  for (const bool direct : {false, true}) {
    const QString dir = test::temp_dir();
    for (int i = 0; i < 7; ++i) {
      // c0 to c5 each include the next file and c6 ends the chain. In the second pass c0 also
      // names c6, after c1, so c6 is first met too deep and then again at level one. Skipping it
      // the first time must therefore not mark it as already read.
      QString inc = i < 6 ? QStringLiteral("<Include url=\"c%1.xml\"/>").arg(i + 1) : QString();
      if (i == 0 && direct) inc += QStringLiteral("<Include url=\"c6.xml\"/>");
      write(dir + QStringLiteral("/c%1.xml").arg(i), service_file(QStringLiteral("s%1").arg(i), inc));
    }
    const LandscapeRead r = parse_landscape(dir + QStringLiteral("/c0.xml"));
    QStringList expected{"s0", "s1", "s2", "s3", "s4", "s5"};
    // s6 comes last because the whole chain below c1 is followed before c0's second include.
    if (direct) expected << "s6";
    EXPECT_EQ(ids(r), expected) << "direct include " << direct;
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
    // The files declare no workspaces, so all services fall under NO_FOLDER.
    EXPECT_EQ(r.folder_order, (QList<FolderPath>{{NO_FOLDER}}));
  }
}

TEST_F(LandscapeTest, DriveAndUncIncludesGoThroughThePathMap) {
  const QString dir = test::temp_dir();
  // The three includes are a drive path, a UNC path and a file address with a host. The last one
  // must be percent-decoded to "b c.xml", or the file written below would not be found.
  write(dir + "/main.xml", service_file("m",
                                        "<Include url=\"C:\\x\\y.xml\"/><Include url=\"\\\\server\\share\\a.xml\"/>"
                                        "<Include url=\"file://server/share/b%20c.xml\"/>"));
  write(dir + "/drive/x/y.xml", service_file("y", {}));
  write(dir + "/unc/share/a.xml", service_file("a", {}));
  write(dir + "/unc/share/b c.xml", service_file("b", {}));
  const LandscapePathMap map = [dir](const QString& p) {
    QString s = p;
    s.replace('\\', '/');
    // mid(3) removes "C:/" and mid(9) removes "//server/", so "\\server\share\a.xml" ends up as
    // dir + "/unc/share/a.xml".
    if (s.startsWith("C:/")) return dir + "/drive/" + s.mid(3);
    if (s.startsWith("//server/")) return dir + "/unc/" + s.mid(9);
    return s;
  };
  // The main file needs its own case: the map alone would look for it in dir + "/drive/main.xml",
  // but it lies directly in dir.
  const LandscapeRead r = parse_landscape(
      "C:\\main.xml", [&](const QString& p) { return p == "C:\\main.xml" ? dir + "/main.xml" : map(p); });
  EXPECT_EQ(ids(r), (QStringList{"m", "y", "a", "b"}));
  EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
}

TEST_F(LandscapeTest, MainFileErrorsHaveTheirOwnKinds) {
  // Unreadable content and an unreadable file are told apart by type: broken XML gives
  // LandscapeParseError, an absent path or a folder gives LandscapeFileError.
  EXPECT_THROW(parse_landscape(test::fixtures_dir() + "/data/landscape/malformed.xml"), LandscapeParseError);
  EXPECT_THROW(parse_landscape(test::temp_dir() + "/absent.xml"), LandscapeFileError);
  EXPECT_THROW(parse_landscape(test::temp_dir()), LandscapeFileError);  // a folder
  try {
    // Parsed again because EXPECT_THROW does not hand over the exception, and here its message is
    // checked for a place.
    parse_landscape(test::fixtures_dir() + "/data/landscape/malformed.xml");
  } catch (const LandscapeParseError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("line")) << e.what();
  }
  // A file cut off mid-way: the parser's reason ends in a full stop, which must not stand
  // before the colon of the place ("Premature end of document.: line 3").
  const QString dir = test::temp_dir();
  test::write_file(dir + "/cut.xml", "<?xml version=\"1.0\"?>\n<Landscape>\n  <Services>\n    <Service uuid=\"x");
  try {
    parse_landscape(dir + "/cut.xml");
    // Without this a parse that throws nothing would pass the test unnoticed.
    ADD_FAILURE() << "a cut-off file was read";
  } catch (const LandscapeParseError& e) {
    const QString text = QString::fromUtf8(e.what());
    EXPECT_TRUE(text.contains(": line 4, column")) << e.what();
    EXPECT_FALSE(text.contains(".:")) << e.what();
  }
}

TEST_F(LandscapeTest, OnlyRegularFilesAreRead) {
  // A device never ends: reading it whole would hang or exhaust memory.
  const QString device = "/dev/zero";
  // Systems without this device, such as Windows, skip the test.
  if (!QFileInfo::exists(device)) GTEST_SKIP() << "no endless device here";
  EXPECT_THROW(parse_landscape(device), LandscapeFileError);
  const QString dir = test::temp_dir();
  // The same device as an include may cost only a warning: the main file's service m must still be
  // read.
  write(dir + "/main.xml", service_file("m", "<Include url=\"" + device + "\"/>"));
  const LandscapeRead r = parse_landscape(dir + "/main.xml");
  EXPECT_EQ(ids(r), QStringList{"m"});
  ASSERT_EQ(r.warnings.size(), 1);
  // The warning shows the include in its Windows form, so "/dev/zero" appears with backslashes.
  EXPECT_TRUE(r.warnings[0].startsWith("Could not read include (\\dev\\zero): ")) << r.warnings[0].toStdString();
}

TEST_F(LandscapeTest, DocumentsThatDeclareEntitiesAreRefused) {
  const QString dir = test::temp_dir();
  write(dir + "/secret.txt", "SECRET-TEXT");
  // Leaves the internal subset open. Each body below adds its declarations and closes it with
  // "]>".
  const QString head = "<?xml version=\"1.0\"?><!DOCTYPE Landscape [";
  const QString x4000 = QString(4000, 'x');
  // Each reference stands for 4000 characters, so 50000 of them make 200 million characters out of
  // about 150 KB of references.
  const QString refs = QStringLiteral("&e;").repeated(50000);
  QString laughs = "<!ENTITY l0 \"lollollollol\">";
  // Each level repeats the one before four times. Starting from 12 characters, l11 would expand to
  // 4^11 * 12, about 50 million characters, from twelve short declarations.
  for (int i = 1; i < 12; ++i) laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;\">").arg(i).arg(i - 1);
  // Each of these would read a local file or grow a small file a thousandfold in memory.
  const QList<std::pair<const char*, QString>> docs{
      {"external", "<!ENTITY ext SYSTEM \"file://" + dir + "/secret.txt\">]><Landscape><Service name=\"a&ext;b\"/>"},
      {"nested doubling", laughs + "]><Landscape><Service name=\"&l11;\"/>"},
      {"many references", "<!ENTITY e \"" + x4000 + "\">]><Landscape><Service name=\"" + refs + "\"/>"},
      {"attribute default",
       "<!ENTITY e \"" + x4000 + "\"><!ATTLIST Service name CDATA \"" + refs + "\">]><Landscape><Service/>"},
  };
  // In the last case the Service element carries no attribute at all; the references sit in the
  // declared default for name, so a check of the elements alone would not notice them.
  for (const auto& [what, body] : docs) {
    write(dir + "/doc.xml", head + body + "</Landscape>");
    EXPECT_THROW(parse_landscape(dir + "/doc.xml"), LandscapeParseError) << what;
  }
  // FF FE is the byte order mark of little-endian UTF-16. In this encoding a zero byte follows
  // each ASCII letter, so a plain byte search for "<!ENTITY" finds nothing and the refusal has to
  // work on decoded text.
  QByteArray wide{"\xFF\xFE"};
  const QString text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE Landscape [<!ENTITY e \"" + x4000 +
                       "\">]><Landscape><Service name=\"" + refs + "\"/></Landscape>";
  // size() counts 16-bit units, hence twice that number of bytes.
  wide.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  test::write_file(dir + "/wide.xml", wide);
  EXPECT_THROW(parse_landscape(dir + "/wide.xml"), LandscapeParseError) << "UTF-16";

  // The same letters in a comment, in CDATA or in text are no declaration.
  const QList<std::pair<const char*, QString>> fine{
      {"prolog comment", "<?xml version=\"1.0\"?><!-- <!ENTITY e \"x\"> --><Landscape>"},
      {"comment in the subset",
       "<?xml version=\"1.0\"?><!DOCTYPE Landscape [<!-- <!ENTITY e \"x\"> --><!ELEMENT Landscape ANY>]><Landscape>"},
      {"CDATA", "<Landscape><Note><![CDATA[<!ENTITY e \"x\">]]></Note>"},
      {"text and comment", "<Landscape><!-- <!ENTITY --><Note>&lt;!ENTITY</Note>"},
  };
  for (const auto& [what, head_part] : fine) {
    // The heads leave Landscape open, so the same service and closing tag complete every case.
    write(dir + "/fine.xml", head_part + "<Services><Service uuid=\"u\" name=\"n\"/></Services></Landscape>");
    try {
      EXPECT_EQ(parse_landscape(dir + "/fine.xml").services.size(), 1) << what;
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
  }

  // A document type without entities is read as usual.
  write(dir + "/plain.xml",
        "<?xml version=\"1.0\"?><!DOCTYPE Landscape SYSTEM \"https://dtd.example/l.dtd\">"
        "<Landscape><Service uuid=\"u\" name=\"&amp;\"/></Landscape>");
  // &amp; is predefined in XML and needs no declaration, so it must still be resolved. The Service
  // stands directly under Landscape here, without a Services element, and is read all the same.
  const LandscapeRead r = parse_landscape(dir + "/plain.xml");
  ASSERT_EQ(r.services.size(), 1);
  EXPECT_EQ(r.services[0].name, "&");
}

// The code pages are decoded by the reader itself, so both builds read them alike.
TEST_F(LandscapeTest, DeclaredCodePagesAreRead) {
  const QString dir = test::temp_dir();
  // Some names are split into two literals because a hex escape takes in every hex digit that
  // follows: "\xDFe" would be one escape, not the byte DF and the letter e.
  struct Case {
    const char* encoding;
    QByteArray name;  // as written in that code page
    QString expected;
  } cases[] = {
      {"windows-1252",
       "M\xFCller \x80 Stra\xDF"
       "e",
       QString::fromUtf8("Müller € Straße")},
      {"Windows-1250",
       "\xA3\xF3"
       "d\x9F",
       QString::fromUtf8("Łódź")},
      {"windows-1251", "\xCC\xEE\xF1\xEA\xE2\xE0", QString::fromUtf8("Москва")},
      {"windows-1254",
       "\xDE"
       "irket \xDD\xFE",
       QString::fromUtf8("Şirket İş")},
      {"ISO-8859-1", "\xA4 \xE9t\xE9", QString::fromUtf8("¤ été")},
      {"iso-8859-15", "\xA4 \xBD", QString::fromUtf8("€ œ")},
  };
  // Byte A4 must come out as ¤ in ISO-8859-1 and as € in iso-8859-15, so the two pages cannot
  // share one table.
  for (const Case& c : cases) {
    // The name is used for the workspace and for the service, so decoding is checked in folder
    // paths too. The declaration has single quotes and is followed by CRLF, unlike the other
    // documents here.
    const QByteArray xml = "<?xml version=\"1.0\" encoding='" + QByteArray(c.encoding) +
                           "'?>\r\n<Landscape><Workspaces><Workspace name=\"" + c.name +
                           "\"><Item serviceid=\"u\"/>"
                           "</Workspace></Workspaces><Services><Service uuid=\"u\" name=\"" +
                           c.name + "\" systemid=\"P1\" server=\"h:3200\"/></Services></Landscape>";
    test::write_file(dir + "/cp.xml", xml);
    try {
      const LandscapeRead r = parse_landscape(dir + "/cp.xml");
      ASSERT_EQ(r.services.size(), 1) << c.encoding;
      EXPECT_EQ(r.services[0].name, c.expected) << c.encoding;
      // The Item links service u to the workspace, so there is no NO_FOLDER entry.
      EXPECT_EQ(r.folder_order, QList<FolderPath>{FolderPath{c.expected}}) << c.encoding;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.encoding << ": " << e.what();
    }
  }
}

TEST_F(LandscapeTest, EveryRealLandscapeFileIsRead) {
  const QDir dir(landscape_samples_dir());
  if (!dir.exists()) GTEST_SKIP() << "the shared landscape samples are not beside this checkout";
  const QStringList files = dir.entryList({"*.xml"}, QDir::Files, QDir::Name);
  // A lower bound, so new samples can be added, while an empty or partly copied folder does not
  // pass unnoticed.
  ASSERT_GE(files.size(), 13);
  QHash<QString, LandscapeRead> reads;
  for (const QString& f : files) {
    // Caught per file, so one bad sample is reported by name and the others are still read.
    try {
      reads.insert(f, parse_landscape(dir.filePath(f)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << f.toStdString() << ": " << e.what();
    }
  }

  // The help page's example: SNC services behind a message server and a router.
  const LandscapeRead& help = reads["L9-help-example.xml"];
  const LandscapeService* cd2 = help.service("449feb59-18e7-4f0c-9ee6-9835a0ff9298");
  ASSERT_NE(cd2, nullptr);
  EXPECT_EQ(cd2->sid, "CD2");
  EXPECT_EQ(cd2->spec.type, "MS");
  EXPECT_EQ(cd2->spec.host, "host02.example");
  EXPECT_EQ(cd2->spec.port, "2345");
  EXPECT_EQ(cd2->spec.group, "PUBLIC");
  // The expected router value ends in "/H/", while the one in L4 below ends at the host, so both
  // endings occur in real files.
  EXPECT_EQ(cd2->spec.router, "/H/host03.example/S/3456/H/");
  EXPECT_TRUE(cd2->spec.snc);
  for (const auto& s : help.services) EXPECT_NE(s.name, "CD2 in NWBC");

  // One line, non-ASCII name, an include of another user's folder.
  const LandscapeRead& one = reads["L4-gui800-oneline.xml"];
  ASSERT_EQ(one.services.size(), 1);
  EXPECT_EQ(one.services[0].name, QString::fromUtf8("ERP Producción Externo"));
  EXPECT_EQ(one.services[0].spec.router, "/H/host02.example");
  EXPECT_EQ(one.services[0].spec.instance, "00");
  EXPECT_EQ(one.folder_order, (QList<FolderPath>{{"Local"}}));
  EXPECT_EQ(one.folder_items.value({"Local"}), QStringList{"6bbfe21b-71f9-4247-9456-9589730678a1"});
  EXPECT_EQ(
      one.warnings,
      QStringList{"Include not found: C:\\Users\\user01\\AppData\\Roaming\\SAP\\Common\\SAPUILandscapeGlobal.xml"});

  // Only web services: no connection, the workspace stays, no unfiled folder.
  const LandscapeRead& fiori = reads["L7-nwbc-fiori-only.xml"];
  EXPECT_TRUE(fiori.services.isEmpty());
  EXPECT_EQ(fiori.folder_order, (QList<FolderPath>{{"Local"}}));

  EXPECT_EQ(reads["L5-rslsmt-https.xml"].warnings.size(), 1);
  // value(0) gives an empty string when there is no warning, so the check fails instead of
  // indexing past the end.
  EXPECT_TRUE(reads["L5-rslsmt-https.xml"].warnings.value(0).startsWith("Skipped include (remote address): https://"));
  EXPECT_GE(reads["L3-large-snc.xml"].services.size(), 200);
}
