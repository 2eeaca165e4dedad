/*
 * Runs tables of cases through the steps that lead from stored connection data to a connection
 * string. landscape_spec turns landscape attributes into a ServerSpec, conn_spec picks between
 * that spec and a connection's own record, build_guiparm renders the string, and spec_identity
 * reduces a spec to what identifies the system. Where whole specs are compared, a field the
 * expected value leaves out must still hold its default.
 */
#include "data/server_spec.h"

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Port, group and snc keep their defaults, so comparing with the result also checks that
// landscape_spec left them alone.
ServerSpec as(const QString& host, const QString& instance, const QString& conn = {}, const QString& router = {}) {
  ServerSpec s;
  s.type = "AS";
  s.host = host;
  s.instance = instance;
  s.conn_string = conn;
  s.router = router;
  return s;
}

// Takes port and group where as() takes an instance. The arguments are all QString, so a swapped
// pair would compile unnoticed.
ServerSpec ms(const QString& host, const QString& port, const QString& group, const QString& conn = {},
              const QString& router = {}) {
  ServerSpec s;
  s.type = "MS";
  s.host = host;
  s.port = port;
  s.group = group;
  s.conn_string = conn;
  s.router = router;
  return s;
}

}  // namespace

TEST(ServerSpec, FromLandscapeAttributes) {
  // Each id maps to a host and a port. The port may be a service name such as "sapmsPRD", which
  // has to be carried in a full route; the numeric 3601 needs one neither here nor in the expected
  // specs without a router.
  const LandscapeMessageServers msgservers{
      {"ms-num", {"msg.example", "3601"}}, {"ms-name", {"msg.example", "sapmsPRD"}}, {"ms-empty", {"", ""}}};
  const LandscapeRouters routers{{"r-slash", "/H/1.2.3.4/S/3299/H/"}, {"r-bare", "gw.example"}, {"r-empty", ""}};
  // The spec keeps the router text as stored, with its trailing /H/, while the connection string
  // built from it joins the next hop without doubling that part.
  const QString route = "/H/1.2.3.4/S/3299/H/";
  struct Case {
    LandscapeAttributes attrs;
    ServerSpec expected;
  };
  // A port of the form 32NN becomes instance NN, so "host:3201" gives "01". Other ports, "320" and
  // "32001" included, leave the instance empty and go into a route. With nothing before the colon
  // the whole text is the host, and a bracketed address keeps its inner colons. A known msid makes
  // an MS spec with the server text as group, or PUBLIC if that is empty; an unknown msid falls
  // back to AS. Unknown and empty routers are ignored.
  for (const Case& c : QList<Case>{
           {{.server = "host"}, as("host", "00")},
           {{.server = " host:3201 "}, as("host", "01")},
           {{.server = "host:3300"}, as("host", "", "/H/host/S/3300")},
           {{.server = "host:320"}, as("host", "", "/H/host/S/320")},
           {{.server = "host:32001"}, as("host", "", "/H/host/S/32001")},
           {{.server = "host:sapdp00"}, as("host", "", "/H/host/S/sapdp00")},
           {{.server = "host:"}, as("host", "", "/H/host/S/")},
           {{.server = ":3201"}, as(":3201", "00")},
           {{.server = "[fe80::1]:3300"}, as("[fe80::1]", "", "/H/[fe80::1]/S/3300")},
           {{.server = "host:3300", .routerid = "r-slash"}, as("host", "", "/H/1.2.3.4/S/3299/H/host/S/3300", route)},
           {{.server = "host:3201", .routerid = "r-slash"}, as("host", "01", "", route)},
           {{.server = "host:3300", .routerid = "r-bare"},
            as("host", "", "/H/gw.example/S/3299/H/host/S/3300", "gw.example")},
           {{.server = "host:3300", .routerid = "nope"}, as("host", "", "/H/host/S/3300")},
           {{.server = "host:3300", .routerid = "r-empty"}, as("host", "", "/H/host/S/3300")},
           {{.msid = "ms-num"}, ms("msg.example", "3601", "PUBLIC")},
           {{.server = " SPACE ", .msid = "ms-num"}, ms("msg.example", "3601", "SPACE")},
           {{.msid = "ms-empty"}, ms("", "3600", "PUBLIC")},
           // Behind a router the message-server route continues after the router's last hop.
           {{.server = "SPACE", .msid = "ms-name", .routerid = "r-slash"},
            ms("msg.example", "sapmsPRD", "SPACE", "/H/1.2.3.4/S/3299/M/msg.example/S/sapmsPRD/G/SPACE", route)},
           {{.msid = "ms-name"}, ms("msg.example", "sapmsPRD", "PUBLIC", "/M/msg.example/S/sapmsPRD/G/PUBLIC")},
           {{.server = "GROUP", .msid = "unknown"}, as("GROUP", "00")},
           {{}, as("", "")},
       }) {
    EXPECT_EQ(landscape_spec(c.attrs, msgservers, routers), c.expected)
        << c.attrs.server.toStdString() << " / " << c.attrs.msid.toStdString();
  }
}

