/*
 * Builds a form from the stored settings and writes it back as a whole. The drop-downs show
 * translated texts, so label tables turn a stored key into its text when the form is filled and
 * the chosen text back into a key on saving; both directions must use the same table. The browse
 * and find buttons change only the path fields. Saving checks the paths first, then compares the
 * look with what is stored, writes the values, closes the window and leaves the update of the main
 * window to a callback that no longer needs the dialog.
 */
#include "ui/main/settings_dialog.h"

#include "app/constants.h"
#include "app/paths.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "net/links.h"
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"
#include "ui/look/dropdown.h"
#include "ui/look/labels.h"
#include "ui/look/link_button.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/program_paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kelmarin {

namespace {

// A function-local static, so it exists from the first call on, whatever the order in which other
// globals are set up.
std::optional<SapLocations>& test_locations() {
  static std::optional<SapLocations> l;
  return l;
}

// A value that is no string gives an empty key, which label_for then answers with the fallback's
// text.
QString key_text(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return {};
}

// The text the length drop-down starts with: the stored value as written, the default
// for an absent, empty or zero one.
QString pw_length_shown(const Json& v) {
  // Text is shown unchanged, even if it is no number: "abc" appears as "abc" and becomes the
  // default only through pw_length_value on saving. The number 12 appears as "12"; 0, null and
  // other types fall through to the default.
  if (v.is_string() && !v.get<std::string>().empty()) return QString::fromStdString(v.get<std::string>());
  if (v.is_number_integer() && v.get<long long>() != 0) return QString::number(v.get<long long>());
  if (v.is_number_float() && v.get<double>() != 0) return QString::number(v.get<double>());
  return QString::number(PW_LENGTH_DEFAULT);
}

// The fallback is searched for in a second pass, so it wins only when no entry has the key: a
// stored theme "blue" shows the text of "dark". If the table lacks both, the result is empty.
QString label_for(const LabelTable& labels, const QString& key, const QString& fallback) {
  for (const auto& [k, text] : labels)
    if (k == key) return text;
  for (const auto& [k, text] : labels)
    if (k == fallback) return text;
  return {};
}

QStringList texts_of(const LabelTable& labels) {
  QStringList out;
  for (const auto& entry : labels) out << entry.second;
  return out;
}

// Makes a text that ends in colons usable both as the visible label and as an accessible name:
// "Path :" loses the colon first and then the blank before it, leaving "Path".
QString row_text(const QString& key) {
  QString t = T(key);
  while (t.endsWith(QLatin1Char(':'))) t.chop(1);
  return t.trimmed();
}

}  // namespace

// A test override replaces both locations together. It is looked up on each call, so one set after
// the dialog was built still counts for find_defaults and the landscape picker.
SapLocations sap_locations() {
  if (test_locations()) return *test_locations();
  return {SAPSHCUT_CANDIDATES, DEFAULT_LANDSCAPE()};
}

// Passing no value brings the real locations back.
void set_sap_locations_for_testing(std::optional<SapLocations> locations) { test_locations() = std::move(locations); }

QString clean_path(const QString& text) {
  QString p = text.trimmed();
  // The two ends are stripped independently, so unbalanced quotes go too. The second loop stops at
  // start, which makes a text of nothing but quotes come out empty: for a single quote, start and
  // end are both 1.
  int start = 0, end = p.size();
  while (start < end && p[start] == QLatin1Char('"')) ++start;
  while (end > start && p[end - 1] == QLatin1Char('"')) --end;
  return p.mid(start, end - start);
}

QString key_for_label(const LabelTable& labels, const QString& shown, const QString& fallback) {
  for (const auto& [key, text] : labels)
    if (text == shown) return key;
  return fallback;
}

// The whole text must be a number: " 12 " gives 12, while "12a" and "8.5" give the default.
long long pw_length_value(const QString& text) {
  bool ok = false;
  const long long n = text.trimmed().toLongLong(&ok);
  return ok ? n : PW_LENGTH_DEFAULT;
}

