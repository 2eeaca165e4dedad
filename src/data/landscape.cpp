#include "data/landscape.h"

#include "app/url_split.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/code_pages.h"
#include "data/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QXmlStreamReader>

#include <cstring>
#include <deque>
#include <optional>

#include <utility>
#include <vector>

namespace kelmarin {

namespace {

// Landscape files nest a dozen elements at most; far deeper documents are refused so that
// folder paths (each stored whole) cannot grow with the square of the depth.
constexpr int kMaxElementDepth = 1000;
// One entity may expand to this many characters. The limit is the parser's and holds per
// entity only, so documents that declare entities are refused outright (see below).
constexpr int kEntityExpansionLimit = 4096;

// An attribute by its plain, unprefixed name; `fallback` only when it is absent.
QString attribute(const QXmlStreamAttributes& attrs, QLatin1StringView name, const QString& fallback = {}) {
  for (const QXmlStreamAttribute& a : attrs)
    if (a.namespaceUri().isEmpty() && a.name() == name) return a.value().toString();
  return fallback;
}

// What one file contributes, collected whole before any of it is used, so that a broken
// include adds nothing.
struct FileContent {
  struct Service {
    QString id;
    QString name;
    QString sid;
    LandscapeAttributes attrs;
  };
  // A workspace, node or item inside a workspace subtree.
  struct TreeNode {
    bool is_item = false;
    QString value;  // folder name or service id
    std::vector<int> children;
  };
  std::deque<Service> services;
  std::vector<std::pair<QString, LandscapeMessageServer>> msgservers;
  std::vector<std::pair<QString, QString>> routers;
  QStringList includes;
  std::vector<TreeNode> nodes;
  std::vector<int> workspaces;  // roots in document order, nested ones included
};

// One text per distinct value: message server and router ids and SNC levels repeat across
// thousands of services, which then share their text.
class Interner {
 public:
  QString operator()(QStringView v) {
    if (v.isEmpty()) return {};
    QString text = v.toString();
    const auto it = texts_.constFind(text);
    if (it != texts_.constEnd()) return *it;
    texts_.insert(text);
    return text;
  }

 private:
  QSet<QString> texts_;
};

FileContent::Service read_service(const QXmlStreamAttributes& xml_attrs, Interner& intern) {
  FileContent::Service s;
  QString uuid;
  for (const QXmlStreamAttribute& a : xml_attrs) {
    if (!a.namespaceUri().isEmpty()) continue;
    const QStringView name = a.name();
    if (name == QLatin1String("uuid")) uuid = a.value().toString();
    else if (name == QLatin1String("name")) s.name = a.value().toString();
    else if (name == QLatin1String("systemid")) s.sid = a.value().toString();
    else if (name == QLatin1String("server")) s.attrs.server = a.value().toString();
    else if (name == QLatin1String("msid")) s.attrs.msid = intern(a.value());
    else if (name == QLatin1String("routerid")) s.attrs.routerid = intern(a.value());
    else if (name == QLatin1String("sncname")) s.attrs.sncname = a.value().toString();
    else if (name == QLatin1String("sncop")) s.attrs.sncop = intern(a.value());
  }
  s.id = !uuid.isEmpty() ? uuid : s.name + QLatin1Char('|') + s.sid;
  return s;
}

bool is_sapgui(const QXmlStreamAttributes& attrs) {
  const QString type = attribute(attrs, QLatin1StringView("type"));
  return type.isEmpty() || type.toUpper() == QLatin1String("SAPGUI");
}

const QString kNoEntities = QStringLiteral("entity declarations are not allowed");

// The code units of a document as written, for looking at its markup before it is
// parsed: one, two or four bytes wide, in either byte order. Markup characters are
// ASCII, so a unit is compared with them whatever the encoding.
class Units {
 public:
  explicit Units(const QByteArray& bytes) : data_(bytes.constData()), bytes_(bytes.size()) {
    const auto b = [&](qsizetype i) { return i < bytes_ ? static_cast<unsigned char>(data_[i]) : 0x100u; };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) skip_ = 3;
    else if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) width_ = 4, skip_ = 4;
    else if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) width_ = 4, big_ = true, skip_ = 4;
    else if (b(0) == 0xFF && b(1) == 0xFE) width_ = 2, skip_ = 2;
    else if (b(0) == 0xFE && b(1) == 0xFF) width_ = 2, big_ = true, skip_ = 2;
    else if (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0) width_ = 4;
    else if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') width_ = 4, big_ = true;
    else if (b(0) == '<' && b(1) == 0) width_ = 2;
    else if (b(0) == 0 && b(1) == '<') width_ = 2, big_ = true;
  }
  explicit Units(const QString& text)
      : data_(reinterpret_cast<const char*>(text.utf16())),
        bytes_(text.size() * 2),
        width_(2),
        big_(QSysInfo::ByteOrder == QSysInfo::BigEndian) {}

  qsizetype size() const { return (bytes_ - skip_) / width_; }
  char32_t operator[](qsizetype i) const {
    const char* p = data_ + skip_ + i * width_;
    char32_t u = 0;
    for (int k = 0; k < width_; ++k) u |= char32_t(static_cast<unsigned char>(p[big_ ? width_ - 1 - k : k])) << (8 * k);
    return u;
  }
  bool at(qsizetype i, const char* ascii) const {
    for (qsizetype k = 0; ascii[k]; ++k)
      if (i + k >= size() || (*this)[i + k] != char32_t(static_cast<unsigned char>(ascii[k]))) return false;
    return true;
  }
  // Position just after the next `ascii` from i on; size() when there is none.
  qsizetype after(qsizetype i, const char* ascii) const {
    const qsizetype n = static_cast<qsizetype>(std::strlen(ascii));
    for (; i < size(); ++i)
      if (at(i, ascii)) return i + n;
    return size();
  }

 private:
  const char* data_;
  qsizetype bytes_;
  int width_ = 1;
  bool big_ = false;
  qsizetype skip_ = 0;
};

