#pragma once
// Prints a text file as it stands on disk (GBK, one line a line) in a fixed
// font. With a printer configured the job goes to the default printer;
// without one, or when asked to, the pages go to a PDF file instead.

#include <filesystem>
#include <string>

namespace platform::printer {

struct PrintResult {
  bool ok = false;
  bool toPdf = false;
  std::filesystem::path pdfFile;  // when toPdf
  std::string error;              // UTF-8, when !ok
};

// pdfFile: where the PDF goes when no printer is configured (or forcePdf).
PrintResult PrintTextFile(const std::filesystem::path& file, const std::filesystem::path& pdfFile,
                          bool forcePdf = false);

}  // namespace platform::printer