SettingsDialog::SettingsDialog(BrenvikApp& app)
    : Dialog(&app, T("settings_title"),
             {.size = QStringLiteral("760x640"), .resizable = true, .heading = T("settings_title"), .scroll = true}),
      app_(app) {
  setObjectName(QStringLiteral("settings_dialog"));
  ConfigStore& store = app.store();
  const SapLocations where_sap = sap_locations();
  // The middle column takes the spare width, so the path fields grow with the window while labels
  // and buttons keep their size.
  body_grid->setColumnStretch(1, 1);

  // In the order of THEME_KEYS and DENSITY_KEYS.
  theme_labels = {{QStringLiteral("dark"), T("theme_dark")},
                  {QStringLiteral("light"), T("theme_light")},
                  {QStringLiteral("system"), T("theme_system")}};
  density_labels = {{QStringLiteral("comfortable"), T("density_comfortable")},
                    {QStringLiteral("compact"), T("density_compact")}};
  // The system entry names the language it currently stands for; English steps in when the
  // detected code has no name.
  QString system_name = ui_lang_name(detect_system_language());
  if (system_name.isEmpty()) system_name = QStringLiteral("English");
  lang_labels.emplace_back(QStringLiteral("system"), T("ui_lang_system", {{QStringLiteral("l"), system_name}}));
  for (const QString& code : UI_LANGUAGES) lang_labels.emplace_back(code, ui_lang_name(code));

  // The next free grid row, shared by reference with the helpers below. Their calls therefore set
  // the order on screen, and each finished row must advance it exactly once.
  int r = _row;
  auto section = [&](const QString& key) {
    place(section_label(body, T(key)), r++, 0, QMargins(PAD, 16, PAD, 4), 3, Qt::AlignLeft);
  };
  // Each field carries its row's text as its accessible name: the kit's labels are no
  // buddies a screen reader could follow.
  auto row_label = [&](const QString& key) {
    // Leaves r alone, because the caller still has to place its field in the same row and advances
    // r afterwards.
    place(field_label(body, row_text(key)), r, 0, QMargins(PAD, 5, 16, 5), 1, Qt::AlignLeft);
    return row_text(key);
  };
  // The field is handed in as a reference to the member pointer, so exe_entry and xml_entry are
  // null until this has run; their object names can be set only after it.
  auto path_row = [&](const QString& key, QLineEdit*& entry, void (SettingsDialog::*browse)()) {
    const QString name = row_label(key);
    entry = new QLineEdit(body);
    entry->setFixedHeight(32);
    entry->setAccessibleName(name);
    place(entry, r, 1, QMargins(0, 5, 0, 5));
    // The handler outlives this helper's call, so it keeps its own copy of the member function
    // pointer.
    PushButton* b = button(body, T("btn_browse"), [this, browse] { (this->*browse)(); });
    // Both browse buttons carry the same text; adding the row's name lets a screen reader tell
    // them apart.
    b->setAccessibleName(T("btn_browse") + QStringLiteral(" – ") + name);
    place(b, r, 2, QMargins(8, 5, PAD, 5), 1, Qt::AlignLeft);
    ++r;
  };
  // One key serves as both the text key and the object name, so renaming a text key also renames
  // the widget.
  auto check = [&](const QString& key) {
    auto* c = new QCheckBox(T(key), body);
    c->setFont(FONT(QStringLiteral("body")));
    c->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 20px; height: 20px; }"));
    c->setObjectName(key);
    return c;
  };
  // The text key and the setting's name differ, so both are passed; save must write the same
  // setting name that is read here.
  auto flag_row = [&](const QString& key, const QString& setting, QCheckBox*& box) {
    box = check(key);
    box->setChecked(store.setting_flag(setting));
    place(box, r++, 0, QMargins(PAD, 5, PAD, 5), 3, Qt::AlignLeft);
  };
  auto menu_row = [&](const QString& key, Dropdown*& menu, const QStringList& values, int width, const QString& shown) {
    const QString name = row_label(key);
    // Wide enough for its longest entry: a language name in the system entry may be long.
    const QFontMetrics fm(FONT(QStringLiteral("body")));
    // The given width is only a minimum: with 220 passed, an entry 200 pixels wide raises it to
    // 256.
    for (const QString& v : values) width = std::max(width, fm.horizontalAdvance(v) + 56);
    menu = new Dropdown(body, values, {}, width);
    menu->set(shown);
    menu->menu->setAccessibleName(name);
    place(menu, r++, 1, QMargins(0, 5, 0, 5), 1, Qt::AlignLeft);
  };

  section(QStringLiteral("sec_sapgui"));
  path_row(QStringLiteral("lbl_sapshcut"), exe_entry, &SettingsDialog::browse_exe);
  path_row(QStringLiteral("lbl_landscape"), xml_entry, &SettingsDialog::browse_xml);
  exe_entry->setObjectName(QStringLiteral("exe_entry"));
  xml_entry->setObjectName(QStringLiteral("xml_entry"));
  const QString exe = store.setting_text(QStringLiteral("sapshcut_path"));
  // A stored path is shown as it is, even if its file has gone, so the user can see and correct
  // it. The lookup runs only when nothing is stored, and a path it finds is stored like a typed
  // one on the next save.
  _set_entry(exe_entry,
             !exe.isEmpty() ? exe : resolve_sapshcut(exe, where_sap.sapshcut_candidates).value_or(QString()));
  const QString xml = store.setting_text(QStringLiteral("landscape_path"));
  _set_entry(xml_entry, !xml.isEmpty() ? xml : resolve_landscape(xml, where_sap.default_landscape).value_or(QString()));

  flag_row(QStringLiteral("chk_reach"), QStringLiteral("reach_check"), chk_reach);
  flag_row(QStringLiteral("chk_maximize"), QStringLiteral("sap_maximize"), chk_maximize);
  flag_row(QStringLiteral("chk_minimize_logon"), QStringLiteral("minimize_saplogon"), chk_minimize_logon);
  // The null default lets an absent setting reach pw_length_shown as neither text nor number,
  // which yields the default length.
  menu_row(QStringLiteral("lbl_pw_length"), pwlen_menu, PW_LENGTH_CHOICES, 120,
           pw_length_shown(store.get_setting(QStringLiteral("pw_length"), Json())));

  section(QStringLiteral("sec_appearance"));
  menu_row(QStringLiteral("lbl_theme"), theme_menu, texts_of(theme_labels), 220,
           label_for(theme_labels, key_text(store.get_setting(QStringLiteral("theme"))), QStringLiteral("dark")));
  menu_row(
      QStringLiteral("lbl_density"), density_menu, texts_of(density_labels), 220,
      label_for(density_labels, key_text(store.get_setting(QStringLiteral("density"))), QStringLiteral("comfortable")));
  menu_row(QStringLiteral("lbl_ui_lang"), lang_menu, texts_of(lang_labels), 220,
           label_for(lang_labels, key_text(store.get_setting(QStringLiteral("ui_lang"))), QStringLiteral("system")));

  section(QStringLiteral("sec_privacy"));
  chk_update_check = check(QStringLiteral("chk_update_check"));
  chk_update_check->setChecked(store.setting_flag(QStringLiteral("update_check")));
  // Spans two columns and does not advance r, which keeps the third column of this row free for
  // the button.
  place(chk_update_check, r, 0, QMargins(PAD, 5, PAD, 5), 2, Qt::AlignLeft);
  // The check works from the stored settings, not from this window's unsaved choices.
  btn_check_now = button(
      body, T("btn_check_now"), [this] { app_.parts().updates->schedule_update_check(true); }, ButtonKind::Standard,
      120);
  place(btn_check_now, r++, 2, QMargins(8, 5, PAD, 5), 1, Qt::AlignLeft);

  auto* tel_row = new QWidget(body);
  auto* tl = new QHBoxLayout(tel_row);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(10);
  chk_telemetry = check(QStringLiteral("chk_telemetry"));
  // The helper creates the box as a child of body; here it has to sit inside the row widget, next
  // to the privacy link.
  chk_telemetry->setParent(tel_row);
  chk_telemetry->setChecked(store.setting_flag(QStringLiteral("telemetry")));
  tl->addWidget(chk_telemetry);
  // Passing this dialog as the master puts the document over the settings rather than over the
  // main window.
  PushButton* privacy = link_button(tel_row, QStringLiteral("link_privacy"),
                                    [this] { app_.parts().windows->open_legal(this, QStringLiteral("privacy")); });
  tl->addWidget(privacy);
  place(tel_row, r++, 0, QMargins(PAD, 5, PAD, 5), 3, Qt::AlignLeft);

  section(QStringLiteral("settings_data"));
  Label* where = caption(
      body, QDir::toNativeSeparators(PROFILE_FILE()) + QLatin1Char('\n') + QDir::toNativeSeparators(DEBUG_LOG()));
  where->setObjectName(QStringLiteral("data_paths"));
  place(where, r, 0, QMargins(PAD, 0, PAD, 4), 2, Qt::AlignLeft);
  PushButton* folder = button(
      body, T("btn_open_folder"), [] { open_folder(); }, ButtonKind::Standard, 120);
  tip(folder, QStringLiteral("tip_open_folder"));
  place(folder, r++, 2, QMargins(8, 0, PAD, 0), 1, Qt::AlignTop | Qt::AlignLeft);

  btn_find_defaults = add_button(
      T("btn_find_defaults"), [this] { find_defaults(); }, false, 0, true);
  tip(btn_find_defaults, QStringLiteral("tip_find_defaults"));
  btn_save = add_button(
      T("btn_save"), [this] { save(); }, true);
  btn_cancel = add_button(T("btn_cancel"), [this] { destroy_window(); });
  set_default_button(btn_save);
  exe_entry->setFocus(Qt::OtherFocusReason);
}

