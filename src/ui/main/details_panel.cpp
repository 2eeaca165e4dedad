/*
 * Builds the side panel for the selected connection, fills it from the config store and writes
 * edits back. The connection list keeps the current connection and login ids; shown_ keeps the
 * pair the fields were last filled for, and two dirty flags mark edits in the logon and VPN forms.
 * Showing another pair goes through show_details, which first settles unsaved edits of the old
 * pair and then fills the header, both forms and the shortcuts. before_rebuild drops widgets and
 * edit state, and build makes them anew in the language of the moment.
 */
#include "ui/main/details_panel.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "platform/credentials.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/dropdown.h"
#include "ui/look/kit.h"
#include "ui/look/combo_text.h"
#include "ui/look/labels.h"
#include "ui/look/tab_strip.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"
#include "ui/look/wrap_check_box.h"
#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/grid_place.h"
#include "ui/main/login_records.h"
#include "ui/main/panel_fields.h"
#include "ui/main/popup_host.h"
#include "ui/main/reach_row.h"
#include "ui/main/shell_parts.h"
#include "ui/main/vpn_tab.h"
#include "ui/main/window_services.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kelmarin {

namespace {

// These keys name the button strips in bars and, for the first two, the form that mark_dirty and
// clear_dirty act on. They are fixed strings, unlike the tab names, which are translated.
const QString LOGIN = QStringLiteral("login");
const QString VPN = QStringLiteral("vpn");
const QString LINKS = QStringLiteral("links");

using panel_fields::entry;
using panel_fields::tr_key;

// Keys that move, confirm or cancel (and lone modifiers) do not count as an edit; every
// other key release does, also one that changes no text.
bool counts_as_edit(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control: return false;
    default: return true;
  }
}

// Reports key releases in a widget as edits. The filter is a child of the widget it watches, so it
// goes with it, and it returns false so that the widget still gets each event.
class DirtyWatch : public QObject {
 public:
  DirtyWatch(QWidget* w, std::function<void()> mark) : QObject(w), mark_(std::move(mark)) {
    w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && !leaving(watched) && counts_as_edit(static_cast<QKeyEvent*>(event))) mark_();
    return false;
  }

 private:
  std::function<void()> mark_;
};

// Lays a row of buttons out side by side while they fit, else one under the other, each
// from the left: in some languages the own-connection buttons are wider together than the
// panel, and squeezed they would lose the ends of their texts.
class StackWhenNarrow : public QObject {
 public:
  StackWhenNarrow(QWidget* row, QBoxLayout* box) : QObject(row), box_(box) {
    // The row may be narrower than its buttons side by side; the layout then stacks them.
    row->setMinimumWidth(1);
    row->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A resize changes the room, while a layout request can mean that a button was shown, hidden
    // or given another text; either one can tip the decision.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
      fit(static_cast<QWidget*>(watched)->width());
    return false;
  }

 private:
  void fit(int width) {
    // Sums the size hints of the shown buttons plus the gaps between them: 150 and 120 with a
    // spacing of 4 need 274, so a row 260 wide stacks and one 274 wide does not. The hints do not
    // depend on the direction, so the choice does not swing back after a switch.
    int need = 0, shown = 0;
    for (int i = 0; i < box_->count(); ++i) {
      QWidget* w = box_->itemAt(i)->widget();
      // The trailing stretch is an item without a widget and must not count. isHidden asks about
      // the button itself, so it also counts while the row is not on screen yet.
      if (!w || w->isHidden()) continue;
      need += w->sizeHint().width();
      ++shown;
    }
    if (shown > 1) need += box_->spacing() * (shown - 1);
    const QBoxLayout::Direction dir = need > width ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (box_->direction() != dir) box_->setDirection(dir);
  }

  QBoxLayout* box_;
};

