#pragma once
// Docking layout with the Align semantics of the forms we reproduce: controls
// aligned top, bottom, left and right take their own height (top/bottom) or
// width (left/right) from the space still free and the full extent across
// it; client controls take what is left. Alignments are served in the order
// top, bottom, left, right, client, and within one alignment in the order the
// controls were added, so a top panel added after a left panel still spans
// the full width. Hidden controls take no space.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace platform::ui {

enum class Align { None, Top, Bottom, Left, Right, Client };

class AlignLayout : public QLayout {
 public:
  explicit AlignLayout(QWidget* parent = nullptr);
  ~AlignLayout() override;

  using QLayout::addWidget;  // plain addWidget(w) docks as client
  // The docked extent (height for top/bottom, width for left/right) is the
  // widget's current height or width.
  void addWidget(QWidget* widget, Align align);
  void addWidget(QWidget* widget, Align align, int extent);

  // Changing the alignment or extent of a docked widget lays out again.
  // Unknown widgets are ignored.
  void setAlign(QWidget* widget, Align align);
  Align alignOf(QWidget* widget) const;
  void setExtent(QWidget* widget, int extent);
  int extentOf(QWidget* widget) const;

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  void setGeometry(const QRect& rect) override;

  // Docks a widget right after another one in the order of service (a
  // splitter directly below its panel); appended when `after` is unknown.
  void insertWidgetAfter(QWidget* after, QWidget* widget, Align align, int extent);

 private:
  struct Entry {
    QLayoutItem* item;
    Align align;
    int extent;
  };
  int find(QWidget* widget) const;
  QSize total(bool hint) const;

  QList<Entry> entries_;
};

// Panels: widgets with an AlignLayout of their own, docked in their parent's.
// A new panel named `name` with its own layout, docked in parent's layout
// (parent is a panel) with the given alignment and extent.
QWidget* newPanel(QWidget* parent, const char* name, Align align, int extent = 0);
// The panel's own layout; null for a widget without an AlignLayout.
AlignLayout* panelLayout(QWidget* panel);
// Width of a left/right panel or height of a top/bottom one in its parent's
// layout (0 when it is not docked there); a change lays the parent out again.
int panelExtent(QWidget* panel);
void setPanelExtent(QWidget* panel, int extent);

}  // namespace platform::ui
