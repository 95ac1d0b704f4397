// Quotes written into a price grid shown offscreen: 200 rows, 36 columns;
// each quote finds its row by contract code and writes 15 cells, whose
// colours come from the grid's colour hook when they are painted. Two
// baselines do the same work in the same program, each shown in a QTableView
// of the same size: a QStandardItemModel (setData per cell, text and colour)
// and the common hand-written QAbstractTableModel over a table of QStrings
// that emits dataChanged for every cell it writes. All three run at the same
// paint cadence, the string grid's own: every 17 ms of the run (below sixty
// times a second) the event loop turns and each view paints what became due
// (the string grid's repaint timer falls due at that interval too), so
// painting is part of the time, at the rate a screen shows; the frames each
// view painted a second are printed beside its rate.
//
// Included: finding the row, converting the texts, the writes, the views'
// reaction to them and the paints. Left out: where the quotes come from (they
// are prepared beforehand) and the other threads of the program.
//
// The three run in interleaved rounds of kRunSeconds each (every contender
// once a round, the order turned round every other round), so that a slow
// spell of the shared machine meets all three alike. A rate is quotes per
// second of the main thread's CPU time, which holds every bit of the work
// here (the writes, the views' reactions and the offscreen paints) and not
// the time the shared machine gave to others; the wall-clock rates are
// printed beside.
//
// Goals, on the medians over the rounds: at least 1,000,000 quotes/s (twenty
// times a 50,000/s burst), at least 30 times the QStandardItemModel and 8
// times the hand-written model (median ratios); at 50,000 quotes/s the grid
// paints at most 60 times a second; six grids of 500 rows hold less than
// 20 MB (peak resident size before and after). The 1,000,000 quotes/s is a
// goal on a figure alone: judged on a quiet machine only (bench/Rounds.h).
//
// The program prints every round and a summary with the ratios after the
// benchmarks.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Measure.h"
#include "Rounds.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/ProcessStats.h"

namespace {

using platform::ui::CellAlign;
using platform::ui::ColumnSpec;
using platform::ui::StringGrid;

constexpr int kRows = 200;
constexpr int kColumns = 36;
constexpr int kFieldsPerQuote = 15;
constexpr int kPaintIntervalMs = StringGrid::kRepaintIntervalMs;
constexpr int kPreSquareTag = 15;

constexpr int kRounds = 11;
constexpr double kRunSeconds = 0.3;
constexpr double kGridGoalPerSecond = 1000000;
constexpr double kItemModelGoal = 30;
constexpr double kTableModelGoal = 8;
constexpr double kMemoryGoalMb = 20;

fxbench::RoundPairs gVsItemModel{"string grid", "quotes per CPU second", {}, {}};
fxbench::RoundPairs gVsTableModel{"string grid", "quotes per CPU second", {}, {}};
// Per round and contender (grid, item model, table model): the frames its
// view painted a second, and its wall-clock rate.
std::vector<double> gFrames[3], gWallRates[3];
double gPaced = 0;
double gPacedRepaints = 0;
double gMemoryMb = 0;

struct Quote {
  std::string code;
  std::vector<std::string> texts;  // one per written field
};

// Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "c" + std::string.
std::string codeOf(int i) {
  std::string code = "c";
  code += std::to_string(2601 + i);
  return code;
}

// Tags of the fields a quote writes, in the painter's order.
const std::vector<int>& writtenTags() {
  static const std::vector<int> tags = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 27};
  return tags;
}

std::vector<Quote> makeQuotes(int count) {
  std::vector<Quote> quotes;
  quotes.reserve(static_cast<std::size_t>(count));
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < count; ++i) {
    Quote q;
    q.code = codeOf(static_cast<int>(next() % kRows));
    const int price = 3000 + static_cast<int>(next() % 400);
    for (int f = 0; f < kFieldsPerQuote; ++f) {
      q.texts.push_back(f % 2 == 0 ? std::to_string(price + f) + ".0" : std::to_string(next() % 5000));
    }
    quotes.push_back(std::move(q));
  }
  return quotes;
}

std::vector<ColumnSpec> priceColumns() {
  std::vector<ColumnSpec> specs;
  for (int c = 0; c < kColumns; ++c) {
    const bool shown = c <= 18;
    specs.push_back({"Col" + std::to_string(c), c, shown ? "列" + std::to_string(c) : std::string(),
                     shown ? 60 : 0, c < 2 ? CellAlign::Left : CellAlign::Right});
  }
  return specs;
}

// A price grid as the quote pages use it, with the up/down colour hook.
struct PriceGrid {
  StringGrid grid;
  std::unordered_map<std::string, int> rows;
  std::vector<int> columns;  // by written field

