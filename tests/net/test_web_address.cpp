/*
 * Pins down how typed addresses are turned into ones that can be opened. fiori_url takes the query
 * apart, adds client and language where they are missing and encodes everything again, while
 * web_url only trims and supplies a scheme. is_browser_address then judges by the scheme alone, as
 * web_url lets other schemes through.
 */
#include "net/web_address.h"

#include <gtest/gtest.h>

using namespace kelmarin;

TEST(FioriUrl, AddsClientAndLanguageAndReencodesTheQuery) {
  struct Case {
    QString typed, client, language, want;
  } cases[] = {
      {"myhost:44300/sap/bc/ui2/flp", "100", "EN",
       "https://myhost:44300/sap/bc/ui2/flp?sap-client=100&sap-language=EN"},
      {"https://host", "100", "EN", "https://host/?sap-client=100&sap-language=EN"},
      {"https://host/flp#Shell-home", "100", "EN", "https://host/flp?sap-client=100&sap-language=EN#Shell-home"},
      {"https://host/flp?sap-client=200", "100", "EN", "https://host/flp?sap-client=200&sap-language=EN"},
      {"https://host/flp?a=&b", "100", "", "https://host/flp?a=&b=&sap-client=100"},
      {"https://host/flp?x=a%20b&y=a/b", "", "", "https://host/flp?x=a+b&y=a%2Fb"},
      {"https://host/flp?SAP-Client=7", "100", "EN", "https://host/flp?SAP-Client=7&sap-language=EN"},
      {"https://h/p?s=a;b", "", "", "https://h/p?s=a%3Bb"},
      {"HTTPS://Host/Path#Frag", "", "", "https://Host/Path#Frag"},
      {"https://h/p?#", "", "", "https://h/p"},
      {"https://h/p", "1 0", "E&N", "https://h/p?sap-client=1+0&sap-language=E%26N"},
      {"host/path?x=https://other/a", "100", "", "host/path?x=https%3A%2F%2Fother%2Fa&sap-client=100"},
      {"  https://h/p?q=%zz%41+%C3%A9%FF ", "", "", "https://h/p?q=%25zzA+%C3%A9%EF%BF%BD"},
      {"https://[::1]:8443/flp", "", "DE", "https://[::1]:8443/flp?sap-language=DE"},
      // Bytes that are not UTF-8 become one U+FFFD per maximal invalid part, as the decoder rules say.
      {"https://h/p?a=%F0%80%80&b=%ED%A0%80&c=%C0%AF", "", "",
       "https://h/p?a=%EF%BF%BD%EF%BF%BD%EF%BF%BD&b=%EF%BF%BD%EF%BF%BD%EF%BF%BD&c=%EF%BF%BD%EF%BF%BD"},
      {"https://h/p?a=%E2%82A&b=%E2%82%AC%E2&c=%%41", "", "", "https://h/p?a=%EF%BF%BDA&b=%E2%82%AC%EF%BF%BD&c=%25A"},
      {"https://h/p?a=1=2&&=x", "", "", "https://h/p?a=1%3D2&=x"},
      {"   ", "100", "EN", ""},
      {"", "100", "EN", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fiori_url(c.typed, c.client, c.language), c.want) << c.typed.toStdString();
}

TEST(FioriUrl, RaisesOnlyForBadBracketedHosts) {
  // The rows are a bracket that is never closed, a name in brackets and an IPv4 address in
  // brackets.
  EXPECT_THROW(fiori_url("https://[::1/flp"), AddressError);
  EXPECT_THROW(fiori_url("https://[not-an-ip]/flp"), AddressError);
  EXPECT_THROW(fiori_url("https://[10.0.0.1]/flp"), AddressError);
  // The "v1.x" form is the syntax for future IP versions, which brackets may hold as well as IPv6.
  EXPECT_NO_THROW(fiori_url("https://[v1.x]/flp"));
}

TEST(WebUrl, TrimsAndAddsAScheme) {
  EXPECT_EQ(web_url("  intranet.example/wiki "), "https://intranet.example/wiki");
  EXPECT_EQ(web_url("ftp://files.example"), "ftp://files.example");
  EXPECT_EQ(web_url("citrix://launch"), "citrix://launch");
  EXPECT_EQ(web_url(" \t "), "");
  EXPECT_EQ(web_url(""), "");
}

TEST(WebUrl, OnlyHttpAndHttpsGoToTheBrowser) {
  EXPECT_TRUE(is_browser_address("https://a"));
  EXPECT_TRUE(is_browser_address("HTTP://a"));
  EXPECT_FALSE(is_browser_address("file:///c:/x.exe"));
  EXPECT_FALSE(is_browser_address("ms-settings:"));
  EXPECT_FALSE(is_browser_address("javascript:alert(1)"));
  // Comparing only the first letters with "https" would accept this one, so the whole scheme has
  // to match.
  EXPECT_FALSE(is_browser_address("httpsx://a"));
}
