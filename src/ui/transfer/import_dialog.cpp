/*
 * Shows the connections of a read package as a tick list and collects how to import them: which
 * rows, under which parent folder and by which policy for those that exist already.
 * ImportListModel holds the row texts and ticks; its row numbers are the indexes into the
 * document's connections, so the two must keep the same order. do_import() gathers the choices,
 * closes the dialog and passes everything to the target's apply callback, which does the merging.
 */
#include "ui/transfer/import_dialog.h"

#include "app/text_util.h"
#include "app/texts.h"
#include "ui/look/labels.h"
#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kelmarin {

namespace {

const QString kDot = QStringLiteral("  \u00B7  ");

// Each row holds its 20 px check box with 4 px above and below: 2 px inside the row here,
// 2 px of the view's spacing around it.
class ImportRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
  }
};

}  // namespace

// Tells whether the value holds anything, whatever its JSON type: null, false, "", 0, {} and []
// count as absent. Strings, numbers and booleans need their own tests because empty() returns
// false for them, even for "".
bool secrets_present(const nlohmann::ordered_json& s) {
  if (s.is_null()) return false;
  if (s.is_boolean()) return s.get<bool>();
  if (s.is_string()) return !s.get_ref<const std::string&>().empty();
  if (s.is_number()) return s != 0;
  return !s.empty();
}

// An entry without a name shows "?", one without a folder "-". The "exists" mark comes last and is
// added when the caller found the entry among the known ones.
QString import_row_text(const ExportEntry& e, bool exists) {
  QStringList parts{e.sid, e.folder.isEmpty() ? QStringLiteral("-") : e.folder,
                    T(QStringLiteral("imp_n_profiles"), {{QStringLiteral("n"), QString::number(e.logins.size())}})};
  if (exists) parts << T(QStringLiteral("imp_exists"));
  return (e.name.isEmpty() ? QStringLiteral("?") : e.name) + QStringLiteral("   \u00B7   ") + parts.join(kDot);
}

// The password note appears when the document has secrets at all; `unlocked` then chooses between
// the two wordings.
QString import_subheading(const QString& file_name, const ExportDocument& doc, bool unlocked) {
  QString text = file_name;
  if (!doc.title.isEmpty()) text += kDot + doc.title;
  if (secrets_present(doc.secrets))
    text += kDot + T(unlocked ? QStringLiteral("imp_pw_unlocked") : QStringLiteral("imp_pw_skipped"));
  return text;
}

// Every row starts ticked. The size is taken from texts_ because the parameter has been moved
// from, so texts_ must be declared before ticked_.
ImportListModel::ImportListModel(QStringList texts, QObject* parent)
    : QAbstractListModel(parent), texts_(std::move(texts)), ticked_(static_cast<std::size_t>(texts_.size()), 1) {}

// A flat list: a valid parent is a row, and rows have no children.
int ImportListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

// The full text is also the tooltip, so a row cut off at the edge can still be read.
QVariant ImportListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= texts_.size()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return texts_[index.row()];
    case Qt::CheckStateRole:
      return ticked_[static_cast<std::size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

// Called by the view when a check box is clicked or toggled by key. Returning false tells it that
// nothing was changed; a value other than Checked unticks the row.
bool ImportListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= texts_.size()) return false;
  set_ticked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

// A row out of range or already in the wanted state is left alone, without a signal. Otherwise
// dataChanged makes the view repaint that row's check box.
void ImportListModel::set_ticked(int row, bool on) {
  if (row < 0 || row >= texts_.size() || bool(ticked_[static_cast<std::size_t>(row)]) == on) return;
  ticked_[static_cast<std::size_t>(row)] = on ? 1 : 0;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::CheckStateRole});
}

// ItemIsUserCheckable is what lets the delegate toggle the box through setData().
Qt::ItemFlags ImportListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

// Row numbers in ascending order: ticks 1, 0, 1 give 0 and 2.
std::vector<int> ImportListModel::ticked() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < ticked_.size(); ++i)
    if (ticked_[i]) out.push_back(static_cast<int>(i));
  return out;
}

