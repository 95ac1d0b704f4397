#pragma once
// Paging of the history window's two grids: Down or Page Down on the last row
// of a grid whose answer left a next-page position asks for that page (after
// the query-rate check); the rows of the answer are appended.

#include <QObject>
#include <functional>

namespace fxdesk {

class TfrmQueryHisdata;

class THistoryPaging : public QObject {
 public:
  // A child of the window. checkFrequency: TTradeTables::CheckQueryFrequency.
  THistoryPaging(TfrmQueryHisdata& window, std::function<bool()> checkFrequency);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmQueryHisdata& window_;
  std::function<bool()> checkFrequency_;
};

}  // namespace fxdesk
