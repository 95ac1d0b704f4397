// The fund figures while the back end is down, alike in both editions
// against fxsim: they stay on the screen but are drawn grey, with a tooltip
// that says they are from before the trade link was lost, until fxsim is
// back and has answered the fund again.

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <string>
#include <vector>

#include "EditionHands.h"
#include "mainwindow/startup/uShellTimers.h"
#include "mainwindow/tables/uStaleFigures.h"

namespace viptest::editions {
namespace {

// How a figure's text is drawn, read off the figure's picture: the pixels
// that differ from its background are its ink.
struct TInk {
  bool any = false;     // some text is drawn
  bool neutral = true;  // every ink pixel is a grey (no hue)
  int darkest = 255;    // the darkest ink pixel's grey level
};

TInk InkOf(QLineEdit& edit) {
  const QImage image = edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The background: the colour of most pixels of the middle row.
  const int row = image.height() / 2;
  std::vector<QRgb> line;
  for (int x = 0; x < image.width(); ++x) line.push_back(image.pixel(x, row));
  std::sort(line.begin(), line.end());
  QRgb background = line.empty() ? 0 : line.front();
  std::size_t best = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t j = i;
    while (j < line.size() && line[j] == line[i]) ++j;
    if (j - i > best) {
      best = j - i;
      background = line[i];
    }
    i = j;
  }
  TInk ink;
  // The frame's edge is left out.
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x) {
      const QRgb p = image.pixel(x, y);
      const int distance = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                           std::abs(qBlue(p) - qBlue(background));
      if (distance < 40) continue;
      ink.any = true;
      const int hue = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
      if (hue > 24) ink.neutral = false;
      ink.darkest = std::min(ink.darkest, qGray(p));
    }
  return ink;
}

// Drawn as stale: grey ink, nothing near black or coloured.
bool LooksStale(QLineEdit& edit) {
  const TInk ink = InkOf(edit);
  return ink.any && ink.neutral && ink.darkest >= 96;
}

template <class TEdition>
class StaleFundsE2E : public EditionE2E<TEdition> {
 protected:
  int TradeLinkIcon() { return this->form().Shell().LinkIconState(fxdesk::TLinkSide::Trade); }

  // The fund figures the trader reads: the entry's 可用金 and, in fxdesk,
  // every field the fund bar lays out.
  std::vector<QLineEdit*> FundFigures() {
    std::vector<QLineEdit*> figures{TEdition::EntryMoney(this->form())};
    if (fxdesk::TFundBar* bar = TEdition::FundBar(this->form()))
      for (int field = 0; field < 16; ++field)
        if (QLineEdit* edit = bar->FundBarEdit(field); edit->isVisibleTo(bar->Panel()))
          figures.push_back(edit);
    return figures;
  }
  std::vector<QString> Texts() {
    std::vector<QString> texts;
    for (QLineEdit* f : FundFigures()) texts.push_back(f->text());
    return texts;
  }
  bool AllShown() {
    for (QLineEdit* f : FundFigures())
      if (f->text().trimmed().isEmpty()) return false;
    return true;
  }
  // Each figure is drawn stale (or current) and its tooltip says so (or is
  // gone).
  bool AllStale(bool stale) {
    const QString hint = QString::fromUtf8(fxdesk::kStaleFiguresHint);
    for (QLineEdit* f : FundFigures())
      if (LooksStale(*f) != stale || (f->toolTip() == hint) != stale) return false;
    return true;
  }
  std::string Said() {
    std::string out;
    for (QLineEdit* f : FundFigures()) {
      const TInk ink = InkOf(*f);
      out.append(f->objectName().toStdString())
          .append(" \"")
          .append(f->text().trimmed().toStdString())
          .append("\" darkest ")
          .append(std::to_string(ink.darkest))
          .append(ink.neutral ? " grey" : " coloured")
          .append(f->toolTip().isEmpty() ? "" : " with tooltip")
          .append("; ");
    }
    return out;
  }
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(StaleFundsE2E, Editions);

// fxsim dies with the session: the figures stay, drawn grey and named as from
// before the loss, for as long as the link is down. Once fxsim is back and has
// answered the fund on the new link, they are drawn as before.
TYPED_TEST(StaleFundsE2E, WhileTheTradeLinkIsDownTheFundFiguresShowAsStale) {
  this->LogIn();
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->AllShown(); }, 10000)) << this->Said();
  EXPECT_TRUE(this->AllStale(false)) << this->Said();

  const fxsim::FxSimOptions options = this->SimOnItsPorts();
  const std::vector<QString> before = this->Texts();
  this->sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return this->TradeLinkIcon() == 1; }, 10000));
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->AllStale(true); })) << this->Said();
  // Kept, not emptied.
  EXPECT_EQ(this->Texts(), before);

  this->RestartSim(options);
  // The reconnect timer takes one link per try; room for a few tries on a
  // busy machine.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return this->TradeLinkIcon() == 0 && !this->sim_->Requests(TypeParam::kQueryFund).empty(); },
      8 * fxdesk::TShellTimers::kReconnIntervalMs));
  EXPECT_TRUE(fxtest::waitUntil([&] { return this->AllStale(false); }, 10000)) << this->Said();
  EXPECT_TRUE(this->AllShown()) << this->Said();
}

}  // namespace
}  // namespace viptest::editions