void SettingsDialog::open_folder() { open_path_external(DATA_DIR()); }

void SettingsDialog::browse_exe() {
  const auto chosen = open_file(this, T("pick_sapshcut"),
                                {{QStringLiteral("sapshcut.exe"), QStringLiteral("sapshcut.exe")},
                                 {T("ft_programs"), QStringLiteral("*.exe")},
                                 {T("ft_all"), QStringLiteral("*.*")}});
  // Without a choice the field keeps its text. Otherwise the path is normalised and given the
  // platform's separators, and it is neither checked nor stored before save.
  if (chosen) exe_entry->setText(QDir::toNativeSeparators(QDir::cleanPath(*chosen)));
}

void SettingsDialog::browse_xml() {
  const QString start = QFileInfo(sap_locations().default_landscape).path();
  // The picker is pointed at the default landscape's folder only if that folder exists.
  const auto chosen = open_file(
      this, T("pick_xml"), {{QStringLiteral("XML"), QStringLiteral("*.xml")}, {T("ft_all"), QStringLiteral("*.*")}},
      QFileInfo(start).isDir() ? start : QString());
  if (chosen) xml_entry->setText(QDir::toNativeSeparators(QDir::cleanPath(*chosen)));
}

// Overwrites both fields, including paths typed by hand, and clears a field whose default file
// does not exist. Candidates are tried in list order, so the first existing one wins. Only a
// missing program is reported; a missing landscape just leaves its field empty.
void SettingsDialog::find_defaults() {
  const SapLocations where = sap_locations();
  QString exe;
  for (const QString& c : where.sapshcut_candidates)
    if (is_existing_file(c)) {
      exe = c;
      break;
    }
  exe_entry->setText(exe);
  xml_entry->setText(is_existing_file(where.default_landscape) ? where.default_landscape : QString());
  if (exe.isEmpty()) show_info(this, T("info_sapshcut_notfound"));
}

