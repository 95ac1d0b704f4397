/*
 * Reads name and address pairs from a text file into a two-column grid and passes a double-clicked
 * address to OpenAddress. Loading accepts any text as an address; the check by IsWebAddress comes
 * at the click, just before opening. Row 0 is the header throughout, so link i sits in row i + 1.
 */
#include "dialogs/info/ufrmCommonLink.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "dialogs/ModalResults.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

bool IsWebAddress(std::string_view address) {
  const std::string_view a = platform::trimView(address);
  auto starts = [&](std::string_view prefix) {
    return a.size() > prefix.size() && platform::equalsNoCase(a.substr(0, prefix.size()), prefix);
  };
  return starts("http://") || starts("https://");
}

TfrmCommonLink::TfrmCommonLink(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCommonLink"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("个性化链接"));
  setFixedSize(519, 327);
  auto* group = new QGroupBox(QStringLiteral("双击打开链接"), this);
  group->setGeometry(8, 4, 503, 280);
  AdvGrid_Link = new platform::ui::StringGrid(group, 1);
  AdvGrid_Link->setObjectName(QStringLiteral("AdvGrid_Link"));
  AdvGrid_Link->setColumns({{"Name", 0, "名称", 130}, {"Address", 1, "地址", 345}});
  AdvGrid_Link->setRowCount(2);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(AdvGrid_Link);
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(424, 292, 80, 26);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(AdvGrid_Link, &platform::ui::StringGrid::cellDoubleClicked, this,
          &TfrmCommonLink::AdvGrid_LinkDblClickCell);
  OpenAddress = [](std::string_view address) { return platform::shellOpen(address); };
}

void TfrmCommonLink::LoadLinkFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::vector<std::pair<std::string, std::string>> links;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of a CRLF line, which would otherwise end up in the
    // address.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (platform::trimBlanks(line).empty()) continue;
    const std::string text = platform::gbkToUtf8(line);
    const auto comma = text.find(',');
    links.emplace_back(text.substr(0, comma), comma == std::string::npos ? "" : text.substr(comma + 1));
  }
  // At least one data row remains below the header: no links give 2 rows, three links give 4.
  AdvGrid_Link->setRowCount(static_cast<int>(std::max<std::size_t>(links.size(), 1)) + 1);
  for (std::size_t i = 0; i < links.size(); ++i) {
    AdvGrid_Link->setCell(0, static_cast<int>(i) + 1, links[i].first);
    AdvGrid_Link->setCell(1, static_cast<int>(i) + 1, links[i].second);
  }
}

void TfrmCommonLink::AdvGrid_LinkDblClickCell(int row, int /*col*/) {
  if (row < 1 || row >= AdvGrid_Link->rowCount()) return;
  const std::string address = platform::trimBlanks(AdvGrid_Link->cell(1, row));
  // This check must stay ahead of OpenAddress, whose default hands the text to the system shell.
  if (address.empty() || !IsWebAddress(address)) return;
  if (OpenAddress) OpenAddress(address);
}

}  // namespace fxdesk
