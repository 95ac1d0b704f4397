/*
 * Draws the combo's text right-aligned in two places that should look alike: a delegate paints the
 * rows of the open list, and the paintEvent override paints the closed box. Both let the style
 * draw everything but the text, then write the text themselves, kRightGap pixels short of the
 * right edge.
 */
#include "dialogs/quickentry/uRightAlignedCombo.h"

#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace fxdesk {

namespace {

// The open list's items: the row's background as the style draws it, the
// text right-aligned and cut at the left rather than shortened with an
// ellipsis, which would hide the file name.
class TRightAlignedItems : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The text is taken out before the style draws the row; otherwise it would appear a second
    // time, in the style's own alignment.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    painter->save();
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    painter->drawText(item.rect.adjusted(0, 0, -TRightAlignedCombo::kRightGap, 0),
                      Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
  }
};

}  // namespace

TRightAlignedCombo::TRightAlignedCombo(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new TRightAlignedItems(this));
}

void TRightAlignedCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QString text = option.currentText;
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The clip keeps the overhanging start of a long path off the frame. In a field 200 pixels wide
  // the text ends at 196 and runs out of view on the left.
  painter.setClipRect(field);
  painter.drawText(field.adjusted(0, 0, -kRightGap, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

}  // namespace fxdesk
