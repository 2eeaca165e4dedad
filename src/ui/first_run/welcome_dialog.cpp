/*
 * Builds the welcome window row by row and turns its tick boxes into stored settings. The
 * constructor decides once whether the licence terms are pending, and that flag then governs which
 * widgets exist, which get the focus and what closing stores. Ticking the terms box runs
 * `_update_state`, which unlocks the two start buttons. These lead to `_start`, while Exit, Escape
 * and the close box lead to `_close`; both write settings first, then persist, then destroy the
 * window.
 */
#include "ui/first_run/welcome_dialog.h"

#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/terms.h"
#include "ui/look/images.h"
#include "ui/look/labels.h"
#include "ui/look/link_button.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace kelmarin {

namespace {
// Wrap width of the full-width texts. The statistics captions are indented by 30 more and wrap at
// 470 - 30 = 440, so both end at the same right edge.
constexpr int WRAP = 470;

// The key serves twice: it looks up the visible text and becomes the object name, so renaming one
// renames the other.
QCheckBox* check_box(QWidget* parent, const QString& key) {
  auto* c = new QCheckBox(T(key), parent);
  c->setObjectName(key);
  c->setFont(FONT(QStringLiteral("body")));
  c->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 20px; height: 20px; }"));
  return c;
}
}  // namespace

