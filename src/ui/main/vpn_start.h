#pragma once
// Bringing up the VPN of a connection from the main window: unattended through the VPN
// client's command-line program on a worker where the client allows it and a user and
// password are known, else (or when that fails) with help: the client's own window, or its
// address in the browser, beside the VPN assistant, which continues once the server answers.
#include "net/reach.h"
#include "net/vpn_clients.h"
#include "ui/main/shell_part.h"
#include "ui/vpn/vpn_helper.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelmarin {

class VpnStart : public ShellPart {
 public:
  // Where a start meets the system; tests replace them.
  struct Seams {
    std::function<bool(const QString& client)> supports_auto;
    // The unattended connect. Runs on a worker thread and may block for up to 90 s.
    std::function<VpnResult(const QString& client, const QString& url, const QString& user, const QString& group,
                            const QString& password)>
        connect_cli;
    std::function<bool(const QString& client)> open_gui;
    // Hands an http(s) address to the browser; throws when that fails.
    std::function<void(const QString& url)> open_browser;
    // The stored VPN password of a connection; empty when there is none or no store.
    std::function<QString(const QString& cid)> stored_password;
    // The assistants' probe; empty: a TCP probe on a worker.
    std::function<void(const ReachTarget&, std::function<void(bool)>)> probe;
  };

  explicit VpnStart(WindowServices& services);
  ~VpnStart() override;

  // Starts the VPN of a connection; `then` continues what needed it once `target` answers
  // (or at once without a target). The outcome shows in the status line and the windows
  // it opens.
  virtual void start_vpn(const QString& cid, std::function<void()> then = {},
                         const std::optional<ReachTarget>& target = std::nullopt);
  // The assisted way: the client's window or its address, and the assistant with `note`.
  virtual void vpn_manual(const QString& cid, std::function<void()> then = {},
                          const std::optional<ReachTarget>& target = std::nullopt, const QString& note = QString());
  // The unattended connect's result, on the UI thread.
  virtual void vpn_cli_done(const QString& cid, bool ok, const QString& out, std::function<void()> then,
                            const std::optional<ReachTarget>& target);
  // The quick VPN button: saves the shown connection's VPN tab, then starts its VPN.
  virtual void connect_vpn_current();

  // Opens the assistant for a connection with its details and password as stored now.
  VpnHelper* open_helper(const QString& cid, const std::optional<ReachTarget>& target, std::function<void()> then,
                         const QString& note);
  // True while an unattended connect of the connection runs.
  bool connecting(const QString& cid) const { return running_.contains(cid); }
  // Waits until every unattended connect started so far has posted its result (tests).
  void wait_for_workers();

  Seams seams;

 private:
  QString password_for(const QString& cid) const;

  struct Workers;
  std::shared_ptr<Workers> workers_;
  QSet<QString> running_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelmarin
