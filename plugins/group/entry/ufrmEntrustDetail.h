#pragma once
// The order detail window "委托明细": before a group order is sent it lists
// every client that will get a request, with the quantity it gets and the
// largest quantity the back end accepts for it. The largest quantity comes
// from one price check per client, sent one after another from a 50 ms timer;
// each answer fills one row and starts the next check. A client whose check
// cannot be sent or is not answered within the time-out gets "-" and the
// window moves on, so it never stalls. "确定" sends the order whatever rows are
// filled; "取消" (or closing) sends nothing.

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

struct TDetailCheckItem {
  std::string FundAccount;    // at most 32 characters
  std::string EntrustAmount;  // at most 10 characters
};

class TfrmEntrustDetail : public QDialog {
  Q_OBJECT
 public:
  // Sends the price check of one client; false when none could be sent.
  using CheckSender = std::function<bool(std::string_view account)>;

  explicit TfrmEntrustDetail(CheckSender sendCheck, QWidget* parent = nullptr);
  ~TfrmEntrustDetail() override;

  // The order's texts, copied from its header.
  std::string ExchType, ContractCode, EntrustBs, FuturesDirection, Price, HedgeType;

  void AddPendingClient(std::string_view account, std::string_view amount);
  // The answer of the check under way: fills the next row and moves on.
  void AddCheckedAmount(std::string_view amount);
  void ClearPendingClients();
  // Closes the window without a result and stops its checks.
  void Abandon();
  std::size_t PendingCount() const { return pending_.size(); }
  // A check of this client is under way (its row is the next one filled).
  bool Awaits(std::string_view account) const;
  // This client's check went unanswered and its row shows "-".
  bool GaveUpOn(std::string_view account) const;
  // An answer that came while a check is under way but was taken for an
  // earlier, unanswered check: it is the late answer of that check when the
  // check under way is answered as well, else its own. Held until then.
  void HoldCheckedAmount(std::string_view amount);
  // Told when a held answer fills the row of the check under way: that
  // check counts as answered.
  std::function<void()> OnHeldAnswerUsed;
  // How long one check may stay unanswered (ms).
  void SetCheckTimeout(int ms);

  void FormShow();
  void tmrCheckAmountTimer();
  void btn1Click();
  void btn2Click();

  QLabel* lblHint = nullptr;
  platform::ui::StringGrid* AdvGridDetail = nullptr;
  QPushButton* btn1 = nullptr;
  QPushButton* btn2 = nullptr;
  QTimer* tmrCheckAmount = nullptr;

  // Shown when a client's largest quantity could not be learnt.
  static constexpr const char* kNoAmount = "-";

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CheckSender sendCheck_;
  std::deque<TDetailCheckItem> pending_;
  std::vector<std::string> gaveUp_;
  std::optional<std::string> held_;
  QTimer* tmrCheckTimeout_ = nullptr;
};

}  // namespace basketplug