bool is_xml_space(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Position of the first of `stops` from i on that stands outside a quoted literal (which
// may hold them); size() when there is none.
qsizetype unquoted(const Units& u, qsizetype i, const char* stops) {
  char32_t quote = 0;
  for (; i < u.size(); ++i) {
    const char32_t c = u[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c != 0 && c < 0x80 && std::strchr(stops, static_cast<char>(c))) {
      return i;
    }
  }
  return u.size();
}

// Landscape files declare no entities. The parser expands declared ones with a limit per
// entity only, and in attribute defaults already while it reads the declarations, so a
// small file could grow a thousandfold in memory: a document whose type declaration
// declares an entity is refused before parsing. Only the prolog is looked at, where that
// declaration stands; the same letters in a comment or in the document's content are
// text.
bool declares_entities(const Units& u) {
  qsizetype i = 0;
  while (i < u.size()) {
    if (is_xml_space(u[i])) {
      ++i;
    } else if (u.at(i, "<?")) {
      i = u.after(i, "?>");
    } else if (u.at(i, "<!--")) {
      i = u.after(i + 4, "-->");
    } else if (u.at(i, "<!DOCTYPE")) {
      // The name and external id up to the internal subset, if there is one.
      i = unquoted(u, i + 9, ">[");
      if (i >= u.size() || u[i] == '>') return false;
      for (++i; i < u.size();) {
        if (u.at(i, "<!--")) i = u.after(i + 4, "-->");
        else if (u.at(i, "<?")) i = u.after(i, "?>");
        else if (u.at(i, "<!ENTITY")) return true;
        else if (u.at(i, "<!")) i = unquoted(u, i + 2, ">") + 1;
        else if (u[i] == ']') return false;
        else ++i;
      }
      return false;
    } else {
      return false;  // the root element: the prolog is over
    }
  }
  return false;
}

// The encoding named in the XML declaration of a document written in a one-byte
// encoding; empty when there is none.
QString declared_encoding(const QByteArray& bytes) {
  if (!bytes.startsWith("<?xml")) return {};
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0) return {};
  const QByteArray decl = bytes.left(end);
  qsizetype i = decl.indexOf("encoding");
  if (i < 0) return {};
  i += 8;
  while (i < decl.size() && is_xml_space(static_cast<unsigned char>(decl[i]))) ++i;
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  while (i < decl.size() && is_xml_space(static_cast<unsigned char>(decl[i]))) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const qsizetype close = decl.indexOf(decl[i], i + 1);
  if (close < 0) return {};
  return QString::fromLatin1(decl.mid(i + 1, close - i - 1));
}

QString parse_error_text(const QXmlStreamReader& r) {
  return failure_at(r.errorString(), QStringLiteral("line %1, column %2").arg(r.lineNumber()).arg(r.columnNumber()));
}

FileContent read_file_content(const QString& shown_path, const QString& real_path, Interner& intern) {
  // Devices and pipes may never end (or wait for input): only regular files are read.
  if (const QFileInfo info(real_path); info.exists() && !info.isFile())
    throw LandscapeFileError((QStringLiteral("Not a regular file: ") + shown_path).toStdString());
  QFile f(real_path);
  if (!f.open(QIODevice::ReadOnly))
    throw LandscapeFileError((f.errorString() + QStringLiteral(": ") + shown_path).toStdString());
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw LandscapeFileError((f.errorString() + QStringLiteral(": ") + shown_path).toStdString());

  // The parser of the Windows build knows no code pages, so those that SAP Logon files
  // declare are decoded here, alike on every build; the parser then reads the text as
  // given and passes over the declared name.
  const std::optional<QString> text = decode_code_page(declared_encoding(bytes), bytes);
  if (text ? declares_entities(Units(*text)) : declares_entities(Units(bytes)))
    throw LandscapeParseError(kNoEntities.toStdString());

  FileContent out;
  QXmlStreamReader r;
  if (text) r.addData(*text);
  else r.addData(bytes);
  r.setEntityExpansionLimit(kEntityExpansionLimit);
  // Per open element: the tree node it is when it can hold folders and items, else -1.
  std::vector<int> frames;
  frames.reserve(32);
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType t = r.readNext();
    if (t == QXmlStreamReader::DTD && !r.entityDeclarations().isEmpty()) {
      r.raiseError(kNoEntities);  // an encoding the byte scan does not know
      break;
    }
    if (t == QXmlStreamReader::EndElement) {
      if (!frames.empty()) frames.pop_back();
      continue;
    }
    if (t != QXmlStreamReader::StartElement) continue;
    if (frames.size() >= static_cast<size_t>(kMaxElementDepth)) {
      r.raiseError(QStringLiteral("elements nested too deeply"));
      break;
    }
    const QStringView name = r.name();
    const QXmlStreamAttributes attrs = r.attributes();
    const int parent = frames.empty() ? -1 : frames.back();
    int frame = -1;
    if (name == QLatin1String("Service")) {
      if (is_sapgui(attrs)) out.services.push_back(read_service(attrs, intern));
    } else if (name == QLatin1String("Messageserver")) {
      const QString uuid = attribute(attrs, QLatin1StringView("uuid"));
      if (!uuid.isEmpty())
        out.msgservers.emplace_back(uuid, LandscapeMessageServer{attribute(attrs, QLatin1StringView("host")),
                                                                 attribute(attrs, QLatin1StringView("port"))});
    } else if (name == QLatin1String("Router")) {
      const QString uuid = attribute(attrs, QLatin1StringView("uuid"));
      if (!uuid.isEmpty()) out.routers.emplace_back(uuid, attribute(attrs, QLatin1StringView("router")));
    } else if (name == QLatin1String("Include")) {
      out.includes << attribute(attrs, QLatin1StringView("url"));
    } else if (name == QLatin1String("Workspace")) {
      frame = static_cast<int>(out.nodes.size());
      out.nodes.push_back({false, attribute(attrs, QLatin1StringView("name"), QStringLiteral("Workspace")), {}});
      out.workspaces.push_back(frame);
    } else if (parent >= 0 && name == QLatin1String("Node")) {
      frame = static_cast<int>(out.nodes.size());
      out.nodes.push_back({false, attribute(attrs, QLatin1StringView("name"), QStringLiteral("?")), {}});
      out.nodes[static_cast<size_t>(parent)].children.push_back(frame);
    } else if (parent >= 0 && name == QLatin1String("Item")) {
      const QString id = attribute(attrs, QLatin1StringView("serviceid"));
      if (!id.isEmpty()) {
        const int item = static_cast<int>(out.nodes.size());
        out.nodes.push_back({true, id, {}});
        out.nodes[static_cast<size_t>(parent)].children.push_back(item);
      }
    }
    frames.push_back(frame);
  }
  if (r.hasError()) throw LandscapeParseError(parse_error_text(r).toStdString());
  return out;
}

