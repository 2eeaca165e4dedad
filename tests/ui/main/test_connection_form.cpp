// The editor's record, rules and preview from field texts alone.
#include "app/texts.h"
#include "ui/main/connection_form.h"

#include <gtest/gtest.h>

namespace kelmarin::test {
namespace {

// Feeds raw field texts to connection_record and checks the Json that comes back. The first test
// pins the keys, their order and their clean-up. The second runs a table of cases, building one
// record per case and handing that same record to connection_error and connection_preview, so both
// judge the stored form and not the typed text. This helper lists the keys in iteration order,
// which makes the comparisons sensitive to field order.
QStringList keys_of(const Json& j) {
  QStringList k;
  for (const auto& [key, v] : j.items()) k << QString::fromStdString(key);
  return k;
}

TEST(ConnectionForm, RecordsKeepTheFileOrderAndOnlyTheChosenTypesFields) {
  set_ui_language("en");
  // The server type is left at its default, yet mhost, port and group are filled, so the AS record
  // must drop them. The padded name and sid show trimming, and the sid is also uppercased: " prd "
  // becomes "PRD".
  ConnectionFields f{.name = " Test ",
                     .folder = "",
                     .sid = " prd ",
                     .host = "10.1.2.3",
                     .mhost = "ms.example",
                     .port = "1",
                     .group = "G"};
  const Json as = connection_record(f);
  EXPECT_EQ(keys_of(as), (QStringList{"name", "folder", "sid", "type", "router", "conn_string", "host", "instance"}));
  // Comparing dumps checks values and order in one go; the untouched instance must come out as
  // "00".
  EXPECT_EQ(as.dump(), Json({{"name", "Test"},
                             {"folder", T("default_custom_folder").toStdString()},
                             {"sid", "PRD"},
                             {"type", "AS"},
                             {"router", ""},
                             {"conn_string", ""},
                             {"host", "10.1.2.3"},
                             {"instance", "00"}})
                           .dump());
  // The same fields now give the MS shape: host is taken from mhost, instance disappears, and the
  // emptied port and group fall back to 3600 and PUBLIC.
  f.ms = true;
  f.port = f.group = "";
  const Json ms = connection_record(f);
  EXPECT_EQ(keys_of(ms),
            (QStringList{"name", "folder", "sid", "type", "router", "conn_string", "host", "port", "group"}));
  EXPECT_EQ(ms["host"], "ms.example");
  EXPECT_EQ(ms["port"], "3600");
  EXPECT_EQ(ms["group"], "PUBLIC");

  // A folder made only of blanks and slashes has no usable segment, so the default folder is
  // stored.
  for (const char* folder : {"", " / /  ", "/"})
    EXPECT_EQ(connection_record({.folder = folder})["folder"], "Kelmarin Connections");
  EXPECT_EQ(connection_record({.folder = "Customers/ Company X/ "})["folder"], "Customers / Company X");
}

TEST(ConnectionForm, RulesAndPreviewOverTheEdgeCases) {
  set_ui_language("en");
  struct Case {
    const char* name;
    ConnectionFields f;
    // No value means the record is accepted; otherwise it is the text key of the first rule
    // broken.
    std::optional<QString> error;
    // "*" skips the preview check, while an empty string demands an empty preview.
    QString preview;
  };
  const ConnectionFields ok{.name = "Test", .sid = "prd", .host = "10.1.2.3"};
  // Works on a copy of the valid record, so a case fails only for what it changes.
  auto with = [&](auto change) {
    ConnectionFields f = ok;
    change(f);
    return f;
  };
  // The preview port is 32 followed by the instance padded to two digits: "5" gives 3205. Refused
  // input is still previewed, as "123" giving 32123 shows.
  const Case cases[] = {
      {"plain AS", ok, std::nullopt, "-guiparm=\"/H/10.1.2.3/S/3200\""},
      {"instance 5", with([](auto& f) { f.instance = "5"; }), std::nullopt, "-guiparm=\"/H/10.1.2.3/S/3205\""},
      {"instance 123", with([](auto& f) { f.instance = "123"; }), "err_inst", "-guiparm=\"/H/10.1.2.3/S/32123\""},
      {"instance 0a", with([](auto& f) { f.instance = "0a"; }), "err_inst", "-guiparm=\"/H/10.1.2.3/S/320a\""},
      {"instance of Arabic digits", with([](auto& f) { f.instance = QString::fromUtf8("٠٥"); }), "err_inst", "*"},
      {"MS defaults", with([](auto& f) {
         f.ms = true;
         f.mhost = "10.1.2.3";
       }),
       std::nullopt, "-guiparm=\"/M/10.1.2.3/S/3600/G/PUBLIC\""},
      {"MS without a host", with([](auto& f) { f.ms = true; }), "err_host", ""},
      {"port 99999", with([](auto& f) {
         // Digits are enough for a port; there is no check against 65535.
         f.ms = true;
         f.mhost = "h";
         f.port = "99999";
       }),
       std::nullopt, "*"},
      {"port 36a0", with([](auto& f) {
         f.ms = true;
         f.mhost = "h";
         f.port = "36a0";
       }),
       "err_port", "*"},
      {"bare router", with([](auto& f) { f.router = "10.9.9.9"; }), std::nullopt,
       "-guiparm=\"/H/10.9.9.9/S/3299/H/10.1.2.3/S/3200\""},
      {"full router", with([](auto& f) { f.router = "/H/10.9.9.9/S/3299/H/"; }), std::nullopt,
       "-guiparm=\"/H/10.9.9.9/S/3299/H/10.1.2.3/S/3200\""},
      {"connection string rules alone", with([](auto& f) {
         // A connection string replaces host and instance, so their bad values go unjudged.
         f.host = "";
         f.instance = "abc";
         f.conn_string = " /H/x/S/3201 ";
       }),
       std::nullopt, "-guiparm=\"/H/x/S/3201\""},
      {"router alone", with([](auto& f) {
         f.host = "";
         f.router = "10.9.9.9";
       }),
       "err_host", ""},
      {"SID PR", with([](auto& f) { f.sid = "PR"; }), "err_sid", "*"},
      {"SID PROD", with([](auto& f) { f.sid = "PROD"; }), "err_sid", "*"},
      {"SID P-D", with([](auto& f) { f.sid = "P-D"; }), "err_sid", "*"},
      {"SID empty", with([](auto& f) { f.sid = ""; }), "err_sid", "*"},
      {"SID of other scripts", with([](auto& f) { f.sid = QString::fromUtf8("Ğİ1"); }), std::nullopt, "*"},
      {"SID outside the BMP counts code points", with([](auto& f) { f.sid = QString::fromUtf8("𝐀𝐁𝐂"); }), std::nullopt,
       "*"},
      {"blank name beats every other rule", ConnectionFields{.name = "   ", .sid = "x", .instance = "zz"},
       "err_name_req", ""},
      {"a quote in the host", with([](auto& f) { f.host = "10.1\"2"; }), "err_conn_chars", "*"},
      {"a line break in the router", with([](auto& f) { f.router = "a\nb"; }), "err_conn_chars", "*"},
      {"a tab in the group", with([](auto& f) {
         f.ms = true;
         f.mhost = "h";
         f.group = "A\tB";
       }),
       "err_conn_chars", "*"},
      {"a quote in the connection string", with([](auto& f) { f.conn_string = "/H/\"x"; }), "err_conn_chars", "*"},
      {"a quote in a field the connection string overrides", with([](auto& f) {
         // The quote sits in a host that the connection string makes irrelevant, so it raises no
         // error.
         f.host = "a\"b";
         f.conn_string = "/H/x/S/3200";
       }),
       std::nullopt, "*"},
      {"a quote in the other group", with([](auto& f) { f.mhost = "\""; }), std::nullopt, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json r = connection_record(c.f);
    EXPECT_EQ(connection_error(r), c.error);
    if (c.preview != "*") {
      EXPECT_EQ(connection_preview(r), c.preview);
    }
  }
}

}  // namespace
}  // namespace kelmarin::test
