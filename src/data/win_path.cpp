/*
 * Takes Windows paths apart and puts them together as text, without asking the file system. Nearly
 * everything rests on split_root, which cuts a path into drive, root and rest; joining, taking the
 * folder and normalising work on these parts and then concatenate them again. compare_key chains
 * join and normpath, and from_file_url turns URL parts into a path that the other functions can
 * take.
 */
#include "data/win_path.h"

#include "app/text_util.h"

#include <QByteArray>
#include <QStringList>

namespace kelmarin::win_path {

namespace {

bool is_sep(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

struct Parts {
  QString drive;  // "C:" or "\\server\share", separators as written
  QString root;   // one separator or empty
  QString rest;
};

// Nothing is lost or changed: drive + root + rest is the input again. "C:\x\y" gives "C:", "\" and
// "x\y"; "C:x" has a drive but no root; "\x" has a root but no drive.
Parts split_root(const QString& p) {
  Parts out;
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    // UNC: two separators, the server, a separator and the share name.
    qsizetype i = 2;
    while (i < p.size() && !is_sep(p[i])) ++i;
    // Without a share, as in "\\server", the whole text becomes the drive, and root and rest stay
    // empty.
    if (i < p.size()) {
      ++i;
      while (i < p.size() && !is_sep(p[i])) ++i;
    }
    out.drive = p.left(i);
    if (i < p.size()) {
      out.root = p.mid(i, 1);
      out.rest = p.mid(i + 1);
    }
    return out;
  }
  if (p.size() >= 2 && p[1] == QLatin1Char(':')) {
    out.drive = p.left(2);
    if (p.size() >= 3 && is_sep(p[2])) {
      out.root = p.mid(2, 1);
      out.rest = p.mid(3);
    } else {
      out.rest = p.mid(2);
    }
    return out;
  }
  if (!p.isEmpty() && is_sep(p[0])) {
    out.root = p.left(1);
    out.rest = p.mid(1);
    return out;
  }
  out.rest = p;
  return out;
}

}  // namespace

QString to_backslashes(const QString& p) {
  QString out = p;
  out.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return out;
}

QString drive(const QString& p) { return to_backslashes(split_root(p).drive); }

bool is_absolute(const QString& p) {
  const Parts parts = split_root(p);
  // A UNC drive is enough by itself, whereas "C:" also needs a root: "C:x" depends on that drive's
  // current folder.
  if (parts.drive.size() >= 2 && is_sep(parts.drive[0]) && is_sep(parts.drive[1])) return true;
  return !parts.drive.isEmpty() && !parts.root.isEmpty();
}

QString join(const QString& base, const QString& p) {
  Parts r = split_root(base);
  const Parts q = split_root(p);
  // Joining "\x" to "C:\a" gives "C:\x", as only the base's drive survives; "D:\x" brings its own
  // drive and replaces everything.
  if (!q.root.isEmpty()) {
    if (!q.drive.isEmpty() || r.drive.isEmpty()) r.drive = q.drive;
    r.root = q.root;
    r.rest = q.rest;
  } else if (!q.drive.isEmpty() && q.drive != r.drive) {
    if (q.drive.compare(r.drive, Qt::CaseInsensitive) != 0) {
      r = q;  // another drive: the base plays no part
    } else {
      // The same drive in another case: "c:b" joined to "C:\a" gives "c:\a\b", with the drive
      // spelled as in the second path.
      r.drive = q.drive;
      if (!r.rest.isEmpty() && !is_sep(r.rest.back())) r.rest += QLatin1Char('\\');
      r.rest += q.rest;
    }
  } else {
    // A base without a rest gets no separator here: "C:" and "x" give "C:x", which stays relative
    // to the drive's current folder.
    if (!r.rest.isEmpty() && !is_sep(r.rest.back())) r.rest += QLatin1Char('\\');
    r.rest += q.rest;
  }
  // A UNC drive needs a separator before a relative remainder.
  if (!r.rest.isEmpty() && r.root.isEmpty() && !r.drive.isEmpty() && r.drive.back() != QLatin1Char(':') &&
      !is_sep(r.drive.back()))
    return to_backslashes(r.drive + QLatin1Char('\\') + r.rest);
  return to_backslashes(r.drive + r.root + r.rest);
}

QString dirname(const QString& p) {
  const Parts parts = split_root(p);
  qsizetype end = parts.rest.size();
  while (end > 0 && !is_sep(parts.rest[end - 1])) --end;
  // Only separators after the last folder name are cut; the root is kept apart, so "C:\a" gives
  // "C:\" and not "C:".
  QString head = parts.rest.left(end);
  while (!head.isEmpty() && is_sep(head.back())) head.chop(1);
  return to_backslashes(parts.drive + parts.root + head);
}

QString normpath(const QString& p) {
  const Parts parts = split_root(to_backslashes(p));
  const QString prefix = parts.drive + parts.root;
  QStringList comps = parts.rest.split(QLatin1Char('\\'));
  qsizetype i = 0;
  while (i < comps.size()) {
    if (comps[i].isEmpty() || comps[i] == QLatin1String(".")) {
      comps.removeAt(i);
    } else if (comps[i] == QLatin1String("..")) {
      if (i > 0 && comps[i - 1] != QLatin1String("..")) {
        // Removes the name and the ".." after it, then steps back to what followed them: in
        // "a\b\..\c" the index goes from 2 to 1, where "c" now stands.
        comps.remove(i - 1, 2);
        --i;
      } else if (i == 0 && !parts.root.isEmpty()) {
        // Nothing lies above a root, so "C:\..\x" becomes "C:\x". Without a root a leading ".." is
        // kept, because it still has a meaning there.
        comps.removeAt(i);
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  if (prefix.isEmpty() && comps.isEmpty()) return QStringLiteral(".");
  return prefix + comps.join(QLatin1Char('\\'));
}

QString compare_key(const QString& p, const QString& cwd) {
  // A rooted path without a drive also goes through join and takes the drive of `cwd`. The key is
  // absolute only if `cwd` is.
  const QString abs = is_absolute(p) ? p : join(cwd, p);
  return normpath(abs).toLower();
}

QString from_file_url(const QString& netloc_in, const QString& path) {
  // "file://localhost/C:/x" names this machine, as "file:///C:/x" does.
  const QString netloc =
      netloc_in.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ? QString() : netloc_in;
  if (netloc.isEmpty() && path.isEmpty()) return {};
  // Decoding comes before the drive test, so "/C%3A/x" is recognised as well.
  QString local = QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8()));
  // "/C:/x" and "/C|/x": the drive letter follows the slash that begins the URL path.
  if (local.size() >= 3 && is_sep(local[0]) && is_ascii_letter(local[1]) &&
      (local[2] == QLatin1Char(':') || local[2] == QLatin1Char('|'))) {
    local = local.mid(1);
    local[1] = QLatin1Char(':');
  }
  local = to_backslashes(local);
  if (!netloc.isEmpty()) {
    const QString host = QString::fromUtf8(QByteArray::fromPercentEncoding(netloc.toUtf8()));
    // Keeps the host apart from a path that does not begin with a separator: "srv" and "share/a"
    // give "\\srv\share\a".
    if (!local.isEmpty() && local[0] != QLatin1Char('\\')) local.prepend(QLatin1Char('\\'));
    return QStringLiteral("\\\\") + host + local;
  }
  return local;
}

}  // namespace kelmarin::win_path
