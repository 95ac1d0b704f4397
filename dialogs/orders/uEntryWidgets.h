#pragma once
// Small widgets of the order entries: the price box (a one-line edit whose
// tail can be painted red while digits are pushed in), the up-down pair of
// arrow buttons, and a labelled read-only information box.

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace fxdesk {

class TPriceEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TPriceEdit(QWidget* parent = nullptr);
  // Paints the characters from redFrom (0-based) to the end red; -1 paints
  // all text in the box's own colour.
  void SetRedFrom(int redFrom);
  int RedFrom() const { return redFrom_; }
  std::string Text() const { return text().toStdString(); }
  void SetText(const std::string& text) { setText(QString::fromStdString(text)); }
  // The selection as start and length (0-based), or the caret with length 0.
  int SelStart() const;
  int SelLength() const;
  // Select length characters from start.
  void Select(int start, int length);

  // Handlers the owning form installs: a typed character (return true when
  // consumed), entering and leaving the box, mouse press and release.
  std::function<bool(char key)> onKeyChar;
  std::function<void()> onEnter;
  std::function<void()> onExit;
  std::function<void()> onMouseDown;
  std::function<void()> onMouseUp;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int redFrom_ = -1;
};

// An up-down: two arrow buttons stacked; Clicked(true) for up.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);
  int Tag = 0;
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
 signals:
  void Clicked(bool up);

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// A read-only edit with its caption label at its left.
class TInfoBox : public QLineEdit {
  Q_OBJECT
 public:
  TInfoBox(const QString& caption, QWidget* parent);
  QLabel* Label() const { return label_; }
  std::string Text() const { return text().toStdString(); }
  void SetText(const std::string& text) { setText(QString::fromStdString(text)); }
  // Places the box and its label (label left of the box, same top).
  void PlaceAt(int left, int top, int width);

 private:
  QLabel* label_;
};

// An information box under its object name.
TInfoBox* NewInfoBox(const char* name, const char* caption, QWidget* parent);
// The down-limit box "跌停价" (green) and then the up-limit box "涨停价"
// (red) every order entry shows.
void NewLimitBoxes(QWidget* parent, TInfoBox*& lbledtDownLimit, TInfoBox*& lbledtUpLimit);

}  // namespace fxdesk
