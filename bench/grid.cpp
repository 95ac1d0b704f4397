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
// Goals: at least 200,000 quotes/s and at least 3 times each baseline; at
// 50,000 quotes/s the grid paints at most 60 times a second; six grids of 500
// rows hold less than 30 MB (peak resident size before and after).
//
// The program prints a summary with the ratios after the benchmarks.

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
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/PaintCounter.h"

namespace {

using platform::ui::CellAlign;
using platform::ui::ColumnSpec;
using platform::ui::StringGrid;

constexpr int kRows = 200;
constexpr int kColumns = 36;
constexpr int kFieldsPerQuote = 15;
constexpr int kPaintIntervalMs = StringGrid::kRepaintIntervalMs;
constexpr int kPreSquareTag = 15;

double gGridRate = 0;
double gItemModelRate = 0;
double gTableModelRate = 0;
double gGridFrames = 0;
double gItemModelFrames = 0;
double gTableModelFrames = 0;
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

// The paint cadence every contender runs at: once kPaintIntervalMs have
// passed since the last turn, the event loop turns and the views paint what
// became due. Counts the frames the view's viewport painted.
class Cadence {
 public:
  explicit Cadence(QWidget* viewport) : paints_(viewport) { clock_.start(); }
  // After each quote (the clock is read every 16th).
  void Quoted() {
    if (++quotes_ % 16 != 0 || clock_.nsecsElapsed() < due_) return;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();  // the paints the turn asked for
    due_ = clock_.nsecsElapsed() + kPaintIntervalMs * 1000000LL;
  }
  void Report(benchmark::State& state, double& frames) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    frames = static_cast<double>(paints_.count) / seconds;
    state.counters["quotes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames/s"] = frames;
  }

 private:
  fxtest::PaintCounter paints_;
  QElapsedTimer clock_;
  qint64 due_ = 0;
  long quotes_ = 0;
};

void BM_StringGrid(benchmark::State& state) {
  PriceGrid price(kRows);
  price.grid.resize(1000, 500);
  price.grid.show();
  QCoreApplication::processEvents();
  const std::vector<Quote> quotes = makeQuotes(4096);
  std::size_t i = 0;
  Cadence cadence(price.grid.view()->viewport());
  for (auto _ : state) {
    price.apply(quotes[i++ % quotes.size()]);
    cadence.Quoted();
  }
  cadence.Report(state, gGridFrames);
}

// The baselines' common part: the model shown in a QTableView of the grid's
// size, each quote's row found by code and its cells written by
// write(row, quote), painted at the same cadence.
template <typename Write>
void RunBaseline(benchmark::State& state, QAbstractItemModel& model,
                 const std::unordered_map<std::string, int>& rows, Write write, double& frames) {
  QTableView view;
  view.setModel(&model);
  for (int c = 19; c < kColumns; ++c) view.setColumnHidden(c, true);
  view.resize(1000, 500);
  view.show();
  QCoreApplication::processEvents();
  const std::vector<Quote> quotes = makeQuotes(4096);
  std::size_t i = 0;
  Cadence cadence(view.viewport());
  for (auto _ : state) {
    const Quote& quote = quotes[i++ % quotes.size()];
    const auto found = rows.find(quote.code);
    if (found != rows.end()) write(found->second, quote);
    cadence.Quoted();
  }
  cadence.Report(state, frames);
}

void BM_ItemModel(benchmark::State& state) {
  QStandardItemModel model(kRows, kColumns);
  std::unordered_map<std::string, int> rows;
  for (int r = 0; r < kRows; ++r) {
    rows.emplace(codeOf(r), r);
    for (int c = 0; c < kColumns; ++c) {
      model.setItem(r, c,
                    new QStandardItem(c == 0 ? QString::fromStdString(codeOf(r)) : QStringLiteral("3000.0")));
    }
  }
  const std::vector<int>& tags = writtenTags();
  RunBaseline(
      state, model, rows,
      [&](int row, const Quote& quote) {
        for (int f = 0; f < kFieldsPerQuote; ++f) {
          const QModelIndex index = model.index(row, tags[f]);
          const QString text = QString::fromStdString(quote.texts[f]);
          model.setData(index, text, Qt::DisplayRole);
          const double value = text.toDouble();
          model.setData(index,
                        value > 3200   ? QColor(Qt::red)
                        : value < 3200 ? QColor(Qt::green)
                                       : QColor(Qt::white),
                        Qt::ForegroundRole);
        }
      },
      gItemModelFrames);
}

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

