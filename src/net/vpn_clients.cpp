/*
 * Turns a free-form client name into a family key, the key into an installed program, and that
 * program into an opened window or an unattended connect. Programs are found by trying fixed
 * relative paths under each program-files folder and taking the first file that exists. The
 * connect builds input or arguments for its family, runs the program under a time limit and judges
 * the result by output text, exit code or both. The family keys tie the steps together: the table,
 * both path lookups and the connect branches must spell them alike.
 */
#include "net/vpn_clients.h"

#include "platform/process.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace kelmarin {

namespace {

// White space as the client-facing text rules count it: the Unicode spaces plus the
// information separators U+001C..U+001F.
bool is_space(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x1C && u <= 0x1F) || c.isSpace();
}

// Trims by is_space, which also takes U+001C..U+001F; a text of blanks only ends with b == e and
// gives an empty string.
QString strip(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.mid(b, e - b);
}

bool is_line_break(char16_t u) {
  return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x1C || u == 0x1D || u == 0x1E || u == 0x85 ||
         u == 0x2028 || u == 0x2029;
}

// Lines split at every kind of line break (CR LF counts once); no trailing empty line.
QStringList split_lines(const QString& s) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (!is_line_break(u)) continue;
    lines << s.mid(start, i - start);
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line of its own.
    if (u == 0x0D && i + 1 < s.size() && s[i + 1].unicode() == 0x0A) ++i;
    start = i + 1;
  }
  // After a final line break start equals the size, so "a\nb\n" gives just "a" and "b".
  if (start < s.size()) lines << s.mid(start);
  return lines;
}

QString path_of(const QStringList& parts) { return parts.join(QDir::separator()); }

// The order is by relative path first and by folder second: an earlier path found in the last
// folder still wins over a later path in the first one.
std::optional<QString> first_program(const std::vector<QStringList>& relative) {
  QStringList candidates;
  for (const QStringList& parts : relative) candidates += _pf_paths(parts);
  return _first_file(candidates);
}