// The subheading is made from `doc` while the base class is built, before the document moves into
// doc_.
ImportDialog::ImportDialog(QWidget* master, ExportDocument doc, const QString& file_name, bool unlocked,
                           ImportTarget target)
    : Dialog(master, T(QStringLiteral("import_title")),
             {.size = QStringLiteral("660x640"),
              .resizable = true,
              .heading = T(QStringLiteral("import_title")),
              .subheading = import_subheading(file_name, doc, unlocked)}),
      doc_(std::move(doc)),
      target_(std::move(target)) {
  setObjectName(QStringLiteral("import_dialog"));
  body_grid->setColumnStretch(0, 1);

  QStringList texts;
  texts.reserve(static_cast<qsizetype>(doc_.connections.size()));
  // One text per connection, in document order; do_import() relies on this when it passes row
  // numbers on.
  for (const ExportEntry& e : doc_.connections)
    texts << import_row_text(e, target_.known.contains(entry_identity(e)));
  model = new ImportListModel(std::move(texts), this);
  list = new QListView(body);
  list->setObjectName(QStringLiteral("import_list"));
  list->setModel(model);
  list->setUniformItemSizes(true);  // thousands of rows lay out without measuring each
  // The view does not take ownership of a delegate; the parent given here deletes it.
  list->setItemDelegate(new ImportRowDelegate(list));
  list->setFont(FONT(QStringLiteral("body")));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAccessibleName(T(QStringLiteral("import_title")));
  // Item rules in a style sheet would move the check boxes over the texts.
  list->setStyleSheet(QStringLiteral("QListView { border: 1px solid %1; border-radius: 4px; background: %2; }")
                          .arg(mode_color(BRAND("border")), mode_color(BRAND("surface"))));
  list->setSpacing(2);
  // With a current row set, the arrow keys and the space bar work as soon as the list has the
  // focus.
  if (model->rowCount() > 0) list->setCurrentIndex(model->index(0));
  body_grid->setRowStretch(_row, 1);
  place(list, _row++, 0, QMargins(PAD, 14, PAD, 0));

  auto* block = new QWidget(body);
  auto* g = new QGridLayout(block);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(16);
  g->setVerticalSpacing(0);
  g->setColumnStretch(1, 1);
  g->addWidget(field_label(block, T(QStringLiteral("imp_parent"))), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  parent_box = new QComboBox(block);
  parent_box->setObjectName(QStringLiteral("parent_box"));
  // A new folder name may be typed as well as picked. NoInsert keeps Enter from adding typed text
  // to the choices.
  parent_box->setEditable(true);
  parent_box->setInsertPolicy(QComboBox::NoInsert);
  parent_box->setFixedHeight(32);
  parent_box->setFont(FONT(QStringLiteral("body")));
  // The blank first entry is the default, so an untouched box yields an empty parent.
  parent_box->addItem(QString());
  parent_box->addItems(target_.folders);
  parent_box->setCurrentIndex(0);
  parent_box->setAccessibleName(T(QStringLiteral("imp_parent")));
  g->addWidget(parent_box, 0, 1);
  auto* hint = caption(block, T(QStringLiteral("imp_parent_hint")), {.wraplength = 440});
  g->addWidget(hint, 1, 1);
  g->setRowMinimumHeight(2, 14);
  auto* existing = field_label(block, T(QStringLiteral("imp_existing")));
  g->addWidget(existing, 3, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* radios = new QWidget(block);
  radios->setObjectName(QStringLiteral("policies"));
  auto* rl = new QVBoxLayout(radios);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(6);
  policies = new QButtonGroup(this);
  const std::pair<QString, QString> choices[] = {{POLICY_MERGE, QStringLiteral("imp_merge")},
                                                 {POLICY_COPY, QStringLiteral("imp_copy")},
                                                 {POLICY_SKIP, QStringLiteral("imp_skip")}};
  int id = 0;
  for (const auto& [value, key] : choices) {
    auto* rb = new QRadioButton(T(key), radios);
    rb->setObjectName(QStringLiteral("policy_") + value);
    // policy() reads this property back rather than the button's id, so the choices can be
    // reordered without changing what is passed on.
    rb->setProperty("policy", value);
    rb->setFont(FONT(QStringLiteral("body")));
    rb->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 20px; height: 20px; }"));
    // The group allows one checked button at a time, and merging is the choice at the start.
    rb->setChecked(value == POLICY_MERGE);
    rb->setAccessibleDescription(T(QStringLiteral("tip_imp_policy")));
    policies->addButton(rb, id++);
    rl->addWidget(rb);
  }
  tip(radios, QStringLiteral("tip_imp_policy"));
  g->addWidget(radios, 3, 1);
  place(block, _row++, 0, QMargins(PAD, 16, PAD, PAD));

  add_primary_and_cancel(QStringLiteral("btn_import"), [this] { do_import(); });
  list->setFocus(Qt::OtherFocusReason);
}

QString ImportDialog::policy() const {
  QAbstractButton* b = policies->checkedButton();
  // Falls back to merging, the same default, if no button is checked.
  return b ? b->property("policy").toString() : POLICY_MERGE;
}

// Everything needed is copied or moved into locals before destroy_window(), because members and
// widgets must not be used after it.
void ImportDialog::do_import() {
  const std::vector<int> chosen = model->ticked();
  // With nothing ticked the button does nothing and the dialog stays open.
  if (chosen.empty()) return;
  const QString parent = strip_ws(parent_box->currentText());
  const QString chosen_policy = policy();
  // The merge may open boxes of its own; the dialog is closed by then and its content moved out.
  const ExportDocument doc = std::move(doc_);
  const auto apply = std::move(target_.apply);
  destroy_window();
  // `chosen` indexes doc.connections, so the document is passed whole, including the rows left
  // unticked.
  if (apply) apply(doc, chosen, parent, chosen_policy);
}

}  // namespace kelmarin
