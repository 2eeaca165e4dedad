#pragma once
// The dialog that turns a team workbook and one project folder into one connection package
// per consultant, every password locked with one passphrase shared by the team. The
// packages are made on a worker (one key derivation each), so the window stays responsive;
// the dialog's buttons wait meanwhile.
#include "transfer/package_lock.h"
#include "transfer/team_files.h"
#include "transfer/team_plan.h"
#include "ui/dialogs/dialog.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace kelmarin {

class Dropdown;
class Label;

// What the dialog needs of the main window.
class TeamHost {
 public:
  virtual ~TeamHost() = default;
  // Folder labels of the tree ("A / B"), parents before children, without the unfiled one.
  virtual QStringList team_folder_labels() = 0;
  // The first folder label of the connection shown in the details panel; none without one
  // or when it is in no folder.
  virtual std::optional<QString> current_folder_label() = 0;
  // The plans for the project folder named by `folder_label` and the rows read.
  virtual TeamPlans plan_team(const QString& folder_label, const std::vector<TeamRow>& rows) = 0;
  // Saves an empty team workbook; boxes and the picker are owned by `parent`.
  virtual void save_team_template(QWidget* parent) = 0;
  virtual void set_status(const QString& text) = 0;
  // Runs `call` on the UI thread later; any thread.
  virtual void post(std::function<void()> call) = 0;
};

class TeamPackageDialog : public Dialog {
  Q_OBJECT
 public:
  // `default_folder`: the project folder to preselect (a label), empty or none.
  TeamPackageDialog(QWidget* master, TeamHost& host, const std::optional<QString>& default_folder = std::nullopt);
  ~TeamPackageDialog() override;

  void browse_xlsx();
  void browse_out();
  // Reads the workbook named in the entry again and refreshes rows, plans and the text.
  void preview();
  // Create packages: checks the inputs, then writes the packages on the worker.
  void create();
  void _set_preview(const QString& text);

  // True from the start of the writing until its outcome has been shown.
  bool busy() const { return busy_; }
  // Waits until the worker has ended (tests); its reports still wait in the host's queue.
  void wait_for_worker();

  // Whether passwords can be locked; tests put a missing cipher library in its place.
  std::function<bool()> has_crypto = [] { return HAS_CRYPTO(); };

  std::vector<TeamRow> rows;
  TeamPlans plans;
  Dropdown* folder = nullptr;
  QLineEdit* xlsx = nullptr;
  QLineEdit* out = nullptr;
  QPlainTextEdit* box = nullptr;
  QLineEdit* pw1 = nullptr;
  QLineEdit* pw2 = nullptr;
  Label* progress = nullptr;  // the count written so far while busy
  PushButton* btn_create = nullptr;
  PushButton* btn_close = nullptr;
  PushButton* btn_browse_xlsx = nullptr;
  PushButton* btn_template = nullptr;
  PushButton* btn_browse_out = nullptr;

 protected:
  void on_escape() override;
  void on_close_box() override;

 private:
  void set_busy(bool busy);
  void start_writing(std::vector<TeamPackageJob> jobs, const QString& out_dir, const QString& passphrase);
  void written(int count, int total);
  void failed(const QString& text);
  void finished(int count, const QString& out_dir);

  TeamHost& host_;
  bool busy_ = false;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace kelmarin