  explicit PriceGrid(int rowCount) {
    grid.setColumns(priceColumns());
    grid.setRowCount(rowCount + 1);
    grid.setGridColor(Qt::black);
    grid.setHeaderColor(Qt::black);
    QFont font = grid.font();
    font.setBold(true);
    for (int c = 0; c < kColumns; ++c) {
      grid.setColumnFont(c, font, Qt::yellow);
      grid.setColumnHeaderFont(c, font, Qt::yellow);
    }
    const int pre = grid.columnByTag(kPreSquareTag);
    grid.setCellColorHook([this, pre](int row, int col, QColor& color) {
      const double value = grid.cellText(col, row).toDouble();
      const double reference = grid.cellText(pre, row).toDouble();
      color = value > reference ? QColor(Qt::red) : value < reference ? QColor(Qt::green) : QColor(Qt::white);
    });
    grid.setRepaintChangedCellsOnly(true, {kPreSquareTag});  // as the quote pages set theirs
    for (int r = 1; r <= rowCount; ++r) {
      const std::string code = codeOf(r - 1);
      rows.emplace(code, r);
      grid.setCell(0, r, code);
      grid.setCell(1, r, "铜" + std::to_string(r));
      for (int c = 2; c < kColumns; ++c) grid.setCell(c, r, std::to_string(3000 + c) + ".0");
      grid.setCell(pre, r, "3200.0");
    }
    for (int tag : writtenTags()) columns.push_back(grid.columnByTag(tag));
  }

  void apply(const Quote& quote) {
    const auto found = rows.find(quote.code);
    if (found == rows.end()) return;
    StringGrid::UpdateBatch batch(grid);
    for (int f = 0; f < kFieldsPerQuote; ++f) grid.setCell(columns[f], found->second, quote.texts[f]);
  }
};

// What a run measured besides its rate.
struct RunFigures {
  double wallRate = 0;  // quotes a second of the wall clock
  double frames = 0;    // frames the view painted a second
};

// The paint cadence every contender runs at: once kPaintIntervalMs have
// passed since the last turn, the event loop turns and the views paint what
// became due. Counts the frames the view's viewport painted.
class Cadence {
 public:
  explicit Cadence(QWidget* viewport) : paints_(viewport) {}
  void Start() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    paints_.count = 0;
    quotes_ = 0;
    due_ = 0;
    cpu0_ = fxbench::ThreadCpuSeconds();
    clock_.start();
  }
  // After each quote (the clock is read every 16th); false once the run's
  // time is up.
  bool Quoted() {
    if (++quotes_ % 16 != 0) return true;
    const qint64 now = clock_.nsecsElapsed();
    if (now >= due_) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents();  // the paints the turn asked for
      due_ = clock_.nsecsElapsed() + kPaintIntervalMs * 1000000LL;
    }
    return now < static_cast<qint64>(kRunSeconds * 1e9);
  }
  // Ends the run with the paints still due: quotes per second of the main
  // thread's CPU time; the wall-clock rate and the frames painted a second in
  // the figures.
  double Stop(RunFigures& figures) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    const double cpu = fxbench::ThreadCpuSeconds() - cpu0_;
    figures.frames = static_cast<double>(paints_.count) / seconds;
    figures.wallRate = static_cast<double>(quotes_) / seconds;
    return cpu > 0 ? static_cast<double>(quotes_) / cpu : 0;
  }

 private:
  fxtest::PaintCounter paints_;
  QElapsedTimer clock_;
  qint64 due_ = 0;
  long quotes_ = 0;
  double cpu0_ = 0;
};

// A contender: runs quotes for kRunSeconds and returns quotes/s.
class Contender {
 public:
  virtual ~Contender() = default;
  virtual double Run(RunFigures& figures) = 0;
};

class GridContender : public Contender {
 public:
  GridContender() : quotes_(makeQuotes(4096)) {
    price_.grid.resize(1000, 500);
    price_.grid.show();
    QCoreApplication::processEvents();
  }
  double Run(RunFigures& figures) override {
    Cadence cadence(price_.grid.view()->viewport());
    cadence.Start();
    do {
      price_.apply(quotes_[i_++ % quotes_.size()]);
    } while (cadence.Quoted());
    return cadence.Stop(figures);
  }

 private:
  PriceGrid price_{kRows};
  std::vector<Quote> quotes_;
  std::size_t i_ = 0;
};