TEST(ServerSpec, SncNeedsNameAndActiveProtection) {
  struct Case {
    LandscapeAttributes attrs;
    bool snc;
  };
  // The level is trimmed before it is judged, so " 1 " counts, while blank, "0" and "-1" mean no
  // protection. An empty or absent name turns SNC off whatever the level is.
  for (const Case& c : QList<Case>{
           {{.sncname = "p:CN=X", .sncop = "9"}, true},
           {{.sncname = "p:CN=X", .sncop = " 1 "}, true},
           {{.sncname = "p:CN=X", .sncop = "-1"}, false},
           {{.sncname = "p:CN=X", .sncop = "0"}, false},
           {{.sncname = "p:CN=X", .sncop = "  "}, false},
           {{.sncname = "p:CN=X", .sncop = ""}, false},
           {{.sncname = "p:CN=X"}, false},
           {{.sncname = "", .sncop = "9"}, false},
           {{.sncop = "9"}, false},
       })
    EXPECT_EQ(landscape_spec(c.attrs, {}, {}).snc, c.snc)
        << c.attrs.sncname.toStdString() << "/" << c.attrs.sncop.toStdString();
}

TEST(ServerSpec, RouterPrefix) {
  // A bare name gets the route form with port 3299. A text that is already a route loses its
  // trailing /H/ in either letter case, and the inner hops of a chain stay as they are.
  for (const auto& [router, prefix] : QList<std::pair<QString, QString>>{
           {"", ""},
           {"   ", ""},
           {"/", ""},
           {"gw1", "/H/gw1/S/3299"},
           {" gw1 ", "/H/gw1/S/3299"},
           {"/H/gw1/S/3299/H/", "/H/gw1/S/3299"},
           {"/H/gw1/S/3299/h//", "/H/gw1/S/3299"},
           {"/H/gw1/S/3299", "/H/gw1/S/3299"},
           {"/H/a/S/3299/H/b/S/3299/H/", "/H/a/S/3299/H/b/S/3299"},
       })
    EXPECT_EQ(router_prefix(router), prefix) << router.toStdString();
}

