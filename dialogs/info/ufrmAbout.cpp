/*
 * Builds a fixed-size borderless about box whose texts come from constants, apart from the
 * version, which is read from the program path given to the constructor. A click on the link or on
 * the OK button leaves through a signal connected there, the link by way of OpenAddress, which can
 * be replaced. Having no title bar, the box is moved by the two mouse handlers, which share
 * systemMove_ and dragOffset_.
 */
#include "dialogs/info/ufrmAbout.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

#include "dialogs/ModalResults.h"
#include "platform/core/System.h"
#include "platform/ui/DefaultFont.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

TfrmAbout::TfrmAbout(const std::filesystem::path& program, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QStringLiteral("关于"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(380, 200);
  setStyleSheet(
      QStringLiteral("QDialog#frmAbout { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                     "stop:0 #dfe9f5, stop:1 #a9c3e3); border: 1px solid #4a6b93; }"));
  // The background picture; a press on it (or on any free spot) drags the
  // borderless box.
  imgMG = new QLabel(this);
  imgMG->setObjectName(QStringLiteral("imgMG"));
  // Inset by one pixel on each side so that the style sheet's border stays visible: 380 x 200
  // leaves a 378 x 198 picture. Labels created later stack above this one.
  imgMG->setGeometry(1, 1, width() - 2, height() - 2);
  QLinearGradient fade(0, 0, 0, imgMG->height());
  fade.setColorAt(0, QColor(0xdf, 0xe9, 0xf5));
  fade.setColorAt(1, QColor(0xa9, 0xc3, 0xe3));
  QPixmap picture(imgMG->size());
  QPainter painter(&picture);
  painter.fillRect(picture.rect(), fade);
  painter.setPen(QColor(255, 255, 255, 90));
  // Nine circles, radius 60 to 380 in steps of 40, centred above the top edge so that only their
  // lower arcs show.
  for (int r = 60; r < 400; r += 40) painter.drawEllipse(QPoint(picture.width() - 40, -20), r, r);
  painter.end();
  imgMG->setPixmap(picture);
  auto* name = new QLabel(QString::fromUtf8(kAboutProductName), this);
  QFont big = font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  name->setFont(big);
  name->setGeometry(24, 24, 340, 36);
  auto* lbl3 = new QLabel(QStringLiteral("版本："), this);
  lbl3->setGeometry(24, 76, 48, 20);
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setGeometry(72, 76, 200, 20);
  lblVersion->setText(QString::fromStdString(TToolKit::GetFileVersion(program)));
  auto* notice = new QLabel(QString::fromUtf8(kAboutLegalNotice), this);
  notice->setWordWrap(true);
  notice->setGeometry(24, 104, 332, 36);
  lbl5 = new QLabel(this);
  lbl5->setObjectName(QStringLiteral("lbl5"));
  // The href "x" only makes the text a link: lbl5Click ignores it and opens kAboutWebAddress.
  lbl5->setText(
      QStringLiteral("<a href=\"x\" style=\"color:blue\">%1</a>").arg(QString::fromUtf8(kAboutWebAddress)));
  lbl5->setCursor(Qt::PointingHandCursor);
  lbl5->setGeometry(24, 150, 240, 20);
  connect(lbl5, &QLabel::linkActivated, this, &TfrmAbout::lbl5Click);
  btn1 = new QPushButton(QStringLiteral("确定"), this);
  btn1->setObjectName(QStringLiteral("btn1"));
  btn1->setFlat(true);
  btn1->setGeometry(284, 160, 75, 26);
  connect(btn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  OpenAddress = [](std::string_view address) { return platform::shellOpen(address); };
}

void TfrmAbout::lbl5Click() {
  if (OpenAddress) OpenAddress(kAboutWebAddress);
}

// The borderless box is dragged by any free spot.
void TfrmAbout::mousePressEvent(QMouseEvent* event) {
  // The window system moves the box where it can; by hand otherwise.
  systemMove_ =
      event->button() == Qt::LeftButton && windowHandle() != nullptr && windowHandle()->startSystemMove();
  // Pressed at (500,300) with the box at (400,200), the offset is (100,100); a move to (520,310)
  // then puts the box at (420,210).
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmAbout::mouseMoveEvent(QMouseEvent* event) {
  // While the window system does the moving, a second move from here would compete with it.
  if (!systemMove_ && (event->buttons() & Qt::LeftButton))
    move(event->globalPosition().toPoint() - dragOffset_);
}

}  // namespace fxdesk
