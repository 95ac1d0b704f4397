#pragma once
// The picker's window: the ten quick entries of one kind, each beside its
// digit, editable; OK writes them back to the file, Cancel leaves it as it
// was.

#include <QDialog>
#include <array>

#include "platform/pickerlib/QuickList.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::pickerlib {

class QuickListDialog : public QDialog {
 public:
  QuickListDialog(const PickerRequest& request, QWidget* parent = nullptr);

  // The edit of digit i, named "edtQuick<i>".
  std::array<QLineEdit*, kQuickListSize> edits{};
  QLabel* lblHint = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  QuickList Values() const;
  // Writes the entries; on failure tells the user and stays open.
  void btnOKClick();

 private:
  PickerRequest request_;
};

}  // namespace platform::pickerlib