// The baselines' common part: the model shown in a QTableView of the grid's
// size, each quote's row found by code and its cells written by
// Write(row, quote), painted at the same cadence.
class BaselineContender : public Contender {
 public:
  double Run(RunFigures& figures) override {
    Cadence cadence(view_.viewport());
    cadence.Start();
    do {
      const Quote& quote = quotes_[i_++ % quotes_.size()];
      const auto found = rows_.find(quote.code);
      if (found != rows_.end()) Write(found->second, quote);
    } while (cadence.Quoted());
    return cadence.Stop(figures);
  }

 protected:
  BaselineContender() : quotes_(makeQuotes(4096)) {
    for (int r = 0; r < kRows; ++r) rows_.emplace(codeOf(r), r);
  }
  // Shows the model, once it holds its rows.
  void Show(QAbstractItemModel& model) {
    view_.setModel(&model);
    for (int c = 19; c < kColumns; ++c) view_.setColumnHidden(c, true);
    view_.resize(1000, 500);
    view_.show();
    QCoreApplication::processEvents();
  }
  virtual void Write(int row, const Quote& quote) = 0;

 private:
  QTableView view_;
  std::vector<Quote> quotes_;
  std::unordered_map<std::string, int> rows_;
  std::size_t i_ = 0;
};

class ItemModelContender : public BaselineContender {
 public:
  ItemModelContender() : model_(kRows, kColumns) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        model_.setItem(
            r, c, new QStandardItem(c == 0 ? QString::fromStdString(codeOf(r)) : QStringLiteral("3000.0")));
      }
    }
    Show(model_);
  }

 protected:
  void Write(int row, const Quote& quote) override {
    const std::vector<int>& tags = writtenTags();
    for (int f = 0; f < kFieldsPerQuote; ++f) {
      const QModelIndex index = model_.index(row, tags[f]);
      const QString text = QString::fromStdString(quote.texts[f]);
      model_.setData(index, text, Qt::DisplayRole);
      const double value = text.toDouble();
      model_.setData(index,
                     value > 3200   ? QColor(Qt::red)
                     : value < 3200 ? QColor(Qt::green)
                                    : QColor(Qt::white),
                     Qt::ForegroundRole);
    }
  }

 private:
  QStandardItemModel model_;
};

// The hand-written model: a table of QStrings, a dataChanged per cell
// written, the colour computed when the view asks for it.
class QuoteTableModel : public QAbstractTableModel {
 public:
  QuoteTableModel(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override {
    const QString& text = at(index.row(), index.column());
    if (role == Qt::DisplayRole) return text;
    if (role == Qt::ForegroundRole) {
      const double value = text.toDouble();
      return value > 3200 ? QColor(Qt::red) : value < 3200 ? QColor(Qt::green) : QColor(Qt::white);
    }
    return {};
  }
  void set(int row, int col, const QString& text) {
    QString& cell = at(row, col);
    if (cell == text) return;
    cell = text;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::ForegroundRole});
  }

 private:
  QString& at(int row, int col) { return cells_[static_cast<std::size_t>(row * columns_ + col)]; }
  const QString& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * columns_ + col)]; }
  int rows_;
  int columns_;
  std::vector<QString> cells_;
};

class TableModelContender : public BaselineContender {
 public:
  TableModelContender() : model_(kRows, kColumns) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        model_.set(r, c, c == 0 ? QString::fromStdString(codeOf(r)) : QStringLiteral("3000.0"));
    Show(model_);
  }

 protected:
  void Write(int row, const Quote& quote) override {
    const std::vector<int>& tags = writtenTags();
    for (int f = 0; f < kFieldsPerQuote; ++f)
      model_.set(row, tags[f], QString::fromStdString(quote.texts[f]));
  }

 private:
  QuoteTableModel model_;
};

void BM_Rounds(benchmark::State& state) {
  GridContender grid;
  ItemModelContender item;
  TableModelContender table;
  Contender* const contenders[] = {&grid, &item, &table};
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    RunFigures first;
    for (Contender* c : contenders) c->Run(first);  // the first paints are not measured
    for (int round = 0; round < kRounds; ++round) {
      double rate[3] = {0, 0, 0};
      RunFigures figures[3];
      for (int k = 0; k < 3; ++k) {
        const int i = round % 2 == 0 ? k : 2 - k;
        rate[i] = contenders[i]->Run(figures[i]);
      }
      gVsItemModel.Add(rate[0], rate[1]);
      gVsTableModel.Add(rate[0], rate[2]);
      for (int i = 0; i < 3; ++i) {
        gFrames[i].push_back(figures[i].frames);
        gWallRates[i].push_back(figures[i].wallRate);
      }
    }
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
  }
  state.counters["grid_quotes/s"] = fxbench::MedianOf(gVsItemModel.contender);
  state.counters["item_model_quotes/s"] = fxbench::MedianOf(gVsItemModel.floor);
  state.counters["table_model_quotes/s"] = fxbench::MedianOf(gVsTableModel.floor);
}