void BM_TableModel(benchmark::State& state) {
  QuoteTableModel model(kRows, kColumns);
  std::unordered_map<std::string, int> rows;
  for (int r = 0; r < kRows; ++r) {
    rows.emplace(codeOf(r), r);
    for (int c = 0; c < kColumns; ++c)
      model.set(r, c, c == 0 ? QString::fromStdString(codeOf(r)) : QStringLiteral("3000.0"));
  }
  const std::vector<int>& tags = writtenTags();
  RunBaseline(
      state, model, rows,
      [&](int row, const Quote& quote) {
        for (int f = 0; f < kFieldsPerQuote; ++f)
          model.set(row, tags[f], QString::fromStdString(quote.texts[f]));
      },
      gTableModelFrames);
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

long peakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmHWM:" && status >> value) return value;
    std::getline(status, key);
  }
  return 0;
}

// Six price grids of 500 filled rows in one shown window.
void measureMemory() {
  const long before = peakRssKb();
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
    gMemoryMb = static_cast<double>(peakRssKb() - before) / 1024.0;
  }
  QCoreApplication::processEvents();
}

class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto found = run.counters.find("quotes/s");
      if (found == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_StringGridPaced", 0) == 0) continue;
      if (name.rfind("BM_StringGrid", 0) == 0) gGridRate = found->second.value;
      if (name.rfind("BM_ItemModel", 0) == 0) gItemModelRate = found->second.value;
      if (name.rfind("BM_TableModel", 0) == 0) gTableModelRate = found->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_StringGrid)->MinTime(1.0);
BENCHMARK(BM_ItemModel)->MinTime(1.0);
BENCHMARK(BM_TableModel)->MinTime(1.0);
BENCHMARK(BM_StringGridPaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  measureMemory();
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nprice grid (200 rows x 36 columns, 15 cells a quote; every view painted what became due each %d ms; "
      "load average %.2f %.2f %.2f):\n",
      kPaintIntervalMs, load[0], load[1], load[2]);
  std::printf("  string grid                 %12.0f quotes/s, %4.1f frames/s   (goal >= 200000)\n", gGridRate,
              gGridFrames);
  std::printf("  QStandardItemModel          %12.0f quotes/s, %4.1f frames/s   ratio %5.1f x (goal >= 3)\n",
              gItemModelRate, gItemModelFrames, gItemModelRate > 0 ? gGridRate / gItemModelRate : 0.0);
  std::printf("  QAbstractTableModel, a      %12.0f quotes/s, %4.1f frames/s   ratio %5.1f x (goal >= 3)\n",
              gTableModelRate, gTableModelFrames, gTableModelRate > 0 ? gGridRate / gTableModelRate : 0.0);
  std::printf("    dataChanged per cell\n");
  std::printf("  at 50000 quotes/s: %.0f quotes/s applied, %.1f repaints/s   (goal <= 60)\n", gPaced,
              gPacedRepaints);
  std::printf("  six grids of 500 rows: %.1f MB peak resident size added   (goal < 30)\n", gMemoryMb);
  const double itemRatio = gItemModelRate > 0 ? gGridRate / gItemModelRate : 0.0;
  const double tableRatio = gTableModelRate > 0 ? gGridRate / gTableModelRate : 0.0;
  const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  std::printf(
      "  goal: >= 200000 quotes/s: %s; >= 3 x each model (x%.1f, x%.1f): %s; <= 60 repaints/s at 50000/s: "
      "%s; "
      "six grids < 30 MB: %s\n",
      verdict(gGridRate >= 200000), itemRatio, tableRatio, verdict(itemRatio >= 3 && tableRatio >= 3),
      verdict(gPaced > 0 && gPacedRepaints <= 60), verdict(gMemoryMb < 30));
  return 0;
}
