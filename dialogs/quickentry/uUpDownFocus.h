#pragma once
// The focus keys of the quick-entry dialogs' fields: Down or Enter moves to
// the next control, Up to the previous one (TToolKit::NextControlOnUpDown).

#include <QObject>
#include <initializer_list>

class QWidget;

namespace fxdesk {

class TUpDownFocus : public QObject {
 public:
  // The filter lives as long as owner.
  static void Install(QObject* owner, std::initializer_list<QWidget*> controls);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace fxdesk
