#pragma once
// A drop-down list whose items are drawn right-aligned, 4 pixels from the
// right edge, in the box and in the open list alike: the end of a long file
// path stays in view while its beginning is cut.

#include <QComboBox>

namespace fxdesk {

class TRightAlignedCombo : public QComboBox {
 public:
  static constexpr int kRightGap = 4;

  explicit TRightAlignedCombo(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace fxdesk