void SettingsDialog::save() {
  const QString exe = clean_path(exe_entry->text());
  const QString xml = clean_path(xml_entry->text());
  // Both paths are checked before the first value is written, so one bad path leaves all settings
  // as they were and the window open with its entries. An empty path passes, and makes the next
  // opening of the window look for the default again.
  for (const QString& p : {exe, xml}) {
    if (!p.isEmpty() && !is_existing_file(p)) {
      show_warning(this, T("warn_file_missing", {{QStringLiteral("p"), p}}));
      return;
    }
  }
  ConfigStore& store = app_.store();
  const QString theme = key_for_label(theme_labels, theme_menu->get(), QStringLiteral("dark"));
  const QString density = key_for_label(density_labels, density_menu->get(), QStringLiteral("comfortable"));
  const QString lang = key_for_label(lang_labels, lang_menu->get(), QStringLiteral("system"));
  // A stored value that is no string reads as empty and so differs from the chosen key: a theme
  // stored as the number 1 counts as changed even if "dark" is still selected.
  auto stored = [&](const char* key, const char* def) {
    const Json v = store.get_setting(QString::fromLatin1(key), def);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
  };
  // Has to be worked out before the writes below; afterwards the stored values would equal the
  // chosen ones and no change would ever be seen.
  const bool look_changed = theme != stored("theme", "dark") || density != stored("density", "comfortable") ||
                            lang != stored("ui_lang", "system");

  store.set_setting(QStringLiteral("sapshcut_path"), exe.toStdString());
  store.set_setting(QStringLiteral("landscape_path"), xml.toStdString());
  store.set_setting(QStringLiteral("theme"), theme.toStdString());
  store.set_setting(QStringLiteral("density"), density.toStdString());
  store.set_setting(QStringLiteral("ui_lang"), lang.toStdString());
  store.set_setting(QStringLiteral("reach_check"), chk_reach->isChecked());
  store.set_setting(QStringLiteral("sap_maximize"), chk_maximize->isChecked());
  store.set_setting(QStringLiteral("minimize_saplogon"), chk_minimize_logon->isChecked());
  // Stored as a number, even if the setting was text before.
  store.set_setting(QStringLiteral("pw_length"), pw_length_value(pwlen_menu->get()));
  store.set_setting(QStringLiteral("update_check"), chk_update_check->isChecked());
  store.set_setting(QStringLiteral("telemetry"), chk_telemetry->isChecked());
  (void)app_.persist();  // reports its own failure; the settings stay in force in memory
  destroy_window();

  // The main window changes only once this window is gone.
  BrenvikApp* app = &app_;
  // Captures the application and copies of the values but not the dialog, which may no longer
  // exist when this runs. The language is switched before the rebuild so that the new widgets take
  // their texts from it. With the look unchanged a reload of the list is enough, and it is needed
  // because the landscape path may be a different one.
  after(app, 0, [app, look_changed, lang] {
    if (look_changed) {
      set_ui_language(lang);
      app->rebuild_ui();
    } else {
      app->parts().list->reload_landscape();
    }
  });
}

}  // namespace kelmarin