// Quotes at a steady 50,000 a second for one second, applied from a 1 ms
// timer as they fall due; counts the grid's repaints.
void BM_StringGridPaced(benchmark::State& state) {
  constexpr double kRate = 50000;
  PriceGrid price(kRows);
  price.grid.resize(1000, 500);
  price.grid.show();
  QCoreApplication::processEvents();
  fxtest::PaintCounter paints(price.grid.view()->viewport());
  const std::vector<Quote> quotes = makeQuotes(4096);
  for (auto _ : state) {
    paints.count = 0;
    long applied = 0;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer pump;
    pump.setInterval(1);
    QObject::connect(&pump, &QTimer::timeout, [&] {
      const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      const auto due = static_cast<long>(elapsed * kRate);
      for (; applied < due; ++applied) price.apply(quotes[static_cast<std::size_t>(applied) % quotes.size()]);
      if (elapsed >= 1.0) loop.quit();
    });
    clock.start();
    pump.start();
    loop.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    gPaced = static_cast<double>(applied) / seconds;
    gPacedRepaints = static_cast<double>(paints.count) / seconds;
    state.counters["quotes/s"] = gPaced;
    state.counters["repaints/s"] = gPacedRepaints;
  }
}

// Six price grids of 500 filled rows in one shown window.
void measureMemory() {
  const long before = fxtest::PeakRssKb();
  {
    QWidget window;
    std::vector<std::unique_ptr<PriceGrid>> grids;
    for (int g = 0; g < 6; ++g) {
      grids.push_back(std::make_unique<PriceGrid>(500));
      grids.back()->grid.setParent(&window);
      grids.back()->grid.setGeometry(0, g * 80, 1000, 80);
    }
    window.resize(1000, 480);
    window.show();
    QCoreApplication::processEvents();
    gMemoryMb = static_cast<double>(fxtest::PeakRssKb() - before) / 1024.0;
  }
  QCoreApplication::processEvents();
}

}  // namespace

BENCHMARK(BM_Rounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StringGridPaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  measureMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nprice grid (200 rows x 36 columns, 15 cells a quote; every view painted what became due each %d "
      "ms), "
      "%d interleaved rounds of %.1f s each:\n",
      kPaintIntervalMs, kRounds, kRunSeconds);
  if (gVsItemModel.contender.empty()) {
    std::printf("  rate goals: not run\n");
  } else {
    const fxbench::Outcome rate =
        fxbench::PrintRoundsFigure(gVsTableModel, fxbench::Goal::AtLeast, kGridGoalPerSecond, "table model");
    const bool item =
        fxbench::PrintRounds(gVsItemModel, fxbench::Goal::AtLeast, kItemModelGoal, "item model");
    const bool table =
        fxbench::PrintRounds(gVsTableModel, fxbench::Goal::AtLeast, kTableModelGoal, "table model");
    std::printf(
        "  item model: QStandardItemModel (setData per cell, text and colour); table model: a "
        "QAbstractTableModel over QStrings, dataChanged per cell\n"
        "  medians: frames/s painted: string grid %.1f, item model %.1f, table model %.1f; quotes a second "
        "of "
        "the wall clock (the machine is shared): %.0f, %.0f, %.0f\n",
        fxbench::MedianOf(gFrames[0]), fxbench::MedianOf(gFrames[1]), fxbench::MedianOf(gFrames[2]),
        fxbench::MedianOf(gWallRates[0]), fxbench::MedianOf(gWallRates[1]), fxbench::MedianOf(gWallRates[2]));
    std::printf("  goal: >= %.0f quotes/s: %s; >= %.0f x the item model and >= %.0f x the table model: %s\n",
                kGridGoalPerSecond, fxbench::Verdict(rate).c_str(), kItemModelGoal, kTableModelGoal,
                fxbench::Verdict(item && table));
  }
  std::printf("  at 50000 quotes/s: %.0f quotes/s applied, %.1f repaints/s   goal <= 60: %s\n", gPaced,
              gPacedRepaints, fxbench::Verdict(gPaced > 0 && gPacedRepaints <= 60));
  std::printf("  six grids of 500 rows: %.1f MB peak resident size added   goal < %.0f MB: %s\n", gMemoryMb,
              kMemoryGoalMb, fxbench::Verdict(gMemoryMb < kMemoryGoalMb));
  fxbench::PrintLoadAverage();
  return 0;
}