WelcomeDialog::WelcomeDialog(QWidget* master, Services services, int landscape_count)
    : Dialog(master, APP_NAME), services_(std::move(services)) {
  // Read before any row is built and not changed afterwards: even once `_start` has stored the
  // acceptance, the flag stays true for this window.
  need_eula_ = !eula_accepted(services_.store);
  const int P = PAD;
  int row = _row;

  // Head: the logo beside the title and the tagline.
  auto* head = new QWidget(body);
  auto* hg = new QGridLayout(head);
  hg->setContentsMargins(0, 0, 0, 0);
  hg->setHorizontalSpacing(14);
  hg->setVerticalSpacing(0);
  // The logo spans both grid rows, so it centres against title and tagline together.
  QLabel* logo = image_label(head, logo_image(this, 48), BRAND("surface"));
  hg->addWidget(logo, 0, 0, 2, 1, Qt::AlignVCenter);
  Label* title =
      new Label(head, T(QStringLiteral("welcome_title")), FONT(QStringLiteral("subtitle")), {.justify = Qt::AlignLeft});
  hg->addWidget(title, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
  hg->addWidget(caption(head, T(QStringLiteral("app_tagline"))), 1, 1, Qt::AlignLeft | Qt::AlignTop);
  hg->setColumnStretch(1, 1);
  place(head, row++, 0, QMargins(P, P + 4, P, 0));

  // What the program did, and where things are.
  const QString found = landscape_count != 0 ? T(QStringLiteral("welcome_found"),
                                                 {{QStringLiteral("n"), QString::number(landscape_count)}})
                                             : T(QStringLiteral("welcome_notfound"));
  const QString lines[] = {found, T(QStringLiteral("welcome_pw")), T(QStringLiteral("welcome_more"))};
  for (int i = 0; i < 3; ++i) {
    Label* l = field_label(body, lines[i], {.justify = Qt::AlignLeft, .wraplength = WRAP});
    // The names run from intro_1 to intro_3, one ahead of the loop index.
    l->setObjectName(QStringLiteral("intro_%1").arg(i + 1));
    place(l, row++, 0, QMargins(P, i == 0 ? 14 : 6, P, 0));
  }

  if (need_eula_) {
    place(section_label(body, T(QStringLiteral("link_eula"))), row++, 0, QMargins(P, 20, P, 4), 1, Qt::AlignLeft);
    place(caption(body, T(QStringLiteral("welcome_eula_need")), {.wraplength = WRAP}), row++, 0, QMargins(P, 0, P, 0));
    auto* terms = new QWidget(body);
    auto* tl = new QHBoxLayout(terms);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(8);
    // Created in this branch alone, so the pointer stays null when the terms were accepted
    // earlier; code using it must test `need_eula_` or the pointer first.
    chk_eula = check_box(terms, QStringLiteral("chk_eula"));
    PushButton* link = link_button(terms, QStringLiteral("link_eula"), [this] {
      if (services_.open_legal) services_.open_legal(this, QStringLiteral("eula"));
    });
    // Read aloud as one sentence: the box's words run on into the link's.
    chk_eula->setAccessibleName(T(QStringLiteral("chk_eula")) + QLatin1Char(' ') + T(QStringLiteral("link_eula")));
    connect(chk_eula, &QCheckBox::toggled, this, [this] { _update_state(); });
    tl->addWidget(chk_eula);
    tl->addWidget(link);
    tl->addStretch(1);
    place(terms, row++, 0, QMargins(P, 6, P, 0));
  }

  place(section_label(body, T(QStringLiteral("sec_stats"))), row++, 0, QMargins(P, 20, P, 6), 1, Qt::AlignLeft);
  // Always starts unticked: the choice is asked afresh, whatever an earlier run stored.
  chk_telemetry = check_box(body, QStringLiteral("chk_telemetry"));
  place(chk_telemetry, row++, 0, QMargins(P, 0, P, 0), 1, Qt::AlignLeft);
  for (const char* key : {"telemetry_sent", "telemetry_never"}) {
    Label* c = caption(body, T(QString::fromLatin1(key)), {.wraplength = WRAP - 30});
    c->setObjectName(QString::fromLatin1(key));
    place(c, row++, 0, QMargins(P + 30, 4, P, 0));
  }
  PushButton* privacy = link_button(body, QStringLiteral("link_privacy"), [this] {
    if (services_.open_legal) services_.open_legal(this, QStringLiteral("privacy"));
  });
  place(privacy, row++, 0, QMargins(P + 22, 2, P + 22, 0), 1, Qt::AlignLeft);
  place(caption(body, T(QStringLiteral("welcome_change_later")), {.wraplength = WRAP}), row++, 0,
        QMargins(P, 16, P, 12));

  // With nothing pending there is no Exit button, and the window is left through Escape, the close
  // box or a start button.
  if (need_eula_)
    btn_exit = add_button(
        T(QStringLiteral("btn_exit")), [this] { _close(); }, false, 0, true);
  btn_tour = add_button(
      T(QStringLiteral("btn_tour")), [this] { _start(true); }, true);
  btn_start = add_button(T(QStringLiteral("btn_skip_tour")), [this] { _start(); });
  // Has to follow the creation of both start buttons, because it dereferences them. With pending
  // terms they begin disabled.
  _update_state();
}

void WelcomeDialog::showEvent(QShowEvent* event) {
  Dialog::showEvent(event);
  // A window gets a show event each time it is shown again; the flag keeps a later one from
  // pulling the focus away from where the user left it.
  if (focused_once_) return;
  focused_once_ = true;
  // With pending terms the tour button is disabled and could not take the focus, so the terms box
  // gets it.
  QWidget* first = need_eula_ ? static_cast<QWidget*>(chk_eula) : static_cast<QWidget*>(btn_tour);
  // Nobody clicked there: without the keyboard's focus cue the start would show no focus.
  setAttribute(Qt::WA_KeyboardFocusChange);
  first->setFocus(Qt::OtherFocusReason);
}

void WelcomeDialog::_update_state() {
  const bool ok = !need_eula_ || (chk_eula && chk_eula->isChecked());
  btn_start->setEnabled(ok);
  btn_tour->setEnabled(ok);
}

void WelcomeDialog::_start(bool tour) {
  if (closing()) return;
  // Repeats the condition of the disabled buttons, since this method is public and can be called
  // without a click.
  if (need_eula_ && !chk_eula->isChecked()) return;
  ConfigStore& store = services_.store;
  // Stores the version of the accepted terms, not a plain yes, so the setting tells which text was
  // agreed to.
  if (need_eula_) store.set_setting(QStringLiteral("eula_accepted"), Json(EULA_VERSION.toStdString()));
  store.set_setting(QStringLiteral("telemetry"), Json(chk_telemetry->isChecked()));
  store.set_setting(QStringLiteral("welcome_done"), Json(true));
  // A failed save has been reported; the choices hold in memory for this run.
  if (services_.persist) services_.persist();
  *start_tour_ = tour;
  // The tour choice is set before this call, so whoever holds the shared flag finds the final
  // value once the window is gone.
  destroy_window();
}

void WelcomeDialog::_close() {
  if (closing()) return;
  // With pending terms the store is left untouched, and a ticked but unconfirmed box is dropped.
  if (!need_eula_) {
    services_.store.set_setting(QStringLiteral("welcome_done"), Json(true));
    if (services_.persist) services_.persist();
  }
  destroy_window();
}

}  // namespace kelmarin