// Compares against the ASCII range because QChar's isDigit also accepts the digits of other
// scripts. An empty text fails here; save_current lets an empty client through before it asks.
bool three_ascii_digits(const QString& s) {
  if (s.size() != 3) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The same for letters: accented or dotted ones fail, so "DE" passes and "DÉ" does not.
bool two_ascii_letters(const QString& s) {
  if (s.size() != 2) return false;
  for (QChar c : s)
    if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
      return false;
  return true;
}

// A drop-down that fills its cell, as the form's other fields do; its width is the least.
void fill_cell(Dropdown* d) {
  d->setMinimumWidth(0);
  d->setMaximumWidth(QWIDGETSIZE_MAX);
  d->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace

DetailsPanel::DetailsPanel(WindowServices& services)
    : ShellPart(services),
      reach_(std::make_unique<ReachRow>(services, *this)),
      vpn_(std::make_unique<VpnTab>(services, *this)) {
  // Filled at construction as well as in build, so mode_key_of_label has its table before there
  // are any widgets.
  set_mode_labels();
}

// In the UI language of the build: a rebuild in another language takes them anew.
void DetailsPanel::set_mode_labels() {
  mode_labels_ = {{QStringLiteral("auto"), T(QStringLiteral("mode_auto"))},
                  {QStringLiteral("cmdline"), T(QStringLiteral("mode_cmdline"))},
                  {QStringLiteral("manual"), T(QStringLiteral("mode_manual"))}};
}

// The widgets' commands call into this object: they go with it.
DetailsPanel::~DetailsPanel() { delete root; }

// ---- Current pair, model and list: kept by the list ----

std::optional<QString> DetailsPanel::current_id() const {
  const ConnectionList* l = services_.parts().list.get();
  return l ? l->current_id() : std::nullopt;
}

std::optional<QString> DetailsPanel::current_lid() const {
  const ConnectionList* l = services_.parts().list.get();
  return l ? l->current_lid() : std::nullopt;
}

void DetailsPanel::set_current(const std::optional<QString>& cid, const std::optional<QString>& lid) {
  if (ConnectionList* l = services_.parts().list.get()) l->set_current(cid, lid);
}

const ConnectionEntry* DetailsPanel::entry_of(const QString& cid) const {
  const ConnectionList* l = services_.parts().list.get();
  return l && !cid.isEmpty() ? l->model().find(cid) : nullptr;
}

void DetailsPanel::refresh_list() {
  if (ConnectionList* l = services_.parts().list.get()) l->refresh_list();
}

void DetailsPanel::migrate_profiles() {
  // The qualified name is needed: inside the class the plain one finds this member, which hides
  // the free function. The store is written only when the migration reports a change.
  if (kelmarin::migrate_profiles(services_.store())) services_.persist();
}

// ---- Build ----

void DetailsPanel::before_rebuild() {
  // Not deleted here: the call may come from inside one of its widgets.
  root = nullptr;
  // The fields go away, so edits in them are dropped with their flags; with shown_ reset as well,
  // the next show_details finds nothing to ask about.
  dirty_login_ = dirty_vpn_ = false;
  shown_.reset();
  reach_->before_rebuild();
}

void DetailsPanel::build(QWidget* panel_frame) {
  // After before_rebuild root is null and this does nothing; called without it, the old widgets go
  // here together with their children.
  delete root;
  root = new QWidget(panel_frame);
  // A widget can have just one layout, so a second build in the same frame must take up the grid
  // of the first.
  auto* outer = qobject_cast<QGridLayout*>(panel_frame->layout());
  if (!outer) outer = make_grid(panel_frame);
  place(outer, root, 0, 0, QStringLiteral("nsew"));
  outer->setRowStretch(0, 1);
  outer->setColumnStretch(0, 1);
  QGridLayout* grid = make_grid(root);
  grid->setColumnStretch(0, 1);
  // Row 2 holds the tabs and takes the spare height; the header, info, strip, connect and
  // own-connection rows around it keep their own.
  grid->setRowStretch(2, 1);
  dirty_login_ = dirty_vpn_ = false;
  shown_.reset();
  set_mode_labels();

  build_header(grid);
  build_info(grid);
  // The strips must exist before the tabs are built: the Save button is put into one, and the VPN
  // and Shortcuts pages are handed theirs through bars.
  build_actions(grid);

  tab_login_name = tr_key("tab_login");
  tab_vpn_name = tr_key("tab_vpn");
  tab_links_name = tr_key("tab_links");
  // The translated name is also the tab's key: on_tab_change compares the name it receives with
  // tab_vpn_name and tab_links_name, so these are set first.
  tabs = new Pivot(root, {root.data(), [this](const QString& name) { on_tab_change(name); }});
  place(grid, tabs, 2, 0, QStringLiteral("nsew"), Pad(16, 20));
  build_login_tab(tabs->add(tab_login_name));
  vpn_->build(tabs->add(tab_vpn_name), bars.value(VPN));
  // The Shortcuts page is filled by its own part.
  QWidget* links_page = tabs->add(tab_links_name);
  if (services_.parts().shortcuts) services_.parts().shortcuts->build_links_tab(links_page, bars.value(LINKS));
  tabs->set(tab_login_name);

  // The connect part is looked up at the click, not here, so it may be created after the panel or
  // be missing.
  btn_connect = button(root, tr_key("btn_connect"),
                       {root.data(),
                        [this] {
                          if (services_.parts().connect) services_.parts().connect->connect();
                        }},
                       ButtonKind::Accent, 96, 36);
  btn_connect->setFont(FONT(QStringLiteral("body_strong")));
  button_fx(btn_connect, ButtonKind::Accent);
  tip(btn_connect.data(), QStringLiteral("tip_connect"));
  place(grid, btn_connect, 4, 0, QStringLiteral("ew"), 20, Pad(10, 8));

  custom_btns = new QWidget(root);
  auto* row = new QHBoxLayout(custom_btns);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  btn_edit_conn = new CommandButton(custom_btns, QStringLiteral("edit"), tr_key("btn_edit_conn"),
                                    {custom_btns.data(),
                                     [this] {
                                       const auto cid = current_id();
                                       if (cid && services_.parts().own_connections)
                                         services_.parts().own_connections->edit_connection(*cid);
                                     }},
                                    ButtonKind::Subtle, QStringLiteral("tip_edit_conn"), 32);
  btn_del_conn = new CommandButton(custom_btns, QStringLiteral("delete"), tr_key("btn_del_conn"),
                                   {custom_btns.data(),
                                    [this] {
                                      if (services_.parts().own_connections)
                                        services_.parts().own_connections->delete_connection();
                                    }},
                                   ButtonKind::Subtle, QStringLiteral("tip_del_conn"), 32);
  row->addWidget(btn_edit_conn, 0, Qt::AlignLeft);
  row->addWidget(btn_del_conn, 0, Qt::AlignLeft);
  row->addStretch(1);
  new StackWhenNarrow(custom_btns, row);
  place(grid, custom_btns, 5, 0, QStringLiteral("ew"), 16, Pad(0, 12));
  custom_btns->hide();

  // Top to bottom for the keyboard. The drop-downs go in by their frames, which hand the
  // focus on to the box inside: a frame left behind in the chain would send Tab back up to
  // its box, and the panel would hold the focus in a loop.
  std::vector<QWidget*> order = {fav_check, btn_quick_vpn};
  for (const QString& name : {tab_login_name, tab_vpn_name, tab_links_name}) order.push_back(tabs->tab_button(name));
  for (QWidget* w : {static_cast<QWidget*>(login_menu), static_cast<QWidget*>(btn_more),
                     static_cast<QWidget*>(cred_toggle), static_cast<QWidget*>(user_entry),
                     static_cast<QWidget*>(client_entry), static_cast<QWidget*>(lang_combo),
                     static_cast<QWidget*>(pw_entry), static_cast<QWidget*>(btn_eye),
                     static_cast<QWidget*>(remember_check), static_cast<QWidget*>(initial_check),
                     static_cast<QWidget*>(mode_menu), static_cast<QWidget*>(btn_save)})
    order.push_back(w);
  for (QWidget* w : vpn_->tab_chain()) order.push_back(w);
  // The Shortcuts tab's strip, which its own part filled.
  if (QWidget* strip = bars.value(LINKS))
    for (QWidget* w : strip->findChildren<QWidget*>())
      if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
  order.push_back(btn_connect);
  // setTabOrder places its second widget right after its first, so going through the pairs front
  // to back, (0,1), (1,2) and on, links them into one chain; taken in another order, a later call
  // could tear an earlier link.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void DetailsPanel::build_header(QGridLayout* grid) {
  auto* header = new QWidget(root);
  QGridLayout* h = make_grid(header);
  h->setColumnStretch(0, 1);
  place(grid, header, 0, 0, QStringLiteral("ew"), Pad(20, 12), Pad(16, 0));
  lbl_name = new Label(header, tr_key("select_conn"), FONT(QStringLiteral("subtitle")),
                       {.justify = Qt::AlignLeft, .wraplength = 290});
  place(h, lbl_name, 0, 0, QStringLiteral("ew"));
  fav_check = icon_button(header, QStringLiteral("star"),
                          {header,
                           [this] {
                             if (services_.parts().marks) services_.parts().marks->on_fav_button();
                           }},
                          QStringLiteral("tip_fav"), 32, 16);
  fav_check->setAccessibleName(T(QStringLiteral("tip_fav")));
  place(h, fav_check, 0, 1, QStringLiteral("ne"), Pad(6, 0));
  fav_var_ = false;
}

void DetailsPanel::build_info(QGridLayout* grid) {
  info_area = new QWidget(root);
  QGridLayout* g = make_grid(info_area);
  g->setColumnStretch(0, 1);
  place(grid, info_area, 1, 0, QStringLiteral("ew"), 20, Pad(2, 8));
  lbl_info = caption(info_area, QString(), {.wraplength = 330});
  place(g, lbl_info, 0, 0, QStringLiteral("ew"));

  reach_row = new QWidget(info_area);
  QGridLayout* r = make_grid(reach_row);
  r->setColumnStretch(1, 1);
  place(g, reach_row, 1, 0, QStringLiteral("ew"), {}, Pad(6, 0));
  reach_dot =
      new Label(reach_row, QStringLiteral("\u25CF"), FONT(QStringLiteral("caption")), {.text_color = role("faint")});
  reach_dot->setFixedWidth(12);
  place(r, reach_dot, 0, 0, {}, Pad(0, 6));
  reach_lbl = caption(reach_row, QString());
  place(r, reach_lbl, 0, 1, QStringLiteral("w"));
  btn_quick_vpn =
      button(reach_row, tr_key("btn_vpn_connect"), {reach_row.data(), [this] { reach_->quick_vpn(); }}, ButtonKind::Standard, 80, 28);
  // Given as a function, the text is read from quick_vpn_tip when it is asked for and not fixed at
  // build time.
  new Tooltip(btn_quick_vpn, std::function<QString()>([this] { return T(quick_vpn_tip); }));
  place(r, btn_quick_vpn, 0, 2, QStringLiteral("e"), Pad(8, 0));
  reach_row->hide();
}

void DetailsPanel::build_actions(QGridLayout* grid) {
  actions = new QWidget(root);
  QGridLayout* a = make_grid(actions);
  a->setColumnStretch(0, 1);
  place(grid, actions, 3, 0, QStringLiteral("ew"), 20, Pad(6, 0));
  auto* rule = new Frame(actions, {role("border"), std::nullopt, std::nullopt, 0, std::nullopt, 1});
  rule->setFixedHeight(1);
  place(a, rule, 0, 0, QStringLiteral("ew"), {}, Pad(0, 8));
  bars.clear();
  // The three strips share one grid cell; on_tab_change shows the one that belongs to the open
  // tab, and update_strip hides the whole row when that strip has nothing to offer.
  for (const QString& key : {LOGIN, VPN, LINKS}) {
    auto* strip = new QWidget(actions);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    place(a, strip, 1, 0, QStringLiteral("ew"));
    strip->hide();
    bars.insert(key, strip);
  }
  current_bar_.clear();
  actions->hide();
}

void DetailsPanel::build_login_tab(QWidget* t) {
  QGridLayout* g = make_grid(t);
  g->setColumnStretch(0, 1);
  place(g, field_label(t, tr_key("lbl_login_profile")), 0, 0, QStringLiteral("ew"));

  auto* prow = new QWidget(t);
  QGridLayout* p = make_grid(prow);
  p->setColumnStretch(0, 1);
  place(g, prow, 1, 0, QStringLiteral("ew"), {}, Pad(4, 10));
  // The dash stands for no connection. It has no entry in login_choices_, so on_login_menu ignores
  // it.
  login_menu =
      new Dropdown(prow, {QStringLiteral("-")}, {prow, [this](const QString& v) { on_login_menu(v); }}, 260, 32);
  login_menu->menu->setAccessibleName(tr_key("lbl_login_profile"));
  fill_cell(login_menu);
  place(p, login_menu, 0, 0, QStringLiteral("ew"));
  btn_more = icon_button(prow, QStringLiteral("more"), {prow, [this] { open_profile_menu(); }},
                         QStringLiteral("tip_profile_more"), 32, 16, ButtonKind::Standard);
  btn_more->setAccessibleName(tr_key("tip_profile_more"));
  place(p, btn_more, 0, 1, {}, Pad(6, 0));
  services_.popups().register_toggle(QStringLiteral("profile"), btn_more);

  cred_toggle = new CommandButton(t, QStringLiteral("chev_down"), tr_key("cred_header"), {t, [this] { toggle_cred(); }},
                                  ButtonKind::Subtle, QStringLiteral("tip_cred_toggle"), 32, {}, true);
  cred_toggle->setAccessibleName(tr_key("cred_header"));
  place(g, cred_toggle, 2, 0, QStringLiteral("ew"));

  // Everything from the message to the two check boxes sits in this one widget, so set_cred_open
  // folds the section by hiding a single parent. The logon method below stays visible.
  cred = new QWidget(t);
  QGridLayout* c = make_grid(cred);
  c->setColumnStretch(0, 1);
  c->setColumnStretch(1, 1);
  place(g, cred, 3, 0, QStringLiteral("ew"), {}, Pad(4, 0));
  cred_msg = caption(cred, QString(), {.text_color = role("danger"), .wraplength = 320});
  place(c, cred_msg, 0, 0, QStringLiteral("ew"), {}, Pad(0, 4), 1, 2);
  cred_msg->hide();
  place(c, field_label(cred, tr_key("lbl_user")), 1, 0, QStringLiteral("ew"), {}, {}, 1, 2);
  user_entry = entry(cred, QStringLiteral("lbl_user"));
  place(c, user_entry, 2, 0, QStringLiteral("ew"), {}, Pad(4, 8), 1, 2);
  place(c, field_label(cred, tr_key("lbl_client")), 3, 0, QStringLiteral("ew"), Pad(0, 4));
  place(c, field_label(cred, tr_key("lbl_lang")), 3, 1, QStringLiteral("ew"), Pad(4, 0));
  client_entry = entry(cred, QStringLiteral("lbl_client"));
  client_entry->setPlaceholderText(QStringLiteral("100"));
  place(c, client_entry, 4, 0, QStringLiteral("ew"), Pad(0, 4), Pad(4, 8));
  lang_combo = new QComboBox(cred);
  lang_combo->setEditable(true);
  lang_combo->setInsertPolicy(QComboBox::NoInsert);
  lang_combo->addItems(SAP_LANGUAGES);
  lang_combo->setFixedHeight(32);
  lang_combo->setAccessibleName(tr_key("lbl_lang"));
  set_combo_text(lang_combo, QStringLiteral("TR"));
  place(c, lang_combo, 4, 1, QStringLiteral("ew"), Pad(4, 0), Pad(4, 8));
  place(c, field_label(cred, tr_key("lbl_password")), 5, 0, QStringLiteral("ew"), {}, {}, 1, 2);

  auto* pwrow = new QWidget(cred);
  QGridLayout* pr = make_grid(pwrow);
  pr->setColumnStretch(0, 1);
  place(c, pwrow, 6, 0, QStringLiteral("ew"), {}, Pad(4, 4), 1, 2);
  pw_entry = entry(pwrow, QStringLiteral("lbl_password"));
  pw_entry->setEchoMode(QLineEdit::Password);
  // The system's mask character differs between styles; the form shows bullets.
  pw_entry->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  place(pr, pw_entry, 0, 0, QStringLiteral("ew"));
  btn_eye = icon_button(
      pwrow, QStringLiteral("eye"),
      {pwrow,
       [this] {
         // fill_logon sets the mode back to Password, so a password revealed for one login is
         // masked again when the next one is filled in.
         pw_entry->setEchoMode(pw_entry->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
       }},
      QStringLiteral("tip_show_pw"), 32, 16, ButtonKind::Standard);
  btn_eye->setAccessibleName(tr_key("tip_show_pw"));
  place(pr, btn_eye, 0, 1, {}, Pad(6, 0));

  remember_check = new WrapCheckBox(tr_key("chk_remember"), cred);
  remember_check->setFont(FONT());
  tip(remember_check.data(), QStringLiteral("tip_remember"));
  place(c, remember_check, 7, 0, QStringLiteral("w"), {}, Pad(4, 2), 1, 2);
  initial_check = new WrapCheckBox(tr_key("chk_initial_pw"), cred);
  initial_check->setFont(FONT());
  tip(initial_check.data(), QStringLiteral("tip_initial_pw"));
  place(c, initial_check, 8, 0, QStringLiteral("w"), {}, Pad(6, 2), 1, 2);

  place(g, field_label(t, tr_key("lbl_logon_method")), 4, 0, QStringLiteral("ew"), {}, Pad(14, 0));
  QStringList labels;
  for (const auto& [key, label] : mode_labels_) labels << label;
  // A change of method is written at once by autosave_mode and does not make the form dirty, so
  // there is no watch on this box.
  mode_menu = new Dropdown(t, labels, {t, [this](const QString&) { autosave_mode(); }}, 300, 32);
  mode_menu->set(mode_labels_.front().second);
  fill_cell(mode_menu);
  mode_menu->menu->setAccessibleName(tr_key("lbl_logon_method"));
  tip(mode_menu->menu, QStringLiteral("tip_logon_method"));
  place(g, mode_menu, 5, 0, QStringLiteral("ew"), {}, Pad(4, 8));
  g->setRowStretch(6, 1);

  btn_save =
      button(bars.value(LOGIN), tr_key("btn_save"), {t, [this] { save_current(); }}, ButtonKind::Standard, 96, 32);
  button_fx(btn_save, ButtonKind::Standard);
  tip(btn_save.data(), QStringLiteral("tip_save_profile"));
  btn_save->hide();
  // The strip already ends in a stretch, so index 0 puts the button at the left edge.
  static_cast<QHBoxLayout*>(bars.value(LOGIN)->layout())->insertWidget(0, btn_save);

  // Return in the fields connects the shown login; the language box does not.
  for (QLineEdit* e : {user_entry.data(), client_entry.data(), pw_entry.data()})
    QObject::connect(e, &QLineEdit::returnPressed, e, [this] {
      if (services_.parts().connect) services_.parts().connect->connect();
    });
  dirty_login_ = dirty_vpn_ = false;
  // Two nets are laid because neither covers the other: key releases count even when no text
  // changed, and the signals below report edits made with the mouse. A second report of the same
  // edit has no effect, since mark_dirty returns early once the flag is set.
  for (QWidget* w : {static_cast<QWidget*>(user_entry), static_cast<QWidget*>(client_entry),
                     static_cast<QWidget*>(pw_entry), static_cast<QWidget*>(lang_combo)})
    watch_dirty(w, LOGIN);
  // Edits the keys do not show: a paste from the context menu, a pick from the list, a click.
  for (QLineEdit* e : {user_entry.data(), client_entry.data(), pw_entry.data(), lang_combo->lineEdit()})
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { mark_dirty(LOGIN); });
  // textEdited, textActivated and clicked come from the user alone; setText, setCurrentText and
  // setChecked do not send them, so filling the form leaves it unmarked.
  QObject::connect(lang_combo, &QComboBox::textActivated, lang_combo, [this] { mark_dirty(LOGIN); });
  for (QCheckBox* b : {remember_check.data(), initial_check.data()})
    QObject::connect(b, &QCheckBox::clicked, b, [this] { mark_dirty(LOGIN); });
  cred_open_ = true;
  update_cred_summary();
}

void DetailsPanel::watch_dirty(QWidget* widget, const QString& which) {
  new DirtyWatch(widget, [this, which] { mark_dirty(which); });
  // The editable combo box receives its keys in its line edit.
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    new DirtyWatch(combo->lineEdit(), [this, which] { mark_dirty(which); });
}

// ---- State of the inputs ----

void DetailsPanel::set_panel_state(bool enabled) {
  QWidget* inputs[] = {login_menu, btn_more, cred_toggle, user_entry,     client_entry,
                       lang_combo, pw_entry, btn_eye,     remember_check, mode_menu,
                       fav_check,  btn_save, btn_connect, btn_quick_vpn,  initial_check};
  vpn_->set_state(enabled);
  // Inputs of pages not built yet are simply absent here.
  for (QWidget* w : inputs) {
    if (!w) continue;
    if (auto* d = qobject_cast<Dropdown*>(w))
      d->configure({.state = enabled ? QStringLiteral("normal") : QStringLiteral("disabled")});
    else if (auto* cb = qobject_cast<CommandButton*>(w))
      cb->configure({.state = enabled ? QStringLiteral("normal") : QStringLiteral("disabled")});
    else w->setEnabled(enabled);
  }
  // Runs after the loop, which has just enabled the box: without a keyring there is nowhere to
  // remember a password.
  if (enabled && remember_check && !HAS_KEYRING()) remember_check->setEnabled(false);
  if (services_.parts().shortcuts) services_.parts().shortcuts->set_state(enabled);
}

// ---- Showing a connection ----

void DetailsPanel::show_details(const std::optional<QString>& cid, const std::optional<QString>& lid) {
  // While a question about unsaved edits is open, a further selection is only noted, and a later
  // one replaces it. If B and then C arrive in that time, the pair that led to the question is
  // shown first, then C, and B is skipped.
  if (asking_) {
    held_ = std::make_pair(cid, lid);
    return;
  }
  show_details_now(cid, lid);
  // A loop and not an if: showing the held pair can raise a question of its own, during which
  // another pair can be held.
  while (held_) {
    const auto next = *held_;
    held_.reset();
    show_details_now(next.first, next.second);
  }
}

void DetailsPanel::show_details_now(const std::optional<QString>& cid_in, const std::optional<QString>& lid_in) {
  const QString cid = cid_in.value_or(QString());
  QString lid = lid_in.value_or(QString());
  // A login id the connection does not have stands for its default login, so the fields
  // shown are the fields a save writes.
  if (!cid.isEmpty() && !lid.isEmpty() && entry_of(cid) && !logins(services_.store(), cid).empty() &&
      !get_login(services_.store(), cid, lid)) {
    lid = default_lid(services_.store(), cid).value_or(QString());
    // Keeps the list in step, since save_current writes to the list's current login; when another
    // connection is current by now, its choice is left alone.
    if (current_id() == cid) set_current(cid, lid);
  }
  // The flag must fall on every way out; left set by an exception, it would make each later
  // show_details hold its pair and show nothing.
  asking_ = true;
  try {
    confirm_unsaved(cid, lid);
  } catch (...) {
    asking_ = false;
    throw;
  }
  asking_ = false;

  // Edits that no question covered stay: the logon form's for the same pair, the VPN
  // form's for the same connection.
  const bool same_conn = shown_ && shown_->first == cid && !cid.isEmpty();
  // With edits in both forms of (c1, l1), a call for (c1, l1) keeps both; one for (c1, l2) refills
  // the logon form and keeps the VPN edits; one for c2 refills both.
  const bool keep_logon = same_conn && shown_->second == lid && dirty_login_;
  const bool keep_vpn = same_conn && dirty_vpn_;
  // Moves on only after confirm_unsaved, which needs the old pair to know where the edits belong.
  shown_ = std::make_pair(cid, lid);
  if (!keep_logon) clear_dirty(LOGIN);
  if (!keep_vpn) clear_dirty(VPN);
  if (!keep_logon) hide_cred_message();

  reach_->schedule_reach(cid);
  const ConnectionEntry* e = entry_of(cid);
  if (!root) return;
  set_panel_state(true);
  if (!e) {
    show_empty();
    return;
  }
  show_connection(*e, cid, lid.isEmpty() ? std::nullopt : std::optional<QString>(lid), keep_logon, keep_vpn);
}

void DetailsPanel::show_empty() {
  lbl_name->set_text(tr_key("select_conn"));
  lbl_info->set_text(QString());
  for (QLineEdit* e : {user_entry.data(), client_entry.data(), pw_entry.data()}) {
    const QSignalBlocker block(e);
    e->clear();
  }
  {
    const QSignalBlocker block(initial_check);
    initial_check->setChecked(false);
  }
  login_menu->configure({.values = QStringList{QStringLiteral("-")}});
  login_menu->set(QStringLiteral("-"));
  set_fav_var(false);
  {
    const QSignalBlocker block(remember_check);
    remember_check->setChecked(false);
  }
  vpn_->clear();
  if (services_.parts().shortcuts) services_.parts().shortcuts->render_links(std::nullopt);
  custom_btns->hide();
  // No password field is in doubt any more; a leftover key would make a later save of that login
  // take an empty field for an unread password.
  failed_read_.clear();
  set_cred_open(false);
  set_panel_state(false);
}

void DetailsPanel::show_connection(const ConnectionEntry& e, const QString& cid, const std::optional<QString>& lid,
                                   bool keep_logon, bool keep_vpn) {
  ConfigStore& store = services_.store();
  const Json* profile = store.find_profile(cid);
  const Json& list = logins(store, cid);
  const Json* login = get_login(store, cid, lid);

  lbl_name->set_text(e.name.isEmpty() ? tr_key("unnamed") : e.name);

  QStringList info;
  info << T(QStringLiteral("info_sid"), {{QStringLiteral("v"), e.sid.isEmpty() ? QStringLiteral("-") : e.sid}});
  if (!e.folders.isEmpty()) info << T(QStringLiteral("info_folder"), {{QStringLiteral("v"), e.folders.front()}});
  if (e.source == QLatin1String("custom")) info << T(QStringLiteral("info_custom"), {{QStringLiteral("v"), e.guiparm}});
  else if (!e.server.isEmpty()) info << T(QStringLiteral("info_server"), {{QStringLiteral("v"), e.server}});
  if (login) {
    const QString last = rec::text(*login, "last_connected");
    if (!last.isEmpty()) info << T(QStringLiteral("info_last"), {{QStringLiteral("v"), last}});
  }
  lbl_info->set_text(info.join(QLatin1Char('\n')));

  const std::optional<QString> def = default_lid(store, cid);
  login_choices_.clear();
  QStringList values;
  QString shown_value;
  int n = 0;
  for (const Json& l : list) {
    const QString id = rec::text(l, "id");
    // The running number makes each text unique, which login_choices_ relies on as it maps the
    // text back to the id: two logins both labelled X become "1) X" and "2) X". Without it the
    // second would replace the first.
    QString text = QString::number(++n) + QStringLiteral(") ") + login_label(l);
    if (def && id == *def) text += QStringLiteral("  \u2713");
    login_choices_.insert(text, id);
    values << text;
    if (lid && id == *lid && shown_value.isEmpty()) shown_value = text;
  }
  if (!values.isEmpty()) {
    login_menu->configure({.values = values});
    // A login id missing from the list falls back to the first entry, so the box does not go on
    // showing a text from the connection before.
    login_menu->set(shown_value.isEmpty() ? values.front() : shown_value);
  } else {
    login_menu->configure({.values = QStringList{tr_key("no_profile")}});
    login_menu->set(tr_key("no_profile"));
  }

  if (!keep_logon) fill_logon(cid, lid);
  if (!keep_vpn) vpn_->fill(cid);
  set_fav_var(profile && rec::flag(*profile, "favorite"));
  if (services_.parts().shortcuts) services_.parts().shortcuts->render_links(cid);
  custom_btns->setVisible(e.source == QLatin1String("custom"));
}

void DetailsPanel::fill_logon(const QString& cid, const std::optional<QString>& lid) {
  ConfigStore& store = services_.store();
  const Json* login = get_login(store, cid, lid);
  const Json& l = login ? *login : rec::empty_object();
  const QSignalBlocker b1(user_entry), b2(client_entry), b3(pw_entry), b4(lang_combo), b5(remember_check),
      b6(initial_check);
  _set_entry(user_entry, rec::text(l, "user"));
  _set_entry(client_entry, rec::text(l, "client"));
  const QString lang = rec::text(l, "language");
  set_combo_text(lang_combo, lang.isEmpty() ? QStringLiteral("TR") : lang);
  // A stored wish to remember counts only while a keyring is available; otherwise the password
  // comes from temp_pw_.
  const bool remember = rec::flag(l, "remember_pw") && HAS_KEYRING();
  remember_check->setChecked(remember);

  failed_read_.clear();
  QString pw;
  if (lid && !lid->isEmpty()) {
    const QString key = pw_key(cid, *lid);
    if (remember) {
      const VaultRead r = cred_read(key);
      pw = r.secret;
      // A failed read leaves the field empty although a password may be stored. Its key is noted
      // so that save_current can tell this from a field the user emptied, and the status line
      // reports the error.
      if (r.failed()) {
        failed_read_ = key;
        services_.set_status(T(QStringLiteral("st_vault_read_fail"), {{QStringLiteral("e"), r.error}}), true);
      }
    } else {
      // Not remembered: temp_pw_ still has the password entered at the last save, if there was
      // one.
      pw = temp_pw_.value(key);
    }
  }
  _set_entry(pw_entry, pw);
  pw_entry->setEchoMode(QLineEdit::Password);

  const QString mode = mode_of(login);
  for (const auto& [key, label] : mode_labels_)
    if (key == mode) mode_menu->set(label);
  initial_check->setChecked(rec::flag(l, "initial_pw"));
  // Opens the section when the login has neither user nor client, so the empty fields are in
  // sight, and folds it when the summary line has something to show.
  set_cred_open(rec::text(l, "user").isEmpty() && rec::text(l, "client").isEmpty());
}

void DetailsPanel::refill_logon() {
  // The flag falls first: for the same pair show_details would otherwise keep the edited fields
  // instead of reading the login anew. VPN edits stay.
  clear_dirty(LOGIN);
  if (shown_) show_details(shown_->first, shown_->second);
}

void DetailsPanel::toggle_favorite(const QString& cid) {
  if (services_.parts().marks) services_.parts().marks->toggle_favorite(cid);
}

void DetailsPanel::set_fav_var(bool on) {
  fav_var_ = on;
  if (!fav_check) return;
  // The filled star in the favourite colour, the outline one muted.
  const QString key = on ? QStringLiteral("star_fill") : QStringLiteral("star");
  const Glyph g = glyph(key);
  fav_check->setText(g.character);
  fav_check->setFont(glyph_font(g, 16));
  fav_check->set_icon(key);
  fav_check->set_style({.text_color = on ? role("fav") : role("muted")});
}

void DetailsPanel::on_login_menu(const QString& label) {
  const QString lid = login_choices_.value(label);
  const std::optional<QString> cid = current_id();
  if (lid.isEmpty() || !cid || cid->isEmpty()) return;
  // The current pair moves before the fields do. confirm_unsaved, called on the way, switches back
  // to the shown pair for its save and then restores this one.
  set_current(*cid, lid);
  show_details(*cid, lid);
  if (ConnectionList* l = services_.parts().list.get()) l->select_conn(*cid, lid);
}

// ---- Logon details section ----

void DetailsPanel::set_cred_open(bool opened) {
  cred_open_ = opened;
  if (cred) cred->setVisible(opened);
  update_cred_summary();
}

void DetailsPanel::update_cred_summary() {
  if (!cred_toggle) return;
  QString summary;
  if (!cred_open_) {
    const std::optional<QString> cid = current_id();
    // Read from the stored login, not from the fields: unsaved edits do not appear in the folded
    // summary.
    const Json* l = cid && entry_of(*cid) ? get_login(services_.store(), *cid, current_lid()) : nullptr;
    if (l && (!rec::text(*l, "user").isEmpty() || !rec::text(*l, "client").isEmpty())) {
      summary = login_label(*l);
      if (rec::flag(*l, "remember_pw") && HAS_KEYRING()) summary += QStringLiteral(" · ") + tr_key("pw_saved");
    } else {
      summary = tr_key("cred_empty");
    }
  }
  cred_toggle->set(std::nullopt, cred_open_ ? QStringLiteral("chev_down") : QStringLiteral("chev_right"), summary);
}

void DetailsPanel::show_cred_message(const QString& text) {
  if (!cred_msg) return;
  cred_msg->set_text(text);
  cred_msg->show();
}

void DetailsPanel::hide_cred_message() {
  if (cred_msg) cred_msg->hide();
}

void DetailsPanel::select_logon_tab() {
  if (tabs) tabs->set(tab_login_name);
}

QString DetailsPanel::password() const { return pw_entry ? pw_entry->text() : QString(); }

void DetailsPanel::show_reach(std::optional<bool> ok, const ReachTarget& target) { reach_->show_reach(ok, target); }

void DetailsPanel::recheck_reach(const std::optional<QString>& cid) { reach_->recheck_reach(cid); }

bool DetailsPanel::save_vpn(bool quiet) { return vpn_->save_vpn(quiet); }

QString DetailsPanel::vpn_pw() const { return vpn_->password(); }

QString DetailsPanel::mode_key_of_label(const QString& label) const {
  for (const auto& [key, l] : mode_labels_)
    if (l == label) return key;
  return QStringLiteral("auto");
}

void DetailsPanel::autosave_mode() {
  const std::optional<QString> cid = current_id();
  if (!cid || !entry_of(*cid)) return;
  Json* login = get_login(services_.store(), *cid, current_lid());
  // Without a login there is no record to write to; the chosen method is then stored by
  // save_current, which gets one through ensure_profile.
  if (!login) return;
  (*login)["pw_mode"] = mode_key_of_label(mode_menu->get()).toStdString();
  services_.persist();
}

// ---- Unsaved changes and strips ----

void DetailsPanel::mark_dirty(const QString& which) {
  // Ahead of the early return, so that a message goes away at each edit, also when the form is
  // dirty already.
  if (which == LOGIN) hide_cred_message();
  bool& flag = which == LOGIN ? dirty_login_ : dirty_vpn_;
  if (flag) return;
  flag = true;
  if (which == LOGIN && btn_save) {
    btn_save->set_style({.fg_color = role("accent"),
                         .hover_color = role("accent_hover"),
                         .text_color = role("accent_text"),
                         .border_width = 0});
    btn_save->show();
  }
  if (which == VPN) vpn_->show_save(true);
  update_strip();
}

void DetailsPanel::clear_dirty(const QString& which) {
  const QStringList keys = which.isEmpty() ? QStringList{LOGIN, VPN} : QStringList{which};
  for (const QString& k : keys) {
    (k == LOGIN ? dirty_login_ : dirty_vpn_) = false;
    if (k == LOGIN && btn_save) btn_save->hide();
    if (k == VPN) vpn_->show_save(false);
  }
  update_strip();
}

void DetailsPanel::update_strip() {
  QWidget* strip = bars.value(current_bar_);
  if (!strip || !actions) return;
  bool any = false;
  // Looks at isHidden and not isVisible: children of a hidden parent count as not visible, so once
  // actions was hidden the test would stay false and the row could not come back.
  for (QObject* o : strip->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) any = true;
  actions->setVisible(any);
}

void DetailsPanel::on_tab_change(const QString& name) {
  if (bars.isEmpty()) return;
  QString key = LOGIN;
  if (name == tab_vpn_name) key = VPN;
  else if (name == tab_links_name) key = LINKS;
  current_bar_ = key;
  for (auto it = bars.begin(); it != bars.end(); ++it)
    if (*it) (*it)->setVisible(it.key() == key);
  update_strip();
}

// Settles the edits of the shown pair before another takes its place. On return, the forms that
// were asked about are no longer dirty, whatever the answer; an exception from a save passes
// through to show_details_now.
void DetailsPanel::confirm_unsaved(const QString& new_cid, const QString& new_lid) {
  if (!shown_ || shown_->first.isEmpty() || !entry_of(shown_->first)) {
    // The connection is gone or none was shown, so the edits have no target and are dropped
    // without a question.
    dirty_login_ = dirty_vpn_ = false;
    return;
  }
  const auto [sc, sl] = *shown_;
  // Logon edits of a login that is gone have nowhere to go.
  const bool login_exists =
      sl.isEmpty() ? logins(services_.store(), sc).empty() : get_login(services_.store(), sc, sl) != nullptr;
  // From (c1, l1) to (c1, l2) asks about logon edits but not VPN edits, which belong to the
  // connection; from c1 to c2 asks about both; the same pair asks nothing.
  const bool ask_login = dirty_login_ && login_exists && (sc != new_cid || sl != new_lid);
  const bool ask_vpn = dirty_vpn_ && sc != new_cid;
  if (!ask_login && !ask_vpn) {
    if (dirty_login_ && !login_exists) clear_dirty(LOGIN);
    return;
  }
  const QString name = entry_of(sc)->name;
  if (ask_yes_no(services_.main_window(), T(QStringLiteral("ask_save_unsaved"), {{QStringLiteral("n"), name}}))) {
    const auto keep_id = current_id();
    const auto keep_lid = current_lid();
    // save_current writes to the list's current pair, which may have moved on already, so it is
    // set to the shown pair while the saves run and put back after them, also when one throws.
    set_current(sc, sl.isEmpty() ? std::nullopt : std::optional<QString>(sl));
    try {
      if (ask_login) save_current(true);
      if (ask_vpn) save_vpn(true);
    } catch (...) {
      set_current(keep_id, keep_lid);
      throw;
    }
    set_current(keep_id, keep_lid);
  }
  // Only the forms the question covered are settled: VPN edits survive a question about
  // another login of the same connection.
  if (ask_login) clear_dirty(LOGIN);
  if (ask_vpn) clear_dirty(VPN);
}

// ---- Logon profile actions ----

bool DetailsPanel::save_current(bool quiet) {
  // The result tells whether the form was accepted into the store. It is true also when persist
  // then fails, in which case the form stays dirty; false means no connection, no form or a
  // rejected client or language.
  const std::optional<QString> cid_opt = current_id();
  if (!cid_opt || cid_opt->isEmpty()) return false;
  const QString cid = *cid_opt;
  const ConnectionEntry* e = entry_of(cid);
  if (!e || !user_entry) return false;

  const QString user = strip_ws(user_entry->text()).toUpper();
  const QString client = strip_ws(client_entry->text());
  const QString lang = strip_ws(lang_combo->currentText()).toUpper();
  // Taken as typed: blanks can belong to a password, unlike in the fields above.
  const QString pw = pw_entry->text();
  bool remember = remember_check->isChecked() && HAS_KEYRING();
  const QString method = mode_key_of_label(mode_menu->get());

  // Both checks come before ensure_profile, so rejected input leaves the store untouched. Empty
  // passes: a client of "" or "100" is accepted, "1" or "10a" is not.
  if (!client.isEmpty() && !three_ascii_digits(client)) {
    show_warning(services_.main_window(), tr_key("warn_client"));
    if (client_entry) client_entry->setFocus(Qt::OtherFocusReason);
    return false;
  }
  if (!lang.isEmpty() && !two_ascii_letters(lang)) {
    show_warning(services_.main_window(), tr_key("warn_lang"));
    return false;
  }

  ConfigStore& store = services_.store();
  Json& profile = ensure_profile(store, cid, e->name, e->sid);
  QString lid = current_lid().value_or(QString());
  // When the current login is unknown, the default one is written. ensure_profile has run by now,
  // so a connection saved for the first time has a login, on which the dereference below relies.
  if (!get_login(store, cid, lid)) lid = default_lid(store, cid).value_or(QString());
  set_current(cid, lid);
  const QString key = pw_key(cid, lid);
  Json& login = *get_login(store, cid, lid);

  // A password that could not be read was not shown: an empty field then means "unknown",
  // not "cleared", and the stored entry stays as it is.
  const bool unknown = failed_read_ == key && pw.isEmpty();
  if (unknown) {
    remember = rec::flag(login, "remember_pw");
  } else {
    // The password before this save, from the keyring if it was remembered there, else from
    // temp_pw_; it is needed to see whether the password changed.
    QString previous;
    if (rec::flag(login, "remember_pw")) previous = cred_get(key);
    if (previous.isEmpty()) previous = temp_pw_.value(key);
    if (remember && !pw.isEmpty()) {
      try {
        cred_set(key, pw);
      } catch (const platform::CredentialError& err) {
        show_warning(services_.main_window(),
                     T(QStringLiteral("warn_vault"), {{QStringLiteral("e"), QString::fromUtf8(err.what())}}));
        // The write failed, so the branch below treats the password as not remembered: the entry
        // is deleted and the login stores false, while temp_pw_ still gets the text.
        remember = false;
      }
    }
    // A ticked box with an empty field lands here as well: there is nothing to remember, so an
    // older entry must go and the flag is stored as false.
    if (!remember || pw.isEmpty()) {
      cred_del(key);
      remember = false;
    }
    // The failure stamp belongs to the previous password; with a new one it no longer applies.
    if (pw != previous) login.erase("last_fail_ts");
    if (failed_read_ == key) failed_read_.clear();
  }
  // Kept whether or not it is remembered, since fill_logon reads it for logins outside the
  // keyring.
  if (!pw.isEmpty()) temp_pw_.insert(key, pw);
  else temp_pw_.remove(key);

  login["user"] = user.toStdString();
  login["client"] = client.toStdString();
  login["language"] = lang.isEmpty() ? std::string("TR") : lang.toStdString();
  login["remember_pw"] = remember;
  login["pw_mode"] = method.toStdString();
  login["initial_pw"] = initial_check->isChecked() && !pw.isEmpty();
  // Built while the reference login is still good; the status text uses it after the next write.
  const QString label = login_label(login);
  // Last: a member added to the profile may move its other members, `login` with them.
  profile["favorite"] = fav_var_;

  const bool saved = services_.persist();
  // When the write fails the edits stay marked, so the Save button remains and a later change of
  // selection asks again.
  if (saved) clear_dirty(LOGIN);
  if (!quiet) {
    refresh_list();
    if (saved) {
      QString text = T(QStringLiteral("st_saved"), {{QStringLiteral("n"), e->name}, {QStringLiteral("p"), label}});
      if (remember) text += tr_key("st_saved_vault");
      services_.set_status(text);
    }
  }
  return true;
}

void DetailsPanel::add_login() {
  const std::optional<QString> cid_opt = current_id();
  if (!cid_opt || cid_opt->isEmpty()) return;
  const QString cid = *cid_opt;
  const ConnectionEntry* e = entry_of(cid);
  ConfigStore& store = services_.store();
  // Read before ensure_profile, which can create the first login itself. In that case the created
  // one is used; without the check such a connection would get two.
  const bool had = !logins(store, cid).empty();
  QString lang = QStringLiteral("TR");
  if (const Json* cur = get_login(store, cid, current_lid())) {
    const QString l = rec::text(*cur, "language");
    if (!l.isEmpty()) lang = l;
  }
  Json& profile = ensure_profile(store, cid, e ? e->name : QString(), e ? e->sid : QString());
  QString lid;
  if (had) {
    Json fresh = new_login(lang);
    lid = rec::text(fresh, "id");
    profile["logins"].push_back(std::move(fresh));
  } else {
    lid = rec::text(profile["logins"][0], "id");
  }
  const bool saved = services_.persist();
  set_current(cid, lid);
  refresh_list();
  if (ConnectionList* l = services_.parts().list.get()) {
    const ListRows& rows = l->rows();
    for (size_t i = 0; i < rows.rows.size(); ++i) {
      const ListRow& r = rows.rows[i];
      // Rows of this connection that carry no login id are opened, so that profile rows below them
      // come into view; i is the position in the record vector, which index_of takes.
      if (r.mapped() && r.cid() == cid && !r.lid()) {
        l->open_iids().insert(r.id());
        if (l->tree()) l->tree()->expand(l->tree_model().index_of(static_cast<int>(i)));
      }
    }
  }
  select_logon_tab();
  set_cred_open(true);
  if (client_entry) client_entry->setFocus(Qt::OtherFocusReason);
  if (saved) services_.set_status(tr_key("st_profile_added"));
}

void DetailsPanel::make_default_login() {
  const std::optional<QString> cid = current_id();
  const std::optional<QString> lid = current_lid();
  if (!cid || cid->isEmpty() || !lid || lid->isEmpty()) return;
  ConfigStore& store = services_.store();
  store.update_profile(*cid, Json{{"default_login", lid->toStdString()}});
  const Json* login = get_login(store, *cid, lid);
  const QString label = login ? login_label(*login) : QString();
  const bool saved = services_.persist();
  refresh_list();
  if (saved) services_.set_status(T(QStringLiteral("st_profile_default"), {{QStringLiteral("p"), label}}));
}

void DetailsPanel::delete_login() {
  const std::optional<QString> cid_opt = current_id();
  const std::optional<QString> lid = current_lid();
  if (!cid_opt || cid_opt->isEmpty()) return;
  const QString cid = *cid_opt;
  ConfigStore& store = services_.store();
  // The last login cannot be deleted, which is what lets the code below take logins[0] as the new
  // default.
  if (!lid || lid->isEmpty() || logins(store, cid).size() <= 1) return;
  const Json* login = get_login(store, cid, lid);
  if (!login) return;
  if (!ask_yes_no(services_.main_window(),
                  T(QStringLiteral("ask_profile_del"), {{QStringLiteral("p"), login_label(*login)}})))
    return;
  // The form's edits belonged to the login that goes.
  clear_dirty(LOGIN);
  Json* profile = store.find_profile(cid);
  Json kept = Json::array();
  for (const Json& l : (*profile)["logins"])
    if (rec::text(l, "id") != *lid) kept.push_back(l);
  (*profile)["logins"] = std::move(kept);
  // With logins a, b, c and default a, deleting a makes b the default; deleting c leaves a.
  if (rec::text(*profile, "default_login") == *lid) (*profile)["default_login"] = (*profile)["logins"][0]["id"];
  const QString key = pw_key(cid, *lid);
  // The password goes with its login, in the keyring and in temp_pw_, or it would stay behind
  // under a key that no login uses.
  cred_del(key);
  temp_pw_.remove(key);
  const bool saved = services_.persist();
  set_current(cid, default_lid(store, cid));
  refresh_list();
  if (saved) services_.set_status(tr_key("st_profile_deleted"));
}

std::vector<std::optional<DetailsPanel::ProfileAction>> DetailsPanel::profile_actions() const {
  const std::optional<QString> cid = current_id();
  // Without a connection n is 0, so the default and delete entries are greyed. With three logins
  // and the default one current, delete is offered and default is not; with one login neither is.
  const size_t n = cid ? logins(services_.store(), *cid).size() : 0;
  const bool not_default = cid && current_lid() != default_lid(services_.store(), *cid);
  return {ProfileAction{QStringLiteral("btn_profile_add"), true},
          ProfileAction{QStringLiteral("btn_profile_default"), n > 1 && not_default},
          std::nullopt,
          ProfileAction{QStringLiteral("m_change_pw"), true},
          std::nullopt,
          ProfileAction{QStringLiteral("btn_profile_del"), n > 1}};
}

void DetailsPanel::open_profile_menu() {
  const QString kind = QStringLiteral("profile");
  PopupHost& host = services_.popups();
  // The click on the button that closes an open menu arrives here too; without this test it would
  // open the menu again at once.
  if (host.recently_closed(kind)) return;
  if (host.popup() && host.popup()->kind == kind) {
    host.close_popup();
    return;
  }
  const std::optional<QString> cid = current_id();
  if (!cid || cid->isEmpty() || !btn_more) return;
  std::vector<PopupEntry> items;
  for (const auto& a : profile_actions()) {
    if (!a) {
      items.emplace_back(std::nullopt);
      continue;
    }
    PopupItem item;
    item.label = T(a->key);
    item.enabled = a->enabled;
    // profile_actions yields just keys and states; the commands are attached here by key, so a key
    // added there needs a branch here or its entry gets no command.
    if (a->key == QLatin1String("btn_profile_add")) item.command = [this] { add_login(); };
    else if (a->key == QLatin1String("btn_profile_default")) item.command = [this] { make_default_login(); };
    else if (a->key == QLatin1String("btn_profile_del")) item.command = [this] { delete_login(); };
    else if (a->key == QLatin1String("m_change_pw"))
      item.command = [this] {
        if (services_.parts().connect) services_.parts().connect->open_pw_change();
      };
    items.emplace_back(std::move(item));
  }
  // A point 4 below the button and 240 to the left of its right edge: for a button 32 wide that is
  // x = -208 in its own coordinates.
  const QPoint at = btn_more->mapToGlobal(QPoint(btn_more->width() - 240, btn_more->height() + 4));
  host.show_popup(items, at, kind);
}

}  // namespace kelmarin
