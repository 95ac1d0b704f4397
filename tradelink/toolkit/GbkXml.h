#pragma once
// XML option files on disk: GBK bytes with an XML declaration that says so.
// pugixml reads and writes UTF-8 only, so the whole file is converted on load
// and on save; the declaration node is kept as it is in the document.
//
// A file that is not well-formed, or whose bytes are not valid in its
// encoding, is refused as a whole: the caller never gets a partly read
// document.

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace fxdesk {

enum class XmlFileStatus {
  Ok,
  Missing,      // the file does not exist
  Unreadable,   // it exists but cannot be read
  BadEncoding,  // bytes that are not valid GBK (or UTF-8 when it declares that)
  Malformed,    // not well-formed XML
};

struct XmlFileResult {
  XmlFileStatus status = XmlFileStatus::Ok;
  std::string message;  // what is wrong and where, for the status line and the log
  explicit operator bool() const { return status == XmlFileStatus::Ok; }
};

// Loads the file into doc (emptied first; left empty on failure).
XmlFileResult LoadGbkXml(const std::filesystem::path& file, pugi::xml_document& doc);

// Adds the declaration <?xml version="1.0" encoding="..."?> in front of the
// document, replacing one that is there.
void SetXmlDeclaration(pugi::xml_document& doc, std::string_view encoding);

// Writes the document indented, in GBK (a declaration naming UTF-8 is written
// naming GBK). The file is replaced only once the
// whole text is written (through a temporary file beside it), so a failed save
// leaves the old file as it was. Fails when a text has no GBK form.
XmlFileResult SaveGbkXml(const std::filesystem::path& file, const pugi::xml_document& doc);

}  // namespace fxdesk
