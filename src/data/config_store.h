#pragma once
// The data file: settings, per-connection profiles and own connections in one JSON document,
// read tolerantly (an unreadable file is backed up, never refused) and saved whole through a
// temporary file and an atomic rename.
#include "data/records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <functional>
#include <future>
#include <optional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmarin::platform {
class FileOps;
}  // namespace kelmarin::platform

namespace kelmarin {

// A failed save; the text is ready to show (after "Could not save ...").
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};

// The save found the file changed by another instance since this store last read or wrote
// it. Nothing was written and memory is as it was (every reference stays good, the unsaved
// changes stay); saves keep failing so until reload() takes the other instance's content in.
class DataFileChanged : public StoreError {
 public:
  using StoreError::StoreError;
};

// A save whose file work runs on a worker thread (see ConfigStore::start_save).
class PendingSave {
 public:
  PendingSave(PendingSave&&) = default;
  PendingSave& operator=(PendingSave&&) = delete;
  // Waits for the file work; its error is dropped unless finish() fetched it.
  ~PendingSave();
  // Waits until the file is written and throws what save() throws. Once only.
  void finish();

 private:
  friend class ConfigStore;
  explicit PendingSave(std::future<void> done) : done_(std::move(done)) {}
  std::future<void> done_;
};

struct LoadWarning {
  QString error;                       // why the file could not be used
  std::optional<QString> backup_path;  // the copy made of it; none when the copy failed
};

// The document's bytes on disk: UTF-8, indent 2, CR LF, insertion order, no final line break.
std::string format_document(const Json& doc);

class ConfigStore {
 public:
  static constexpr std::array<std::string_view, 3> SECTIONS = {"settings", "profiles", "connections"};

  // Opens the data file at `path`; never throws for a missing, unreadable or unwritable file.
  explicit ConfigStore(const QString& path);
  ConfigStore(const QString& path, platform::FileOps& ops);
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  const QString& path() const { return path_; }
  const std::optional<LoadWarning>& load_warning() const { return load_warning_; }
  // Error of the quiet save made while opening; never reset.
  const std::optional<QString>& save_error() const { return save_error_; }
  // The file was unreadable and could not be backed up: it is never replaced in this run.
  bool held() const { return held_; }

  // A copy of the whole document, sections in their order.
  Json data() const;
  // The sections of profiles and own connections, changed in place (UI thread only).
  Json& profiles() { return profiles_; }
  const Json& profiles() const { return profiles_; }
  Json& connections() { return connections_; }
  const Json& connections() const { return connections_; }

  // Settings. Reads are safe from any thread while the UI thread writes; a read sees the
  // old or the new value. get_setting returns a copy; change it and set it back.
  Json get_setting(const QString& key, const Json& def = "") const;
  // Typed reads with the defaults of the settings table; a value of the wrong type reads
  // as the default.
  QString setting_text(const QString& key) const;
  bool setting_flag(const QString& key) const;
  qint64 setting_int(const QString& key) const;
  void set_setting(const QString& key, Json value);  // in memory; the caller saves
  bool remove_setting(const QString& key);           // true when the key was there

  // A copy of the stored Profile (changes to it are not stored), or an empty object.
  Json profile(const QString& cid) const;
  // The stored Profile itself, or nullptr. Sections keep their members in a vector: the
  // pointer, like the reference update_profile returns, is good only until the next member
  // is added to or removed from the profiles section.
  Json* find_profile(const QString& cid);
  // Stores an empty Profile under `cid` when there is none, sets each member of `fields` on
  // it (other keys stay) and returns the stored Profile. In memory; the caller saves.
  Json& update_profile(const QString& cid, const Json& fields = Json::object());

  // Writes the whole document atomically. Throws StoreError (nothing changed on disk), or
  // DataFileChanged when another instance saved the file meanwhile (see there).
  void save();
  // save() with its file work (lock, check, write, flush to disk, rename) on a worker thread,
  // so that the wait for the disk overlaps what the caller does next. The document's bytes
  // are taken at once: changes made meanwhile belong to the next save. Every other step of
  // the store that touches the file waits for it. UI thread only, like save().
  PendingSave start_save();
  // Replaces the document in memory by the file's content, dropping unsaved changes; every
  // reference into the sections is gone with them. Throws StoreError when the file cannot
  // be read, leaving memory as it was; a missing file leaves memory as it is.
  void reload();
  // save(); a failure is recorded in save_error() instead of thrown.
  void try_save();
  // For steps that write a few settings on top of whatever is on disk (closing): runs
  // `apply` and saves; when another instance changed the file, reloads it, runs `apply`
  // again on top and saves once more. Returns true when that happened.
  bool save_merging(const std::function<void()>& apply);

 private:
  struct Identity {
    bool exists = false;
    qint64 size = 0;
    qint64 mtime_ms = 0;
    std::size_t hash = 0;
  };
  void load();
  QByteArray read_patiently();
  void remove_stale_temps();
  QString lock_path() const { return path_ + QStringLiteral(".lock"); }
  QString temp_prefix() const;
  std::string document_text() const;
  void write_file(const std::string& text);  // with the turn in hand
  void write_now(const std::string& text);
  void check_unchanged();
  std::optional<QString> back_up();
  void reset_sections();
  void replace_settings(Json settings);
  Identity identity_of(const QByteArray& bytes) const;

  QString path_;
  platform::FileOps& ops_;
  // Settings are swapped whole: a reader keeps the snapshot it loaded, so workers never
  // wait for the UI thread and never see a half-made change.
  // The mutex guards only the pointer copy, never a reader's use of its snapshot.
  std::shared_ptr<const Json> settings_snapshot() const;
  void publish_settings(std::shared_ptr<const Json> next);
  mutable std::mutex settings_ptr_mutex_;
  std::shared_ptr<const Json> settings_ = std::make_shared<const Json>(Json::object());
  std::mutex settings_writer_;  // one change at a time (a change copies the snapshot)
  Json profiles_ = Json::object();
  Json connections_ = Json::object();
  std::optional<LoadWarning> load_warning_;
  std::optional<QString> save_error_;
  bool held_ = false;
  // The file's turn: one step at a time reads or writes the file after opening (a save on
  // a worker thread, a save or reload here), in the order they began; it guards known_. A
  // background save takes it on the UI thread and its worker gives it back.
  void take_turn();
  void give_turn();
  struct TurnHeld {  // gives the turn back when it goes
    ConfigStore& store;
    ~TurnHeld() { store.give_turn(); }
  };
  std::mutex turn_mutex_;
  std::condition_variable turn_free_;
  bool turn_taken_ = false;
  Identity known_;  // the file as this store last read or wrote it
  mutable std::size_t text_capacity_ = 0;  // what the next document text reserves
};

}  // namespace kelmarin
