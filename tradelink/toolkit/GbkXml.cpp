#include "tradelink/toolkit/GbkXml.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"

namespace fxdesk {

namespace {

XmlFileResult fail(XmlFileStatus status, const std::filesystem::path& file, std::string what) {
  return {status, file.filename().string() + ": " + what};
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Encoding named by the declaration at the start of the bytes (ASCII in every
// encoding we read), lower-cased; empty when there is none.
std::string declaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return {};
  const auto end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view decl = bytes.substr(0, end);
  const auto key = decl.find("encoding");
  if (key == std::string_view::npos) return {};
  auto quote = decl.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return {};
  const auto close = decl.find(decl[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  return lowerAscii(decl.substr(quote + 1, close - quote - 1));
}

bool isUtf8Name(const std::string& name) { return name == "utf-8" || name == "utf8"; }

}  // namespace

XmlFileResult LoadGbkXml(const std::filesystem::path& file, pugi::xml_document& doc) {
  doc.reset();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return fail(XmlFileStatus::Missing, file, "file not found");
  // A folder under the file's name opens but throws on the first read.
  if (!std::filesystem::is_regular_file(file, ec)) return fail(XmlFileStatus::Unreadable, file, "not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(XmlFileStatus::Unreadable, file, "cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(XmlFileStatus::Unreadable, file, "cannot be read");

  std::string utf8;
  if (isUtf8Name(declaredEncoding(bytes))) {
    // A file saved in UTF-8 by hand: take it when every character has a GBK
    // form, since it is written back in GBK.
    if (!platform::utf8ToGbkStrict(bytes))
      return fail(XmlFileStatus::BadEncoding, file, "not valid UTF-8 text");
    utf8 = std::move(bytes);
  } else {
    auto converted = platform::gbkToUtf8Strict(bytes);
    if (!converted) return fail(XmlFileStatus::BadEncoding, file, "not valid GBK text");
    utf8 = std::move(*converted);
  }

  const unsigned options = pugi::parse_default | pugi::parse_declaration;
  pugi::xml_parse_result parsed = doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    doc.reset();
    return fail(XmlFileStatus::Malformed, file,
                std::string("damaged XML (") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset) + ")");
  }
  return {};
}

void SetXmlDeclaration(pugi::xml_document& doc, std::string_view encoding) {
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_declaration) {
      doc.remove_child(node);
      break;
    }
  }
  pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = std::string(encoding).c_str();
}

XmlFileResult SaveGbkXml(const std::filesystem::path& file, const pugi::xml_document& doc) {
  std::ostringstream text;
  // The bytes are GBK whatever the file was read from: a declaration that
  // names UTF-8 (a file saved so by hand) is written naming GBK, or the file
  // would not read again.
  pugi::xml_node declaration = doc.first_child();
  if (declaration.type() == pugi::node_declaration &&
      isUtf8Name(lowerAscii(declaration.attribute("encoding").value()))) {
    pugi::xml_document copy;
    copy.reset(doc);
    copy.first_child().attribute("encoding") = "gbk";
    copy.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
  } else {
    doc.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
  }
  auto gbk = platform::utf8ToGbkStrict(text.str());
  if (!gbk) return fail(XmlFileStatus::BadEncoding, file, "text without a GBK form");

  // Replaced whole through a temporary file of its own (a crash leaves the
  // old or the new file, and a leftover the next start removes); a file
  // without write permission is left as it is.
  if (!platform::writeFileAtomically(file, *gbk))
    return fail(XmlFileStatus::Unreadable, file, "文件无法写入，原内容未改动");
  return {};
}

}  // namespace fxdesk
