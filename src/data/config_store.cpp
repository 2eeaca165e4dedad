#include "data/config_store.h"

#include "app/json_util.h"
#include "app/paths.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "platform/file_ops.h"
#include "platform/file_trust.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <chrono>
#include <mutex>
#include <thread>

namespace kelmarin {

namespace {

// ---- Writing -------------------------------------------------------------------------

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when it is not one.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n) {
  const unsigned char c = p[0];
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < n && p[i] >= lo && p[i] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// Text as JSON: quotes, backslashes and control characters escaped (the short forms where
// JSON has them, else \u00xx in lower case); everything else, U+007F and line separators
// included, written as itself. Bytes that are not UTF-8 become U+FFFD.
void put_string(std::string& out, const std::string& s) {
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    while (i < n && p[i] >= 0x20 && p[i] < 0x80 && p[i] != '"' && p[i] != '\\') ++i;
    out.append(s, start, i - start);
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence(p + i, n - i);
      if (len) {
        out.append(s, i, len);
        i += len;
      } else {
        out.append("\xEF\xBF\xBD");
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      default:
        out.append("\\u00");
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
    ++i;
  }
  out.push_back('"');
}

void put_newline(std::string& out, int depth) {
  out.append("\r\n");
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

template <typename N>
void put_number(std::string& out, N value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void put_value(std::string& out, const Json& v, int depth) {
  switch (v.type()) {
    case Json::value_t::object: {
      if (v.empty()) {
        out.append("{}");
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        put_newline(out, depth + 1);
        put_string(out, it.key());
        out.append(": ");
        put_value(out, it.value(), depth + 1);
      }
      put_newline(out, depth);
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      if (v.empty()) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const Json& e : v) {
        if (!first) out.push_back(',');
        first = false;
        put_newline(out, depth + 1);
        put_value(out, e, depth + 1);
      }
      put_newline(out, depth);
      out.push_back(']');
      return;
    }
    case Json::value_t::string: put_string(out, v.get_ref<const std::string&>()); return;
    case Json::value_t::boolean: out.append(v.get<bool>() ? "true" : "false"); return;
    case Json::value_t::number_integer: put_number(out, v.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: put_number(out, v.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out.append(v.dump()); return;
    default: out.append("null"); return;  // null, and kinds a file never holds
  }
}

// ---- Reading -------------------------------------------------------------------------

struct LoadFailure {
  QString text;
};

struct Sections {
  Json settings = Json::object();
  Json profiles = Json::object();
  Json connections = Json::object();
};

// A hand-edited file could nest deeply enough to exhaust the stack of the writer.
constexpr int kMaxDepth = 256;

bool nests_too_deep(const QByteArray& bytes) {
  int depth = 0;
  bool in_string = false;
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  for (; p < end; ++p) {
    const char c = *p;
    if (in_string) {
      if (c == '\\') ++p;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// null, false, 0, "", [] and {} stand for an empty section.
bool counts_as_empty(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return !v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() == 0;
    case Json::value_t::number_float: return v.get<double>() == 0.0;
    case Json::value_t::string: return v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return v.empty();
    default: return false;
  }
}

QString parse_error_text(const std::exception& e) {
  // The library prefixes its messages with "[json.exception.parse_error.101] ".
  QString text = QString::fromUtf8(e.what());
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1String("] "));
    if (close > 0) text = text.mid(close + 2);
  }
  return text;
}

Sections parse_document(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) throw LoadFailure{QStringLiteral("the file begins with a byte-order mark")};
  if (nests_too_deep(bytes)) throw LoadFailure{QStringLiteral("the document is nested too deeply")};
  Json doc;
  try {
    doc = parse_ordered_json(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const Json::exception& e) {
    throw LoadFailure{parse_error_text(e)};
  }
  if (!doc.is_object()) throw LoadFailure{QStringLiteral("unexpected JSON structure")};
  Sections out;
  Json* targets[] = {&out.settings, &out.profiles, &out.connections};
  for (std::size_t i = 0; i < ConfigStore::SECTIONS.size(); ++i) {
    const std::string name(ConfigStore::SECTIONS[i]);
    const auto it = doc.find(name);
    if (it == doc.end() || counts_as_empty(*it)) continue;
    if (!it->is_object())
      throw LoadFailure{QStringLiteral("invalid '%1' section").arg(QString::fromStdString(name))};
    *targets[i] = std::move(*it);
  }
  return out;
}

std::size_t hash_bytes(const QByteArray& bytes) {
  return std::hash<std::string_view>{}(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void append_document(std::string& out, const Json& settings, const Json& profiles, const Json& connections) {
  const Json* parts[] = {&settings, &profiles, &connections};
  out.push_back('{');
  for (std::size_t i = 0; i < 3; ++i) {
    if (i) out.push_back(',');
    put_newline(out, 1);
    put_string(out, std::string(ConfigStore::SECTIONS[i]));
    out.append(": ");
    put_value(out, *parts[i], 1);
  }
  put_newline(out, 0);
  out.push_back('}');
}

}  // namespace

std::string format_document(const Json& doc) {
  std::string out;
  put_value(out, doc, 0);
  return out;
}

// ---- ConfigStore ---------------------------------------------------------------------

namespace {
using std::chrono::milliseconds;
// Another instance's save takes a fraction of a second; one that holds the lock longer is
// stuck, and the save fails like any other instead of freezing the window.
constexpr milliseconds kLockWait{3000};
// A file held open for a moment (a backup program, a virus scanner, another instance
// copying it) is not yet an unreadable one.
constexpr milliseconds kOpenPatience{1500};
constexpr milliseconds kOpenRetryPause{50};
const QString kTempSuffix = QStringLiteral(".tmp");
}  // namespace

ConfigStore::ConfigStore(const QString& path) : ConfigStore(path, platform::real_file_ops()) {}

ConfigStore::ConfigStore(const QString& path, platform::FileOps& ops) : path_(path), ops_(ops) { load(); }

std::shared_ptr<const Json> ConfigStore::settings_snapshot() const {
  std::lock_guard lock(settings_ptr_mutex_);
  return settings_;
}

void ConfigStore::publish_settings(std::shared_ptr<const Json> next) {
  std::shared_ptr<const Json> old;
  std::lock_guard lock(settings_ptr_mutex_);
  old.swap(settings_);
  settings_ = std::move(next);
}  // the old snapshot goes when its last reader lets go of it

void ConfigStore::replace_settings(Json settings) {
  std::lock_guard lock(settings_writer_);
  publish_settings(std::make_shared<const Json>(std::move(settings)));
}

void ConfigStore::reset_sections() {
  replace_settings(Json::object());
  profiles_ = Json::object();
  connections_ = Json::object();
}

ConfigStore::Identity ConfigStore::identity_of(const QByteArray& bytes) const {
  const platform::FileStat st = ops_.stat(path_);
  return Identity{st.exists, st.size, st.mtime_ms, hash_bytes(bytes)};
}

QString ConfigStore::temp_prefix() const {
  return QLatin1Char('.') + QFileInfo(path_).fileName() + QLatin1Char('.');
}

QByteArray ConfigStore::read_patiently() {
  const auto deadline = std::chrono::steady_clock::now() + kOpenPatience;
  for (;;) {
    try {
      return ops_.read(path_);
    } catch (const platform::FileError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(kOpenRetryPause);
  }
}

void ConfigStore::remove_stale_temps() {
  QString folder = QFileInfo(path_).path();
  if (folder.isEmpty()) folder = QStringLiteral(".");
  const QString prefix = temp_prefix();
  QStringList stale;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString name = f.fileName();
    if (!f.isSymLink() && name.startsWith(prefix) && name.endsWith(kTempSuffix)) stale << f.filePath();
  }
  if (stale.isEmpty()) return;
  // Every save writes its temporary file under the lock: with the lock in hand, no other
  // instance is writing one, so all that are there were left by a save that never ended.
  std::unique_ptr<platform::HeldLock> lock;
  try {
    lock = ops_.lock(lock_path(), milliseconds(0));
  } catch (const platform::FileError&) {
    return;
  }
  if (!lock) return;  // the next start cleans up
  for (const QString& f : stale) ops_.remove(f);
}

void ConfigStore::load() {
  remove_stale_temps();
  if (!ops_.stat(path_).exists) {
    try_save();
    return;
  }
  QByteArray bytes;
  QString error;
  try {
    bytes = read_patiently();
    Sections s = parse_document(bytes);
    replace_settings(std::move(s.settings));
    profiles_ = std::move(s.profiles);
    connections_ = std::move(s.connections);
    known_ = identity_of(bytes);
    return;
  } catch (const platform::FileError& e) {
    error = e.text();
  } catch (const LoadFailure& f) {
    error = f.text;
  }
  known_ = identity_of(bytes);
  const std::optional<QString> backup = back_up();
  load_warning_ = LoadWarning{error, backup};
  reset_sections();
  if (backup) try_save();
  else held_ = true;
}

std::optional<QString> ConfigStore::back_up() {
  // Earlier backups stay: each unreadable file gets a name of its own.
  for (int n = 0; n < 1000; ++n) {
    const QString name = n == 0 ? path_ + QStringLiteral(".bak") : QStringLiteral("%1.%2.bak").arg(path_).arg(n);
    if (ops_.stat(name).exists) continue;
    try {
      ops_.copy_keeping_times(path_, name);
    } catch (const platform::FileError&) {
      return std::nullopt;
    }
    // The original is replaced next: its old content must be on the disk first.
    try {
      ops_.flush(name);
    } catch (const platform::FileError&) {
      ops_.remove(name);
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
}

Json ConfigStore::data() const {
  Json doc = Json::object();
  doc["settings"] = *settings_snapshot();
  doc["profiles"] = profiles_;
  doc["connections"] = connections_;
  return doc;
}

Json ConfigStore::get_setting(const QString& key, const Json& def) const {
  const std::string k = to_std(key);
  const std::shared_ptr<const Json> snapshot = settings_snapshot();
  const auto it = snapshot->find(k);
  return it == snapshot->end() ? def : *it;
}

QString ConfigStore::setting_text(const QString& key) const {
  const Json def = setting_default(to_std(key));
  return rec::as_text(get_setting(key, def), rec::as_text(def));
}

bool ConfigStore::setting_flag(const QString& key) const {
  const Json def = setting_default(to_std(key));
  return rec::as_flag(get_setting(key, def), rec::as_flag(def));
}

qint64 ConfigStore::setting_int(const QString& key) const {
  const Json def = setting_default(to_std(key));
  return rec::as_integer(get_setting(key, def), rec::as_integer(def));
}

void ConfigStore::set_setting(const QString& key, Json value) {
  const std::string k = to_std(key);
  std::lock_guard lock(settings_writer_);
  auto next = std::make_shared<Json>(*settings_snapshot());
  (*next)[k] = std::move(value);
  publish_settings(std::move(next));
}

bool ConfigStore::remove_setting(const QString& key) {
  const std::string k = to_std(key);
  std::lock_guard lock(settings_writer_);
  const std::shared_ptr<const Json> cur = settings_snapshot();
  if (cur->find(k) == cur->end()) return false;
  auto next = std::make_shared<Json>(*cur);
  next->erase(k);
  publish_settings(std::move(next));
  return true;
}

Json ConfigStore::profile(const QString& cid) const {
  const auto it = profiles_.find(to_std(cid));
  return it == profiles_.end() ? Json::object() : *it;
}

Json* ConfigStore::find_profile(const QString& cid) {
  const auto it = profiles_.find(to_std(cid));
  return it == profiles_.end() ? nullptr : &*it;
}

Json& ConfigStore::update_profile(const QString& cid, const Json& fields) {
  Json& p = profiles_[to_std(cid)];
  if (!p.is_object()) p = Json::object();
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) p[it.key()] = it.value();
  return p;
}

void ConfigStore::check_unchanged() {
  const platform::FileStat st = ops_.stat(path_);
  if (!st.exists) return;  // nothing on disk that anyone could lose
  QByteArray bytes;
  try {
    bytes = ops_.read(path_);
  } catch (const platform::FileError& e) {
    throw StoreError(e.text());
  }
  if (known_.exists && bytes.size() == known_.size && hash_bytes(bytes) == known_.hash) return;

  // Another instance saved since this store last read or wrote the file. Memory stays as
  // it is: callers hold references into it, and the unsaved change is the user's.
  try {
    (void)parse_document(bytes);
  } catch (const LoadFailure& f) {
    // What is there now cannot be read: keep a copy of it, then this store's data is the
    // best there is and may replace it.
    if (!back_up()) throw StoreError(T(QStringLiteral("err_json_changed_unreadable"), {{QStringLiteral("e"), f.text}}));
    return;
  }
  throw DataFileChanged(T(QStringLiteral("warn_json_changed")));
}

void ConfigStore::reload() {
  const platform::FileStat st = ops_.stat(path_);
  if (!st.exists) return;
  QByteArray bytes;
  Sections s;
  try {
    bytes = ops_.read(path_);
    s = parse_document(bytes);
  } catch (const platform::FileError& e) {
    throw StoreError(e.text());
  } catch (const LoadFailure& f) {
    throw StoreError(f.text);
  }
  replace_settings(std::move(s.settings));
  profiles_ = std::move(s.profiles);
  connections_ = std::move(s.connections);
  known_ = Identity{true, bytes.size(), st.mtime_ms, hash_bytes(bytes)};
}

void ConfigStore::write_now() {
  std::string text;
  text.reserve(64 * 1024);
  append_document(text, *settings_snapshot(), profiles_, connections_);
  const QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  QString folder = QFileInfo(path_).path();
  if (folder.isEmpty()) folder = QStringLiteral(".");
  QString tmp;
  try {
    tmp = ops_.create_temp(folder, temp_prefix(), kTempSuffix);
  } catch (const platform::FileError& e) {
    throw StoreError(e.text());
  }
  try {
    ops_.write_durably(tmp, bytes);
    ops_.replace(tmp, path_);
  } catch (const platform::FileError& e) {
    ops_.remove(tmp);
    throw StoreError(e.text());
  } catch (...) {
    ops_.remove(tmp);
    throw;
  }
  known_ = identity_of(bytes);
}

void ConfigStore::save() {
  if (held_) throw StoreError(T(QStringLiteral("err_json_held")));
  // Check and replace as one step: another instance's save cannot slip in between.
  std::unique_ptr<platform::HeldLock> lock;
  try {
    lock = ops_.lock(lock_path(), kLockWait);
  } catch (const platform::FileError& e) {
    throw StoreError(e.text());
  }
  if (!lock) throw StoreError(T(QStringLiteral("err_json_busy")));
  check_unchanged();
  write_now();
}

void ConfigStore::try_save() {
  try {
    save();
  } catch (const std::exception& e) {
    save_error_ = QString::fromUtf8(e.what());
  }
}

bool ConfigStore::save_merging(const std::function<void()>& apply) {
  apply();
  try {
    save();
    return false;
  } catch (const DataFileChanged&) {
    reload();
    apply();
    save();
    return true;
  }
}

// ---- Older data files ----------------------------------------------------------------

namespace {
QString comparable_dir(const QString& path) {
  return QDir::cleanPath(QDir::fromNativeSeparators(path)).toLower();
}

bool inside(const QString& folder, const QStringList& roots) {
  const QString f = comparable_dir(folder);
  for (const QString& root : roots) {
    if (root.isEmpty()) continue;
    const QString r = comparable_dir(QFileInfo(root).absoluteFilePath());
    if (f == r || f.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'))) return true;
  }
  return false;
}
}  // namespace

std::optional<QString> migrate_legacy_data_file(const QString& profile_file, const QStringList& candidates,
                                                const QStringList& own_folders, platform::FileOps& ops,
                                                const platform::FileTrust& trust) {
  try {
    if (ops.stat(profile_file).exists) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  const QString target = QFileInfo(profile_file).absoluteFilePath();
  for (const QString& cand : candidates) {
    try {
      const QFileInfo info(cand);
      if (!ops.stat(cand).is_file || info.absoluteFilePath() == target) continue;
      // A file elsewhere (such as an old installation folder at the top of a drive) could
      // have been put there by another user; it names programs this one starts.
      const QString folder = info.absolutePath();
      if (!inside(folder, own_folders) &&
          !(trust.owned_and_protected(folder) && trust.owned_and_protected(info.absoluteFilePath())))
        continue;
      ops.copy_keeping_times(cand, profile_file);
      return cand;
    } catch (...) {
      continue;
    }
  }
  return std::nullopt;
}

std::optional<QString> migrate_legacy_data_file() {
  return migrate_legacy_data_file(PROFILE_FILE(), LEGACY_DATA_CANDIDATES(), {APP_DIR(), QDir::homePath()},
                                  platform::real_file_ops(), platform::system_file_trust());
}

}  // namespace kelmarin