class Reader {
 public:
  explicit Reader(const LandscapePathMap& map_path)
      : map_path_(map_path), cwd_(win_path::to_backslashes(QDir::currentPath())) {}

  LandscapeRead run(const QString& path) {
    load_file(win_path::to_backslashes(path), 0);

    // The records and their specs only now, when every message server and router is known.
    // The list is made at its final size, and each staged service goes as soon as it is
    // in, so that the two are never both whole.
    LandscapeRead out;
    out.services.reserve(static_cast<qsizetype>(staged_.size()));
    while (!staged_.empty()) {
      FileContent::Service& s = staged_.front();
      LandscapeService& record = out.services.emplace_back();
      record.id = std::move(s.id);
      record.name = std::move(s.name);
      record.sid = std::move(s.sid);
      record.server = !s.attrs.server.isEmpty() ? s.attrs.server : s.attrs.msid;
      record.spec = landscape_spec(s.attrs, msgservers_, routers_);
      staged_.pop_front();
    }
    out.service_index = std::move(index_);

    // Kept items share the text of their service's id.
    std::vector<bool> filed(static_cast<size_t>(out.services.size()), false);
    for (Folder& folder : folders_) {
      folder.seen = {};
      QStringList kept;
      kept.reserve(folder.items.size());
      for (const QString& id : std::as_const(folder.items)) {
        const auto it = out.service_index.constFind(id);
        if (it == out.service_index.constEnd()) continue;
        kept << out.services[*it].id;
        filed[static_cast<size_t>(*it)] = true;
      }
      folder.items = std::move(kept);
    }
    QStringList unfiled;
    for (qsizetype i = 0; i < out.services.size(); ++i)
      if (!filed[static_cast<size_t>(i)]) unfiled << out.services[i].id;
    if (!unfiled.isEmpty()) {
      const int nf = add_path(FolderPath{NO_FOLDER});
      folders_[static_cast<size_t>(nf)].items += unfiled;
    }

    out.folder_order.reserve(static_cast<qsizetype>(folders_.size()));
    for (Folder& folder : folders_) {
      out.folder_order << folder.path;
      out.folder_items.insert(folder.path, std::move(folder.items));
    }
    out.warnings = std::move(warnings_);
    return out;
  }

 private:
  struct Folder {
    FolderPath path;
    QStringList items;
    QSet<QString> seen;
  };

  QString real_path(const QString& p) const {
    if (map_path_) return map_path_(p);
    QString out = p;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
  }

