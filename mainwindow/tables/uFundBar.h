#pragma once
// The fund bar (pnlFrontFund): up to 16 labelled read-only fields with the
// account figures of the last fund answer or of the recomputed figures, in
// the order and colours the user chose, scrolled sideways one slot at a time.
// A bar narrower than its fields at their full width gives each field an
// equal share of it, down to the least width that still shows every caption
// and figure whole; only a bar narrower than that cuts fields off (and
// scrolls).

#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;
class TBizUnpacker;

namespace fxdesk {

struct TFundBarField {
  const char* edit;   // control name
  const char* label;  // caption, trimmed
  int kind;           // 0 single colour, 1 sign, 2 risk
  int blanks;         // blanks before the caption
};
extern const std::array<TFundBarField, 16> kFundBarFields;

inline constexpr int kFundBarFieldWidth = 170;                         // a field at its full width
inline constexpr int kFundBarGap = 3 + 1 + 3;                          // the separator between fields
inline constexpr int kFundBarSlot = kFundBarFieldWidth + kFundBarGap;  // 177
inline constexpr int kFundBarMargin = 5;  // before the first field, after the last
inline constexpr int kFundBarHeight = 40;

// The width of each of the fields in a bar of the width given: an equal
// share, at most the full width and at least the least one.
int FundBarFieldWidth(int fields, int barWidth, int leastField);
// The bar's width with each of the fields at the width given.
int FundBarWidth(int fields, int fieldWidth);

// The default colour entry of a field.
std::string DefaultFundBarColor(int field);
// The colour a field's text takes by its colour entry (see SetFundBarField).
std::string FundBarColorName(int field, std::string_view entry, std::string_view text);
// The field numbers of a FrontFundConf text that the flags allow, in order.
std::vector<int> FundBarLayoutFields(std::string_view conf, bool feeFlag, bool exchRiskFlag);

class TFundBar : public QObject {
  Q_OBJECT

 public:
  explicit TFundBar(QWidget* pnlFrontFund);

  QWidget* Panel() const { return panel_; }
  QLineEdit* FundBarEdit(int field) const;
  QLabel* FundBarLabel(int field) const;

  // Settings of the bar (FOperator.FrontFundConf and FrontFundColor) and the
  // fee and exchange-risk flags.
  std::string FrontFundConf;
  std::string FrontFundColor;
  bool FeeFlag = false;
  bool ExchRiskFlag = false;

  // The listed fields laid out from the bar's left edge at the width the
  // bar's own gives them; again whenever the bar's width changes them.
  void LayoutFundBar();
  // The bar's width with every laid out field at its full width.
  int WidthNeeded() const;
  // The least bar width that shows every laid out field's caption and
  // figure whole.
  int LeastWidth() const;
  // The least width of a field: its caption and the widest figure (the
  // present one, or one of hundreds of millions) whole.
  int LeastFieldWidth() const;
  // The field's label: its blanks, then its trimmed caption (so laying out
  // again adds no blanks).
  void PadFundBarLabel(int field);
  void SetFundBarField(int field, const std::string& text);
  // Sets the field's text once the event loop turns; of the texts queued for
  // a field by then, the last is set, and a text set at once meanwhile wins
  // over the ones queued before it. The position calculation refreshes the
  // fund with every quote: under a stream of quotes the bar is then written
  // once a loop turn, not once a quote.
  void QueueFundBarField(int field, const std::string& text);
  // Sets the queued texts now.
  void SetQueuedFields();
  void ShowFrontFund(TBizUnpacker& u);
  // Colours every field's present text again by the colour entries.
  void Recolor();
  // While the trade link is down the figures are from before: they are drawn
  // grey with a tooltip that says so, until the next fund answer shows.
  void SetStale(bool stale);
  bool Stale() const { return stale_; }
  std::vector<QWidget*> Separators() const { return separators_; }

  // Menu handlers; refresh and customising call out.
  std::function<void()> OnRefresh;
  std::function<bool(TFundBar&)> OnCustomise;  // true when the settings changed
  void mniFrontFundRefreshClick();
  void mniFrontFundConfClick();
  void mniMoveLeftClick();
  void mniMoveRightClick();
  QMenu* PopupMenu() const { return pmFrontFund_; }

 private:
  std::vector<int> ListedFields() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* panel_;
  std::array<QLineEdit*, 16> edits_{};
  std::array<QLabel*, 16> labels_{};
  // Per field, the blanks the last text took on each side: where the search
  // for the next text's blanks starts.
  std::array<int, 16> blanks_{};
  std::array<std::optional<std::string>, 16> queued_;
  bool queuePosted_ = false;
  bool stale_ = false;
  std::vector<QWidget*> separators_;
  // The width the fields were laid out at.
  int fieldWidth_ = kFundBarFieldWidth;
  QMenu* pmFrontFund_ = nullptr;
};

}  // namespace fxdesk
