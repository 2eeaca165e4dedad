/*
 * Checks version comparison and package naming directly, and the client's manifest, ping and
 * package calls through a TLS server and a plain http one. A network test sets its routes, makes
 * the call, then looks at the result or exception and often at the requests the server recorded.
 * UpdateValueError is caught ahead of UpdateError, so the two kinds stay apart even where one
 * derives from the other. The trusted authorities are a setting shared by the whole suite, so a
 * test that changes them has to put them back.
 */
#include "update/update_client.h"

#include "platform/system.h"
#include "update/update_errors.h"
#include "update/update_fixture.h"
#include "update/version.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

TEST(UpdateVersion, ComparesTheFirstFourNumbers) {
  struct Case {
    const char* remote;
    const char* local;
    bool newer;
  };
  // Numbers compare from the left, and a longer list wins when the shorter one is its beginning:
  // 1.0.0 is newer than 1.0. Leading zeros do not count, and neither does a fifth number. The
  // digit in "rc1" counts as a number, so 2.0-rc1 becomes {2, 0, 1} and beats 2.0. Text without
  // digits counts as {0}. A number too large for qulonglong must still beat 1, so overflow may not
  // end up as zero.
  const Case cases[] = {
      {"1.0.0", "1.0", true},
      {"1.0", "1.0.0", false},
      {"1.10", "1.9", true},
      {"01.002", "1.2", false},
      {"1.2", "01.002", false},
      {"2.0-rc1", "2.0", true},
      {"1.2.3.4.9", "1.2.3.4.5", false},
      {"beta", "0.0.1", false},
      {"1", "beta", true},
      {"", "0", false},
      {"v0.9.10", "0.9.9", true},
      {"99999999999999999999999", "1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_newer(QString::fromLatin1(c.remote), QString::fromLatin1(c.local)), c.newer)
        << c.remote << " vs " << c.local;
  EXPECT_EQ(version_tuple(QStringLiteral("2.0-rc1")), (std::vector<qulonglong>{2, 0, 1}));
  EXPECT_EQ(version_tuple(QStringLiteral("beta")), (std::vector<qulonglong>{0}));
}

using UpdateManifestTest = UpdateServerTest;

TEST_F(UpdateManifestTest, AcceptsOnlyAnObjectWithAVersion) {
  // Ok means fetch_latest returned, Invalid that it threw UpdateValueError, Other that it threw a
  // different UpdateError.
  enum Outcome { Ok, Invalid, Other };
  struct Case {
    QByteArray body;
    Outcome outcome;
    const char* version;
  };
  // A numeric version is accepted, but it passes through a JSON number, so 1.10 comes out as
  // "1.1". Empty, zero, false and null versions are treated like a missing one. The last four
  // bodies fail before there is an object to look at: a byte order mark, a 0xC3 byte without its
  // continuation byte, a cut-off object, and a hundred unclosed arrays.
  const Case cases[] = {
      {R"({"version": "1.2.3", "url": "x"})", Ok, "1.2.3"},
      {R"({"version": "2"})", Ok, "2"},
      {R"({"version": 1.10})", Ok, "1.1"},
      {R"({"version": 3})", Ok, "3"},
      {R"(["version", "1.0"])", Invalid, ""},
      {R"({"url": "https://x/y.exe"})", Invalid, ""},
      {R"({"version": ""})", Invalid, ""},
      {R"({"version": 0})", Invalid, ""},
      {R"({"version": false})", Invalid, ""},
      {R"({"version": null})", Invalid, ""},
      {"\xEF\xBB\xBF{\"version\": \"1.0\"}", Other, ""},
      {"{\"version\": \"1.\xC3\x28\"}", Other, ""},
      {"{\"version\": ", Other, ""},
      {QByteArray(100, '['), Other, ""},
  };
  for (const Case& c : cases) {
    // The same path is routed again on each pass, so the new body has to replace the previous one.
    server.route("/latest.json", HttpReply::ok(c.body));
    try {
      const UpdateManifest m = fetch_latest(server.url());
      EXPECT_EQ(c.outcome, Ok) << c.body.toStdString();
      EXPECT_EQ(manifest_text(m, "version"), QString::fromLatin1(c.version));
    } catch (const UpdateValueError& e) {
      EXPECT_EQ(c.outcome, Invalid) << c.body.toStdString() << ": " << e.what();
      EXPECT_EQ(e.text(), ERR_INVALID_MANIFEST);
    } catch (const UpdateError& e) {
      EXPECT_EQ(c.outcome, Other) << c.body.toStdString() << ": " << e.what();
    }
  }
}

TEST_F(UpdateManifestTest, FetchesBelowTheBaseAndReportsErrorStatus) {
  server.route("/download/latest.json", HttpReply::ok(R"({"version": "1.0"})"));
  // All trailing slashes of the base are dropped before the file name is joined on, so
  // "/download///" still requests "/download/latest.json".
  EXPECT_NO_THROW(fetch_latest(server.url("/download///")));
  // This has to be an ASSERT, because the next lines index the first recorded request.
  ASSERT_EQ(server.request_count(), 1);
  EXPECT_EQ(server.requests()[0].path, "/download/latest.json");
  EXPECT_EQ(server.requests()[0].method, "GET");

  try {
    fetch_latest(server.url("/nowhere"));
    ADD_FAILURE() << "a 404 was taken";
  } catch (const UpdateValueError&) {
    ADD_FAILURE() << "a 404 is no value error";
  } catch (const UpdateError& e) {
    EXPECT_TRUE(e.text().contains(QLatin1String("404"))) << e.what();
  }
  // An address without a scheme is a value error.
  EXPECT_THROW(fetch_latest(QString()), UpdateValueError);
}

TEST_F(UpdateManifestTest, TrustsOnlyTheRightServer) {
  // Another authority, and a trusted authority's certificate for another name: neither
  // server sees a request.
  const TestPki stranger = make_test_pki();
  const TestPki other_name = make_test_pki({QStringLiteral("update.example")});
  // The suite's trust is replaced for this test. The authority behind other_name is included, so
  // only the host name can make that server fail, while stranger's authority is left out, so there
  // the chain itself fails.
  set_extra_ca_for_testing({test_pki().ca(), other_name.ca()});
  for (const TestPki* pki : {&stranger, &other_name}) {
    TestServer s(pki);
    s.route("/latest.json", HttpReply::ok(R"({"version": "9"})"));
    EXPECT_THROW(fetch_latest(s.url()), UpdateError);
    EXPECT_EQ(s.request_count(), 0);
  }
  // SetUpTestSuite runs once per suite, so without this line the suite's own server would depend
  // on the changed list in later tests.
  set_extra_ca_for_testing({test_pki().ca()});
}

TEST_F(UpdateManifestTest, RefusesPlainHttpEverywhere) {
  plain.route("/latest.json", HttpReply::ok(R"({"version": "9"})"));
  plain.route("/p.exe", HttpReply::ok("MZ"));
  server.route("/latest.json", HttpReply::redirect(plain.url("/latest.json")));
  server.route("/moved.json", HttpReply::redirect(server.url("/latest2.json"), 301));
  server.route("/latest2.json", HttpReply::ok(R"({"version": "4"})"));

  // The refusal must be a plain UpdateError with the https text; a value error counts as a failure
  // here, as does a call that returns.
  auto expect_https_required = [](const std::function<void()>& run) {
    try {
      run();
      ADD_FAILURE() << "went through";
    } catch (const UpdateValueError& e) {
      ADD_FAILURE() << e.what();
    } catch (const UpdateError& e) {
      EXPECT_EQ(e.text(), ERR_HTTPS_REQUIRED);
    }
  };
  expect_https_required([&] { fetch_latest(plain.url()); });
  // The digest is right for the body, so the scheme is the only reason left to refuse the
  // download.
  expect_https_required([&] { download_update(plain.url("/p.exe"), sha256_hex("MZ")); });
  expect_https_required([&] { fetch_latest(server.url()); });
  // The https server saw one request, the one answered with the redirect. The plain server saw
  // none, so the redirect target was refused before it was contacted.
  EXPECT_EQ(plain.request_count(), 0);
  EXPECT_EQ(server.request_count(), 1);

  // A redirect that stays on https is followed.
  EXPECT_EQ(http_request(server.url("/moved.json"), std::nullopt), QByteArray(R"({"version": "4"})"));
}

TEST_F(UpdateManifestTest, AStallFailsNearTheTimeOutAndATrickleGoesThrough) {
  HttpReply stall = HttpReply::ok(QByteArray(1000, 'x'));
  // Ten of the 1000 bytes arrive and then nothing more, so the time-out has to work in the middle
  // of a body too.
  stall.stall_after = 10;
  server.route("/stall", stall);
  HttpReply trickle = HttpReply::ok(QByteArray(10, 'y'));
  trickle.trickle_bytes = 1;
  trickle.trickle_ms = 100;  // a second in all, never 300 ms without data
  server.route("/trickle", trickle);

  HttpOptions options;
  // The limit applies to the gap between pieces of data, not to the whole transfer: the trickle
  // takes about 1000 ms in gaps of 100 ms and must pass with a limit of 300 ms.
  options.timeout_ms = 300;
  QElapsedTimer clock;
  clock.start();
  try {
    http_request(server.url("/stall"), std::nullopt, options);
    ADD_FAILURE() << "a stalled reply was taken";
  } catch (const UpdateError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("timed out"));
  }
  // The lower bound leaves 50 ms of slack below the limit, and the upper one leaves room for a
  // slow machine while still catching a wait that ignores the option.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(http_request(server.url("/trickle"), std::nullopt, options), QByteArray(10, 'y'));
}

TEST_F(UpdateManifestTest, ACancelEndsTheWait) {
  HttpReply stall = HttpReply::ok(QByteArray(1000, 'x'));
  stall.stall_after = 0;
  server.route("/stall", stall);
  std::atomic<bool> cancel{false};
  HttpOptions options;
  options.cancel = &cancel;
  // The flag is set from a second thread because http_request blocks this one.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(http_request(server.url("/stall"), std::nullopt, options), UpdateError);
  // The thread holds a reference to cancel, and destroying a joinable std::thread ends the
  // program, so it is joined before either goes out of scope. EXPECT_THROW does not leave the
  // test, so this line is reached even when the expectation fails.
  canceller.join();
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(UpdateManifestTest, RefusesRepliesOverTheCaps) {
  HttpReply declared = HttpReply::ok("{}");
  // One byte over the cap is declared while the body holds only two, so this case concerns the
  // declared length and not the bytes received.
  declared.declared_length = MANIFEST_MAX_BYTES + 1;
  declared.stall_after = 2;
  server.route("/declared/latest.json", declared);
  HttpReply undeclared =
      HttpReply::ok("{\"version\": \"1\", \"pad\": \"" + QByteArray(MANIFEST_MAX_BYTES, 'p') + "\"}");
  // Without a declared length the client has to count what arrives. The padding alone is as long
  // as the cap and the JSON is well formed, so size is the only fault.
  undeclared.declared_length = -1;
  server.route("/undeclared/latest.json", undeclared);
  EXPECT_THROW(fetch_latest(server.url("/declared")), UpdateError);
  EXPECT_THROW(fetch_latest(server.url("/undeclared")), UpdateError);

  HttpReply big_package = HttpReply::ok("MZ");
  big_package.declared_length = PACKAGE_MAX_BYTES + 1;
  big_package.stall_after = 2;
  server.route("/big.exe", big_package);
  HttpReply long_package = HttpReply::ok(QByteArray(5000, 'z'));
  long_package.declared_length = -1;
  server.route("/long.exe", long_package);
  EXPECT_THROW(download_update(server.url("/big.exe"), sha256_hex("MZ")), UpdateError);
  // A cap of 4096 against 5000 bytes tests the count without sending a package of the full
  // permitted size. The digest is correct, so it cannot be the cause of the error.
  HttpOptions small = package_options();
  small.max_bytes = 4096;
  EXPECT_THROW(download_update(server.url("/long.exe"), sha256_hex(QByteArray(5000, 'z')), small), UpdateError);
  const QStringList folders = temp.update_folders();
  // Each of the two refused downloads leaves its folder behind, but with no partial file in it.
  // The count also keeps the loop below from passing on an empty list.
  ASSERT_EQ(folders.size(), 2);
  for (const QString& f : folders) EXPECT_TRUE(QDir(f).isEmpty()) << f.toStdString();
}

TEST_F(UpdateManifestTest, PingSendsExactlyItsBodyAndHeaders) {
  server.route("/ping", HttpReply::ok(""));
  send_ping(server.url("/base//"), QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("de"));
  ASSERT_EQ(server.request_count(), 1);
  const RecordedRequest r = server.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/base/ping");
  const QString os = platform::os_text();
  // The expected texts are built from the same os value, so an empty one would match on both sides
  // and go unnoticed.
  EXPECT_FALSE(os.trimmed().isEmpty());
  // The body is compared character by character, including the order of the keys and the space
  // after each colon and comma. Passing both values to one arg call fills them in a single pass,
  // so a percent sign in the os text is not taken for a placeholder.
  EXPECT_EQ(
      QString::fromUtf8(r.body),
      QStringLiteral("{\"id\": \"0123456789abcdef0123456789abcdef\", \"v\": \"%1\", \"os\": \"%2\", \"lang\": \"de\"}")
          .arg(APP_VERSION, os));
  EXPECT_EQ(r.header("User-Agent"), (QStringLiteral("Kelmarin/%1 (%2)").arg(APP_VERSION, os)).toUtf8());
  EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
  EXPECT_FALSE(r.header("Cookie"));
  EXPECT_FALSE(r.header("Authorization"));

  // Text outside ASCII and the characters JSON escapes, as the default writer puts them.
  EXPECT_EQ(
      ping_body(QString::fromUtf8("a\"b\\c\nd\x01\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\x7f"), QStringLiteral("tr")),
      QByteArray(R"({"id": "a\"b\\c\nd\u0001\u00e7\u20ac\ud83d\ude00\u007f", "v": ")") + APP_VERSION.toUtf8() +
          R"(", "os": ")" + os.toUtf8() + R"(", "lang": "tr"})");
}

// send_ping lets no failure out: an error status, a refused connection, an empty address and a
// plain http address all just return. A single request after the 503 shows that it does not retry,
// and the plain server is never contacted.
TEST_F(UpdateManifestTest, ARefusedOrUnreachablePingReturns) {
  server.route("/ping", HttpReply::error(503, "Service Unavailable"));
  send_ping(server.url(), QStringLiteral("x"), QStringLiteral("en"));
  EXPECT_EQ(server.request_count(), 1);
  send_ping(QStringLiteral("https://127.0.0.1:1"), QStringLiteral("x"), QStringLiteral("en"));
  send_ping(QString(), QStringLiteral("x"), QStringLiteral("en"));
  send_ping(plain.url(), QStringLiteral("x"), QStringLiteral("en"));
  EXPECT_EQ(plain.request_count(), 0);
  // A GET carries no content type.
  server.route("/latest.json", HttpReply::ok(R"({"version": "1"})"));
  fetch_latest(server.url());
  EXPECT_FALSE(server.requests().back().header("Content-Type"));
}

TEST_F(UpdateManifestTest, WritesThePackageOnlyWhenItsDigestMatches) {
  const QByteArray package = "MZ fake installer";
  server.route("/dl/Setup.EXE", HttpReply::ok(package));
  server.route("/dl/", HttpReply::ok(package));

  // The query contains a slash, so it must be cut off before the last slash is looked for;
  // otherwise the name would be "z".
  const QString good = download_update(server.url("/dl/Setup.EXE?x=1&y=/z"), sha256_hex(package));
  EXPECT_EQ(QFileInfo(good).fileName(), QStringLiteral("Setup.EXE"));
  EXPECT_EQ(read_file(good), package);
  // Letter case and surrounding white space in the expected digest do not matter. The file name is
  // the same as before, yet nothing clashes, since each download gets its own folder.
  const QString upper = download_update(server.url("/dl/Setup.EXE"), "  " + sha256_hex(package).toUpper() + "\n ");
  EXPECT_EQ(read_file(upper), package);
  const QString bare = download_update(server.url("/dl/"), sha256_hex(package));
  EXPECT_EQ(QFileInfo(bare).fileName(), QStringLiteral("kelmarin_update"));

  QString tampered = sha256_hex(package);
  // Swapping the first digit for another hex digit keeps the digest well formed, so it is refused
  // for its value. An empty or blank digest must be refused as well, not taken as leave to skip
  // the check.
  tampered[0] = tampered[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  for (const QString& digest : {tampered, QString(), QStringLiteral("   ")}) {
    try {
      download_update(server.url("/dl/Setup.EXE"), digest);
      ADD_FAILURE() << "written with digest " << digest.toStdString();
    } catch (const UpdateValueError& e) {
      EXPECT_EQ(e.text(), ERR_HASH);
    }
  }
  int empty = 0;
  for (const QString& f : temp.update_folders()) empty += QDir(f).isEmpty() ? 1 : 0;
  // Three accepted and three refused downloads make six folders, and the three refused ones stay
  // empty.
  EXPECT_EQ(temp.update_folders().size(), 6);
  EXPECT_EQ(empty, 3);
}

// A package far larger than the network's read buffer arrives in many pieces; the digest
// taken along the way and the file must both cover every byte, in order.
TEST_F(UpdateManifestTest, ALargePackageIsCheckedAndWrittenWhole) {
  // The odd 17 bytes keep the size from being a multiple of a power-of-two buffer, so the last
  // piece is a short one. The loop sets every byte, so the uninitialized start is never read.
  QByteArray package(5 * 1024 * 1024 + 17, Qt::Uninitialized);
  for (qsizetype i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 7919) >> 5);
  HttpReply undeclared = HttpReply::ok(package);
  undeclared.declared_length = -1;
  server.route("/dl/big.exe", HttpReply::ok(package));
  server.route("/dl/undeclared.exe", undeclared);
  for (const char* path : {"/dl/big.exe", "/dl/undeclared.exe"}) {
    const QString file = download_update(server.url(path), sha256_hex(package));
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(read_file(file) == package) << path;
  }
  QByteArray changed = package;
  // One flipped bit in the middle leaves the length unchanged, so only the digest can reveal it.
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
  server.route("/dl/changed.exe", HttpReply::ok(changed));
  EXPECT_THROW(download_update(server.url("/dl/changed.exe"), sha256_hex(package)), UpdateValueError);
}

TEST(UpdatePackageName, TakesTheLastSegmentBeforeTheQuery) {
  // A backslash separates segments just as a slash does. A fragment stays in the name and percent
  // escapes are not decoded. When nothing follows the last separator, or the address is empty, the
  // fixed name is used.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/a/Setup.EXE?x", "Setup.EXE"}, {"https://h/a/", "kelmarin_update"},
      {"https://h/a/p.zip#frag", "p.zip#frag"}, {"https://h/a/x%20y.exe", "x%20y.exe"},
      {"https://h/a\\b.exe?q/r", "b.exe"},      {"", "kelmarin_update"},
  };
  for (const auto& [url, name] : cases)
    EXPECT_EQ(package_file_name(QString::fromLatin1(url)), QString::fromLatin1(name));
}

}  // namespace
}  // namespace kelmarin::test
