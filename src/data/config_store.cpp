#include "data/config_store.h"

#include "app/json_util.h"
#include "app/paths.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace kelmarin {

namespace {

// Data files: one member a line, two blanks a level, Windows line ends on every system.
constexpr JsonLayout kFileLayout = JsonLayout::lines(2, "\r\n");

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
  Json doc;
  try {
    doc = parse_ordered_json(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), kMaxDepth);
  } catch (const JsonTooDeep& e) {
    throw LoadFailure{QString::fromUtf8(e.what())};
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
    if (!it->is_object()) throw LoadFailure{QStringLiteral("invalid '%1' section").arg(QString::fromStdString(name))};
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
    if (i) out.append(kFileLayout.item_separator);
    out.append(kFileLayout.newline);
    out.append(static_cast<std::size_t>(kFileLayout.indent), ' ');
    append_json_string(out, ConfigStore::SECTIONS[i]);
    out.append(kFileLayout.key_separator);
    append_json_text(out, *parts[i], kFileLayout, 1);
  }
  out.append(kFileLayout.newline);
  out.push_back('}');
}

}  // namespace

std::string format_document(const Json& doc) { return json_text(doc, kFileLayout); }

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

QString ConfigStore::temp_prefix() const { return QLatin1Char('.') + QFileInfo(path_).fileName() + QLatin1Char('.'); }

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
  take_turn();
  const TurnHeld held{*this};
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

std::string ConfigStore::document_text() const {
  std::string text;
  // The last save's size and some room: a large file is not grown step by step.
  text.reserve(std::max<std::size_t>(64 * 1024, text_capacity_));
  append_document(text, *settings_snapshot(), profiles_, connections_);
  text_capacity_ = text.size() + text.size() / 8;
  return text;
}

void ConfigStore::write_now(const std::string& text) {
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

void ConfigStore::take_turn() {
  std::unique_lock lock(turn_mutex_);
  turn_free_.wait(lock, [this] { return !turn_taken_; });
  turn_taken_ = true;
}

void ConfigStore::give_turn() {
  {
    std::lock_guard lock(turn_mutex_);
    turn_taken_ = false;
  }
  turn_free_.notify_all();
}

void ConfigStore::write_file(const std::string& text) {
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
  write_now(text);
}

void ConfigStore::save() {
  const std::string text = document_text();
  take_turn();
  const TurnHeld held{*this};
  write_file(text);
}

PendingSave ConfigStore::start_save() {
  // Shared, not moved into the worker: when no thread can be had the text is still here.
  const auto text = std::make_shared<const std::string>(document_text());
  // Taken here, not on the worker: a save begun after this one goes after it.
  take_turn();
  try {
    return PendingSave(std::async(std::launch::async, [this, text] {
      const TurnHeld held{*this};
      write_file(*text);
    }));
  } catch (...) {
    // No thread to be had: the save runs here (the turn still in hand), its outcome kept
    // for finish() all the same.
  }
  std::promise<void> done;
  try {
    const TurnHeld held{*this};
    write_file(*text);
    done.set_value();
  } catch (...) {
    done.set_exception(std::current_exception());
  }
  return PendingSave(done.get_future());
}

PendingSave::~PendingSave() {
  if (done_.valid()) done_.wait();
}

void PendingSave::finish() { done_.get(); }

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

}  // namespace kelmarin
