#pragma once
// The first-run window: what the program has already done, where things are kept, the
// licence terms when they still need accepting, the opt-in to anonymous usage statistics
// and the choice to start with the tour. It stores the user's choices and closes itself;
// it never closes the program.
#include "ui/dialogs/dialog.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;

namespace kelmarin {

class ConfigStore;

class WelcomeDialog : public Dialog {
  Q_OBJECT
 public:
  struct Services {
    ConfigStore& store;
    std::function<bool()> persist;  // saves the data file; reports a failure itself
    // Opens a legal document ("eula", "privacy") over the given window.
    std::function<void(QWidget* master, const QString& kind)> open_legal;
  };

  // `landscape_count`: the connections read from the SAP Logon landscape (own ones do not
  // count). Whether the terms are pending is decided now and kept.
  WelcomeDialog(QWidget* master, Services services, int landscape_count);

  // Whether the user chose the tour; still readable after the dialog is gone.
  std::shared_ptr<const bool> start_tour_flag() const { return start_tour_; }
  bool start_tour() const { return *start_tour_; }
  bool need_eula() const { return need_eula_; }

  // Enables the two start buttons when the terms are accepted or already were.
  void _update_state();
  // Stores the choices (acceptance, statistics, welcome done), saves, closes.
  void _start(bool tour = false);
  // Closes without starting: stores only that the welcome is done, and nothing while the
  // terms are pending.
  void _close();

  QCheckBox* chk_eula = nullptr;  // only while the terms are pending
  QCheckBox* chk_telemetry = nullptr;
  PushButton* btn_tour = nullptr;
  PushButton* btn_start = nullptr;
  PushButton* btn_exit = nullptr;  // only while the terms are pending

 protected:
  void on_escape() override { _close(); }
  void on_close_box() override { _close(); }
  void showEvent(QShowEvent* event) override;

 private:
  Services services_;
  bool need_eula_ = false;
  std::shared_ptr<bool> start_tour_ = std::make_shared<bool>(false);
  bool focused_once_ = false;
};

}  // namespace kelmarin
