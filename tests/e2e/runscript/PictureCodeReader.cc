// Reads the picture code of fxdesk's log-in dialog off the X screen, as the
// trader reads it: the picture is taken from the dialog's window and each of
// its four characters is matched against the characters of the alphabet
// drawn in the picture's font, upright and slanted, at every place the
// picture may put it. Prints the code; exits with 1 when a character matches
// nothing well (the code is then not guessed).
//
//   picture_code_reader <window id> <x> <y> <width> <height> <alphabet>
//
// x, y, width and height give the picture inside the window.

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCodeLength = 4;
constexpr int kPixelSize = 24;
// Where the picture puts a character: the cell's left edge up to nine pixels
// right of where the previous one ended, its top from one above the picture
// to six below; one more each way for safety.
constexpr int kMaxGap = 10;
constexpr int kTopMin = -2;
constexpr int kTopMax = 7;
// Pixels of a character drawn in the pen's blue: red and green are low
// where the character covers more than half of the pixel. The noise lines
// are light and the background is pale.
// How much better than any other character the one read must match.
constexpr int kMargin = 15;
bool IsInk(QRgb p) { return qRed(p) < 128 && qGreen(p) < 128; }

QFont PictureFont(bool italic) {
  QFont font;
  font.setFamilies({"Arial Black", "DejaVu Sans", "WenQuanYi Zen Hei"});
  font.setPixelSize(kPixelSize);
  font.setWeight(QFont::Black);
  font.setItalic(italic);
  return font;
}

// A character as the picture draws it: its ink and the paper around it
// within its box, as offsets from the top left of its cell.
struct Glyph {
  char c = 0;
  bool italic = false;
  int advance = 0;
  std::vector<QPoint> ink;
  std::vector<QPoint> paper;
};

Glyph Draw(char c, bool italic) {
  constexpr int pad = 8;
  const QFont font = PictureFont(italic);
  const QFontMetrics metrics(font);
  const QString text{QLatin1Char(c)};
  Glyph g{c, italic, metrics.horizontalAdvance(text), {}, {}};
  QImage image(g.advance + 3 * pad, metrics.height() + 2 * pad, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(font);
    p.drawText(pad, pad + metrics.ascent(), text);
  }
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsInk(image.pixel(x, y))) {
        g.ink.emplace_back(x - pad, y - pad);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (!IsInk(image.pixel(x, y))) g.paper.emplace_back(x - pad, y - pad);
  return g;
}

struct Match {
  const Glyph* glyph = nullptr;
  QPoint at;
  int score = -1000000;
  int hits = 0;
};

class Picture {
 public:
  explicit Picture(const QImage& image) : image_(image), explained_(image.width() * image.height(), false) {}

  // Ink of the picture not yet taken by a character read before; the frame
  // lines at the edges are no ink.
  bool FreeInk(QPoint p) const {
    if (p.x() < 1 || p.y() < 1 || p.x() >= image_.width() - 1 || p.y() >= image_.height() - 1) return false;
    return IsInk(image_.pixel(p)) && !explained_[static_cast<std::size_t>(p.y() * image_.width() + p.x())];
  }
  bool Inside(QPoint p) const {
    return p.x() >= 1 && p.y() >= 1 && p.x() < image_.width() - 1 && p.y() < image_.height() - 1;
  }
  // Ink where the character has ink counts for it; the character's ink
  // missing (a noise line may cover some) and ink on its paper count against.
  Match Score(const Glyph& g, QPoint at) const {
    Match m{&g, at, 0, 0};
    for (const QPoint& o : g.ink) {
      const QPoint p = at + o;
      if (!Inside(p)) continue;
      if (FreeInk(p)) {
        ++m.hits;
        ++m.score;
      } else {
        --m.score;
      }
    }
    for (const QPoint& o : g.paper)
      if (FreeInk(at + o)) --m.score;
    return m;
  }
  void Take(const Match& m) {
    for (const QPoint& o : m.glyph->ink) {
      const QPoint p = m.at + o;
      if (Inside(p)) explained_[static_cast<std::size_t>(p.y() * image_.width() + p.x())] = true;
    }
  }

 private:
  QImage image_;
  std::vector<bool> explained_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 || argv[6][0] == '\0') {
    std::fprintf(stderr, "usage: %s <window id> <x> <y> <width> <height> <alphabet>\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  const auto window = static_cast<WId>(std::strtoull(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const std::string alphabet = argv[6];
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "no screen\n");
    return 2;
  }
  const QImage image = screen->grabWindow(window, x, y, w, h).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.width() != w || image.height() != h) {
    std::fprintf(stderr, "could not take the picture from window %s\n", argv[1]);
    return 2;
  }

  std::vector<Glyph> glyphs;
  for (char c : alphabet)
    for (bool italic : {false, true}) glyphs.push_back(Draw(c, italic));

  Picture picture(image);
  std::string code;
  int left = 1;
  for (int i = 0; i < kCodeLength; ++i) {
    // The best place of each character; the best of all, and the best of
    // the other characters, which must score clearly less.
    Match best, runnerUp;
    for (const Glyph& g : glyphs) {
      Match m;
      for (int dx = left - 1; dx <= left + kMaxGap; ++dx)
        for (int top = kTopMin; top <= kTopMax; ++top) {
          const Match at = picture.Score(g, QPoint(dx, top));
          if (at.score > m.score) m = at;
        }
      if (m.score > best.score) {
        if (best.glyph != nullptr && best.glyph->c != g.c) runnerUp = best;
        best = m;
      } else if (g.c != best.glyph->c && m.score > runnerUp.score) {
        runnerUp = m;
      }
    }
    std::fprintf(stderr, "character %d: '%c'%s at (%d,%d), score %d of %zu; next '%c' %d\n", i + 1,
                 best.glyph->c, best.glyph->italic ? " slanted" : "", best.at.x(), best.at.y(), best.score,
                 best.glyph->ink.size(), runnerUp.glyph ? runnerUp.glyph->c : '?', runnerUp.score);
    if (best.score * 10 < static_cast<int>(best.glyph->ink.size()) * 4 ||
        best.score - runnerUp.score < kMargin) {
      std::fprintf(stderr, "character %d unreadable\n", i + 1);
      return 1;
    }
    code.push_back(best.glyph->c);
    picture.Take(best);
    left = best.at.x() + best.glyph->advance;
  }
  std::printf("%s\n", code.c_str());
  return 0;
}