// A stored connection string wins over the other fields and is trimmed; a blank one is ignored.
// Only the exact type "MS" gives a message-server route, so "ms" is rendered like an application
// server.
TEST(ServerSpec, ConnectionStrings) {
  auto spec = [](QString type, QString host, QString instance, QString port, QString group, QString router,
                 QString conn) {
    ServerSpec s;
    s.type = type;
    s.host = host;
    s.instance = instance;
    s.port = port;
    s.group = group;
    s.router = router;
    s.conn_string = conn;
    return s;
  };
  struct Case {
    ServerSpec spec;
    QString guiparm;
  };
  // The instance is filled to two characters: "5" gives 3205, "123" stays whole as 32123 and a
  // blank one gives 3200. A sign stays in front of the fill, so "-" becomes "-0", and "+5" is
  // already wide enough. For MS, an empty port or group takes 3600 or PUBLIC, but that choice
  // precedes trimming: two blanks are not empty, so they end up as "/S//G/".
  for (const Case& c : QList<Case>{
           {spec("", "sapsrv", "5", "", "", "", ""), "/H/sapsrv/S/3205"},
           {spec("", "sapsrv", "5", "", "", "gw1", ""), "/H/gw1/S/3299/H/sapsrv/S/3205"},
           {spec("AS", "sapsrv", "5", "", "", "/H/gw1/S/3299/H/", ""), "/H/gw1/S/3299/H/sapsrv/S/3205"},
           {spec("AS", " sapsrv ", "123", "", "", "", ""), "/H/sapsrv/S/32123"},
           {spec("AS", "h", "", "", "", "", ""), "/H/h/S/3200"},
           {spec("AS", "h", "  ", "", "", "", ""), "/H/h/S/3200"},
           {spec("AS", "h", "+5", "", "", "", ""), "/H/h/S/32+5"},
           {spec("AS", "h", "-", "", "", "", ""), "/H/h/S/32-0"},
           {spec("AS", "h", "01", "", "", "/", ""), "/H/h/S/3201"},
           {spec("MS", "msg1", "", "", "", "", ""), "/M/msg1/S/3600/G/PUBLIC"},
           {spec("MS", "msg1", "", " 3601 ", " SPACE ", " gw ", ""), "/H/gw/S/3299/M/msg1/S/3601/G/SPACE"},
           {spec("MS", "msg1", "", "  ", "  ", "", ""), "/M/msg1/S//G/"},
           {spec("ms", "msg1", "7", "3601", "G", "", ""), "/H/msg1/S/3207"},
           {spec("AS", "h", "00", "", "", "gw", "  /H/x/S/3200  "), "/H/x/S/3200"},
           {spec("MS", "h", "", "", "", "", "   "), "/M/h/S/3600/G/PUBLIC"},
           {ServerSpec{}, "/H//S/3200"},
       })
    EXPECT_EQ(build_guiparm(c.spec), c.guiparm) << c.guiparm.toStdString();
}

TEST(ServerSpec, ConnSpecIsAFreshCopy) {
  ServerSpec land = as("h", "01");
  land.snc = true;
  // The landscape spec goes in by pointer and comes back by value, so a caller may edit the result
  // without touching the shared landscape data.
  ServerSpec copy = conn_spec(false, &land, {});
  EXPECT_EQ(copy, land);
  copy.host = "changed";
  EXPECT_EQ(land.host, "h");

  EXPECT_EQ(conn_spec(false, nullptr, {}), ServerSpec{});
  EXPECT_EQ(conn_spec(true, &land, {}), ServerSpec{});  // an own connection without record

  const ServerSpec own = conn_spec(true, nullptr, {{"type", "MS"}, {"host", " m "}, {"port", "3601"}, {"name", "x"}});
  // Blanks in the host survive and the missing group stays empty; trimming and the PUBLIC default
  // are left to build_guiparm. The "name" member has no place in a spec and is ignored.
  EXPECT_EQ(own, ms(" m ", "3601", ""));
  EXPECT_FALSE(own.snc);
}

TEST(ServerSpec, Identity) {
  EXPECT_EQ(spec_identity(" prd ", as(" SAP.Example ", "00")), (SystemIdentity{"PRD", "sap.example"}));
  // Without a host, the connection string stands in for it, trimmed and in lower case.
  EXPECT_EQ(spec_identity("prd", as("", "", " /H/GW/S/3200 ")), (SystemIdentity{"PRD", "/h/gw/s/3200"}));
  // The choice is made before trimming: a host of blanks does not fall back.
  EXPECT_EQ(spec_identity("", as("   ", "", "/H/x")), (SystemIdentity{"", ""}));
  // Type, instance, port, group and router take no part, so two routes to the same host count as
  // one system.
  EXPECT_EQ(spec_identity("prd", as("h", "00")), spec_identity("PRD", ms("H", "3601", "G", "", "gw")));
}
