/*
 * Reads a whole text file into lines and draws them down the page, through a printer or into a
 * PDF. Reading comes before the printer is set up, so an unreadable file starts no job. Each early
 * return leaves ok false with error filled.
 */
#include "platform/printer/TextPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <vector>

#include "platform/core/FileIo.h"

namespace platform::printer {

PrintResult PrintTextFile(const std::filesystem::path& file, const std::filesystem::path& pdfFile,
                          bool forcePdf) {
  PrintResult result;
  std::vector<std::string> lines;
  const FileReadStatus status = readGbkLines(file, lines);
  if (status != FileReadStatus::Ok) {
    result.error = status == FileReadStatus::Missing ? "没有可打印的文件：" + file.string()
                                                     : "文件无法读取：" + file.string();
    return result;
  }
  QPrinter printer(QPrinter::HighResolution);
  const bool havePrinter = !forcePdf && !QPrinterInfo::defaultPrinter().isNull();
  if (!havePrinter) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfFile.string()));
    result.toPdf = true;
    result.pdfFile = pdfFile;
  }
  printer.setDocName(QString::fromStdString(file.filename().string()));
  QPainter painter;
  // Output format and file name are set before this, because begin starts the job.
  if (!painter.begin(&printer)) {
    result.error = "打印机无法开始打印。";
    return result;
  }
  QFont font("monospace");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(9);
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int lineHeight = metrics.lineSpacing();
  // drawText takes y as the baseline, so the first line sits one ascent down.
  int y = metrics.ascent();
  for (const auto& line : lines) {
    // Tested before drawing, so no blank page follows the last line. With ascent 80, descent 20
    // and height 1000, a baseline at 980 still fits and 1080 starts a page.
    if (y + metrics.descent() > page.height()) {
      printer.newPage();
      y = metrics.ascent();
    }
    painter.drawText(0, y, QString::fromStdString(line));
    y += lineHeight;
  }
  result.ok = painter.end();
  if (!result.ok) result.error = "打印失败。";
  return result;
}

}  // namespace platform::printer