  void load_file(const QString& p, int depth) {
    const QString key = win_path::compare_key(p, cwd_);
    if (visited_.contains(key) || depth > LANDSCAPE_MAX_DEPTH) return;
    visited_.insert(key);

    FileContent content = read_file_content(p, real_path(p), intern_);

    for (FileContent::Service& s : content.services) {
      if (index_.contains(s.id)) continue;  // the first service read under an id wins
      index_.insert(s.id, static_cast<qsizetype>(staged_.size()));
      staged_.push_back(std::move(s));
    }
    content.services = {};
    for (auto& [uuid, ms] : content.msgservers) msgservers_.insert(uuid, ms);
    for (auto& [uuid, router] : content.routers) routers_.insert(uuid, router);
    for (int root : content.workspaces) walk(content, root);

    const QString base_dir = win_path::dirname(p);
    for (const QString& url : std::as_const(content.includes)) {
      const QString inc = resolve_include(url, base_dir);
      if (inc.isEmpty()) {
        warnings_ << T(QStringLiteral("warn_inc_remote"), {{QStringLiteral("u"), url}});
      } else if (!QFileInfo::exists(real_path(inc))) {
        warnings_ << T(QStringLiteral("warn_inc_missing"), {{QStringLiteral("p"), inc}});
      } else {
        try {
          load_file(inc, depth + 1);
        } catch (const std::exception& e) {
          warnings_ << T(QStringLiteral("warn_inc_read"),
                         {{QStringLiteral("p"), inc}, {QStringLiteral("e"), QString::fromStdString(e.what())}});
        }
      }
    }
  }

  // Files one workspace subtree: each folder registered before its children, items in
  // document order. Iterative, as the nesting comes from the file.
  void walk(const FileContent& content, int root) {
    struct Frame {
      int node;
      int folder;
      size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({root, add_path(FolderPath{content.nodes[static_cast<size_t>(root)].value}), 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const auto& node = content.nodes[static_cast<size_t>(top.node)];
      if (top.next >= node.children.size()) {
        stack.pop_back();
        continue;
      }
      const int child = node.children[top.next++];
      const auto& c = content.nodes[static_cast<size_t>(child)];
      const int folder = top.folder;
      if (c.is_item) {
        Folder& f = folders_[static_cast<size_t>(folder)];
        if (!f.seen.contains(c.value)) {
          f.seen.insert(c.value);
          f.items << c.value;
        }
      } else {
        FolderPath path = folders_[static_cast<size_t>(folder)].path;
        path << c.value;
        const int sub = add_path(path);
        stack.push_back({child, sub, 0});
      }
    }
  }

  int add_path(const FolderPath& p) {
    const auto it = folder_index_.constFind(p);
    if (it != folder_index_.constEnd()) return *it;
    const int index = static_cast<int>(folders_.size());
    folders_.push_back({p, {}, {}});
    folder_index_.insert(p, index);
    return index;
  }

  const LandscapePathMap& map_path_;
  const QString cwd_;
  QSet<QString> visited_;
  std::deque<FileContent::Service> staged_;  // every service read, in reading order
  QHash<QString, qsizetype> index_;          // id to its position in staged_
  Interner intern_;
  LandscapeMessageServers msgservers_;
  LandscapeRouters routers_;
  std::vector<Folder> folders_;
  QHash<FolderPath, int> folder_index_;
  QStringList warnings_;
};

}  // namespace

const LandscapeService* LandscapeRead::service(const QString& id) const {
  const auto it = service_index.constFind(id);
  return it == service_index.constEnd() ? nullptr : &services[*it];
}

QString resolve_include(const QString& url, const QString& base_dir) {
  if (url.isEmpty()) return {};
  const UrlParts parts = split_url(url);
  if (parts.scheme == QLatin1String("http") || parts.scheme == QLatin1String("https")) return {};
  if (parts.scheme == QLatin1String("file")) return win_path::from_file_url(parts.netloc, parts.path);
  if (parts.scheme.size() == 1) return url;  // a drive letter
  if (win_path::is_absolute(url) || url.startsWith(QLatin1String("\\\\"))) return url;
  return win_path::join(base_dir, url);
}

LandscapeRead parse_landscape(const QString& path, const LandscapePathMap& map_path) {
  return Reader(map_path).run(path);
}

}  // namespace kelmarin