int timeout_ms_of(double seconds) {
  if (std::isnan(seconds) || seconds <= 0) return 0;
  // Rounded up so that a tiny positive timeout does not become 0: 0.0004 s gives 1 ms, 2.5 s gives
  // 2500 ms. The cap is applied before the cast, because converting a double outside the range of
  // int is undefined.
  const double ms = std::ceil(seconds * 1000.0);
  return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

// Order decides when a name holds fragments of two families. Fragments must be lower case, since
// vpn_kind compares them with a lowered name. A family marked true also needs a path in _vpn_cli
// and a branch in vpn_connect_cli.
const std::vector<VpnKind>& VPN_KINDS() {
  static const std::vector<VpnKind> kinds{
      {QStringLiteral("cisco"),
       {QStringLiteral("cisco"), QStringLiteral("anyconnect"), QStringLiteral("secure client")},
       true},
      {QStringLiteral("checkpoint"), {QStringLiteral("check point"), QStringLiteral("checkpoint")}, true},
      {QStringLiteral("ivanti"), {QStringLiteral("ivanti"), QStringLiteral("pulse")}, true},
      {QStringLiteral("forti"), {QStringLiteral("forti")}, false},
      {QStringLiteral("globalprotect"), {QStringLiteral("globalprotect"), QStringLiteral("palo alto")}, false},
  };
  return kinds;
}

// A fragment may stand anywhere in the name: "Ivanti Secure Access Client" does not contain
// "secure client", so it passes the cisco row and matches "ivanti".
QString vpn_kind(const QString& client_name) {
  const QString name = client_name.toLower();
  for (const VpnKind& k : VPN_KINDS())
    for (const QString& f : k.fragments)
      if (name.contains(f)) return k.key;
  return QString();
}

bool vpn_supports_auto(const QString& client_name) {
  const QString kind = vpn_kind(client_name);
  // The disk is searched only when the family allows the unattended connect. An unknown name has
  // the empty kind, which equals no key, and falls through to false.
  for (const VpnKind& k : VPN_KINDS())
    if (k.key == kind) return k.auto_connect && _vpn_cli(kind).has_value();
  return false;
}

QStringList pf_roots() {
  QStringList roots;
  for (const char* var : {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"}) {
    const auto value = platform::environment_variable(QString::fromLatin1(var));
    // The variables often name the same folder, and a repeated one would only make every lookup
    // test its files twice.
    if (value && !value->isEmpty() && !roots.contains(*value)) roots << *value;
  }
  return roots;
}

QStringList _pf_paths(const QStringList& parts) {
  QStringList out;
  const QString rel = path_of(parts);
  for (const QString& root : pf_roots()) {
    // A root that is a bare drive such as "C:\" already ends in a separator; joining would double
    // it.
    const bool ends_with_separator = root.endsWith(QLatin1Char('/')) || root.endsWith(QLatin1Char('\\'));
    out << (ends_with_separator ? root + rel : path_of({root, rel}));
  }
  return out;
}

std::optional<QString> _first_file(const QStringList& paths) {
  for (const QString& p : paths) {
    const QFileInfo info(p);
    // A folder that happens to have the program's name is passed over.
    if (info.isFile()) return p;
  }
  return std::nullopt;
}

std::optional<QString> _vpn_cli(const QString& kind) {
  const auto s = [](const char* t) { return QString::fromLatin1(t); };
  if (kind == s("cisco"))
    return first_program({{s("Cisco"), s("Cisco Secure Client"), s("vpncli.exe")},
                          {s("Cisco"), s("Cisco AnyConnect Secure Mobility Client"), s("vpncli.exe")}});
  if (kind == s("checkpoint"))
    return first_program({{s("CheckPoint"), s("Endpoint Connect"), s("trac.exe")},
                          {s("CheckPoint"), s("Endpoint Security"), s("Endpoint Connect"), s("trac.exe")}});
  if (kind == s("ivanti"))
    return first_program(
        {{s("Common Files"), s("Pulse Secure"), s("Integration"), s("pulselauncher.exe")},
         {s("Common Files"), s("Ivanti Secure Access Client"), s("Integration"), s("pulselauncher.exe")}});
  // Families opened only through their window, and the empty kind, end here; vpn_connect_cli
  // reports this as "no_cli".
  return std::nullopt;
}

std::optional<QString> _vpn_gui(const QString& kind) {
  const auto s = [](const char* t) { return QString::fromLatin1(t); };
  if (kind == s("cisco"))
    return first_program({{s("Cisco"), s("Cisco Secure Client"), s("UI"), s("csc_ui.exe")},
                          {s("Cisco"), s("Cisco Secure Client"), s("csc_ui.exe")},
                          {s("Cisco"), s("Cisco AnyConnect Secure Mobility Client"), s("vpnui.exe")}});
  if (kind == s("checkpoint"))
    return first_program({{s("CheckPoint"), s("Endpoint Connect"), s("TrGUI.exe")},
                          {s("CheckPoint"), s("Endpoint Security"), s("Endpoint Connect"), s("TrGUI.exe")}});
  if (kind == s("ivanti"))
    return first_program({{s("Common Files"), s("Pulse Secure"), s("JamUI"), s("Pulse.exe")},
                          {s("Common Files"), s("Ivanti Secure Access Client"), s("JamUI"), s("Pulse.exe")}});
  if (kind == s("forti")) return first_program({{s("Fortinet"), s("FortiClient"), s("FortiClient.exe")}});
  if (kind == s("globalprotect"))
    return first_program({{s("Palo Alto Networks"), s("GlobalProtect"), s("PanGPA.exe")}});
  return std::nullopt;
}

// With a scheme in front, "vpn:444/staff" gives "vpn:444". Without one no path is cut:
// "vpn/staff/" loses just its outer slashes and gives "vpn/staff".
QString _vpn_host(const QString& url) {
  QString text = strip(url);
  if (text.contains(QLatin1String("://"))) {
    // URL parsers drop tabs and line breaks anywhere in the address.
    QString clean = text;
    clean.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    const QRegularExpressionMatch m = scheme.match(clean);
    if (m.hasMatch()) {
      const qsizetype start = m.capturedEnd();
      qsizetype end = start;
      while (end < clean.size() && clean[end] != QLatin1Char('/') && clean[end] != QLatin1Char('?') &&
             clean[end] != QLatin1Char('#'))
        ++end;
      const QString netloc = clean.mid(start, end - start);
      // An address with nothing between the scheme and the path keeps its whole text instead of
      // becoming empty.
      if (!netloc.isEmpty()) text = netloc;
    }
  }
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char('/')) ++b;
  while (e > b && text[e - 1] == QLatin1Char('/')) --e;
  return text.mid(b, e - b);
}

bool vpn_open_gui(const QString& client_name) {
  const auto program = _vpn_gui(vpn_kind(client_name));
  // Covers both a name of no known family and a family whose window program is not installed.
  if (!program) return false;
  return platform::start_detached(*program);
}

QString vpn_output_tail(const QString& combined, const QString& password) {
  const QString mask = QStringLiteral("*****");
  // Masked before the lines are trimmed and joined as well as after: a password with blanks
  // at its ends or a line break inside would otherwise survive in part.
  QString text = combined;
  // The emptiness test is needed because replacing an empty string would insert the mask between
  // all characters.
  if (!password.isEmpty()) text.replace(password, mask);
  QStringList lines = split_lines(strip(text));
  if (lines.size() > 3) lines = lines.mid(lines.size() - 3);
  for (QString& l : lines) l = strip(l);
  QString tail = lines.join(QLatin1Char(' '));
  // Joining can form the password anew: with "a b" as password, the lines "a" and "b" match only
  // once they are joined.
  if (!password.isEmpty()) tail.replace(password, mask);
  return tail;
}

VpnResult vpn_connect_cli(const QString& client_name, const QString& url, const QString& user, const QString& password,
                          const QString& group, double timeout) {
  const QString kind = vpn_kind(client_name);
  const auto program = _vpn_cli(kind);
  // Comes before the family branches, so a family without a command-line path never reaches
  // "unsupported" below.
  if (!program) return {false, QStringLiteral("no_cli")};
  const QString host = _vpn_host(url);

  QStringList args;
  std::optional<QByteArray> input;
  if (kind == QLatin1String("cisco")) {
    args << QStringLiteral("-s");
    // The client reads this script from its standard input, one answer per line, so the order
    // matters. The group line is left out when there is no group; an empty line would shift user
    // and password by one answer. The password stays off the command line here.
    QString script = QStringLiteral("connect ") + host + QLatin1Char('\n');
    if (!group.isEmpty()) script += group + QLatin1Char('\n');
    script += user + QLatin1Char('\n') + password + QLatin1Char('\n') + QStringLiteral("y\nexit\n");
    input = platform::encode_text_input(script);
    // Returns before anything is started, so no half-readable script reaches the client.
    if (!input) return {false, QStringLiteral("the connect script cannot be written in the system's encoding")};
  } else if (kind == QLatin1String("checkpoint")) {
    // This client takes the password only on its command line; that line is never kept.
    args << QStringLiteral("connect") << QStringLiteral("-s") << host << QStringLiteral("-u") << user
         << QStringLiteral("-p") << password;
  } else if (kind == QLatin1String("ivanti")) {
    // A full URL is passed on with its path, which _vpn_host would cut off; a bare host gets a
    // scheme.
    const QString address = url.contains(QLatin1String("://")) ? url : QStringLiteral("https://") + host;
    args << QStringLiteral("-url") << address << QStringLiteral("-u") << user << QStringLiteral("-p") << password;
    if (!group.isEmpty()) args << QStringLiteral("-r") << group;
  } else {
    return {false, QStringLiteral("unsupported")};
  }

  const platform::ProcessResult run = platform::run_process(*program, args, input, timeout_ms_of(timeout));
  // Drops the argument texts, the password among them, as soon as the run is over.
  args.fill(QString());
  if (!run.started) {
    QString why = run.error.isEmpty() ? QStringLiteral("the client could not be started") : run.error;
    // The start error is shown to the caller like the output is, so it gets the same mask.
    if (!password.isEmpty()) why.replace(password, QStringLiteral("*****"));
    return {false, why};
  }
  // Checked before the output is judged: a client stopped at the limit counts as failed whatever
  // it had printed.
  if (run.timed_out) return {false, QStringLiteral("timeout")};

  // Error output comes last, so it takes precedence in the three-line tail.
  const QString combined = platform::decode_text_output(run.std_out) + platform::decode_text_output(run.std_err);
  const QString lowered = combined.toLower();
  bool ok = false;
  // The exit code is ignored for this family. "state: disconnected" does not contain "state:
  // connected", so the test tells the two apart. The next family needs both the word and exit code
  // 0, the last one the exit code alone.
  if (kind == QLatin1String("cisco")) ok = lowered.contains(QLatin1String("state: connected"));
  else if (kind == QLatin1String("checkpoint")) ok = run.exit_code == 0 && lowered.contains(QLatin1String("success"));
  else ok = run.exit_code == 0;
  // Takes the output in its original case, because the mask matches the password case-sensitively.
  return {ok, vpn_output_tail(combined, password)};
}

}  // namespace kelmarin
