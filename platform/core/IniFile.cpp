#include "platform/core/IniFile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/FileIo.h"
#include "platform/core/SettingsNotices.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace platform {

namespace {

std::atomic<std::uint64_t> gLinesVisited{0};
std::atomic<std::uint64_t> gBytesRead{0};
void visited(std::size_t lines) { gLinesVisited.fetch_add(lines, std::memory_order_relaxed); }

// The file is parsed in its on-disk GBK form so that names compare byte for
// byte and untouched lines are written back exactly as they were. Only names
// and values handed to the caller are converted to UTF-8.

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isGbkLead(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive for ASCII letters only; the two bytes of a GBK character
// compare exactly (a trail byte may fall in the ASCII letter range).
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    if (isGbkLead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (foldAscii(a[i]) != foldAscii(b[i])) return false;
      ++i;
    }
  }
  return true;
}

// Profile files trim spaces and tabs only, never other control bytes.
std::string_view trimIni(std::string_view s) { return trimAny(s, " \t"); }

bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back()) return v.substr(1, v.size() - 2);
  return v;
}

enum class LineKind : std::uint8_t { Other, Section, Key };
enum class LineEnd : std::uint8_t { None, Lf, CrLf };

std::string_view lineEndText(LineEnd e) {
  switch (e) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::None:
      break;
  }
  return {};
}

struct Line {
  std::string text;          // raw GBK bytes without the line end
  std::uint32_t nameAt = 0;  // the section or key name (GBK, trimmed) within text
  std::uint32_t nameSize = 0;
  std::uint32_t valueAt = 0;  // key lines: where the value starts (after '=' and blanks)
  // Where the line stands in the file (see Document).
  std::uint32_t place = 0;
  std::uint32_t rank = 0;
  LineKind kind = LineKind::Other;
  LineEnd eol = LineEnd::None;
  bool erased = false;

  std::string_view name() const { return std::string_view(text).substr(nameAt, nameSize); }
};

void parseLine(Line& line) {
  std::string_view t = line.text;
  std::size_t start = 0;
  while (start < t.size() && isBlank(t[start])) ++start;
  if (start == t.size() || t[start] == ';') return;
  const auto setName = [&](std::string_view raw) {
    const std::string_view name = trimIni(raw);
    line.nameAt = static_cast<std::uint32_t>(name.data() - t.data());
    line.nameSize = static_cast<std::uint32_t>(name.size());
  };
  if (t[start] == '[') {
    // The name runs to the last ']' on the line (or the end when there is
    // none); ']' may be the trail byte of a GBK character, so walk characters.
    std::size_t close = std::string_view::npos;
    for (std::size_t i = start + 1; i < t.size();) {
      if (isGbkLead(t[i]) && i + 1 < t.size()) {
        i += 2;
        continue;
      }
      if (t[i] == ']') close = i;
      ++i;
    }
    std::size_t end = close == std::string_view::npos ? t.size() : close;
    line.kind = LineKind::Section;
    setName(t.substr(start + 1, end - start - 1));
    return;
  }
  // '=' (0x3D) never occurs inside a GBK character, so a byte search is safe.
  std::size_t eq = t.find('=', start);
  if (eq == std::string_view::npos) return;
  if (trimIni(t.substr(start, eq - start)).empty()) return;
  line.kind = LineKind::Key;
  setName(t.substr(start, eq - start));
  std::size_t v = eq + 1;
  while (v < t.size() && isBlank(t[v])) ++v;
  line.valueAt = static_cast<std::uint32_t>(v);
}

std::string_view rawValue(const Line& line) {
  return unquote(trimIni(std::string_view(line.text).substr(line.valueAt)));
}

// A name as the file's rules compare it: ASCII letters in one case, the two
// bytes of a GBK character as they are. Two names are the same name exactly
// when their folded forms are equal.
std::string foldName(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size();) {
    if (isGbkLead(out[i]) && i + 1 < out.size()) {
      i += 2;
    } else {
      out[i] = foldAscii(out[i]);
      ++i;
    }
  }
  return out;
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

// A parsed file with an index of its names, so that a key is found without
// walking the lines above it: for each section name (folded) the first
// section of that name, and in it, for each key name, its first line (the
// first of duplicates wins; the keys of a later section of the same name are
// never read). Edits keep the index in step.
//
// `lines` holds the file's lines in their order, then the lines edits add.
// A line stands where (place, rank) puts it: a line of the file at its own
// number with rank 0; a line added after another at that line's place, with
// a rank above every earlier one (a new key follows the last key of its
// section, which the line added before it then is); the lines of a new
// section past the file's lines, each new section at a place of its own.
struct Document {
  static constexpr std::uint32_t npos = std::numeric_limits<std::uint32_t>::max();

  struct Section {
    std::uint32_t header = 0;
    std::uint32_t end = 0;      // one past the section's last line of the file
    std::uint32_t lastKey = 0;  // the section's last key line, or its header
    bool lastKeyKnown = true;
    NameMap<std::uint32_t> keys;  // folded name → the first line of that name
  };

  std::vector<Line> lines;
  std::uint32_t fileLines = 0;
  NameMap<std::uint32_t> sectionByName;  // folded name → sections[...]
  std::vector<Section> sections;
  // A key's later lines of the same name in its section, by its first line.
  std::unordered_multimap<std::uint32_t, std::uint32_t> laterKeys;
  std::uint32_t ranks = 0;        // ranks given to added lines
  std::uint32_t newSections = 0;  // places given to new sections
  std::uint32_t tail = npos;      // the last line still there, when known

  static Document parse(std::string_view bytes) {
    Document doc;
    doc.lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t nl = bytes.find('\n', pos);
      Line& line = doc.lines.emplace_back();
      if (nl == std::string_view::npos) {
        line.text = std::string(bytes.substr(pos));
        pos = bytes.size();
      } else {
        std::size_t end = nl;
        if (end > pos && bytes[end - 1] == '\r') --end;
        line.text = std::string(bytes.substr(pos, end - pos));
        line.eol = end < nl ? LineEnd::CrLf : LineEnd::Lf;
        pos = nl + 1;
      }
      line.place = static_cast<std::uint32_t>(doc.lines.size() - 1);
      parseLine(line);
    }
    doc.fileLines = static_cast<std::uint32_t>(doc.lines.size());
    doc.buildIndex();
    visited(doc.lines.size());
    return doc;
  }

  void buildIndex() {
    Section* current = nullptr;
    for (std::uint32_t i = 0; i < fileLines; ++i) {
      const Line& line = lines[i];
      if (line.kind == LineKind::Section) {
        if (current) current->end = i;
        current = nullptr;
        const auto [at, added] = sectionByName.try_emplace(foldName(line.name()), sections.size());
        if (!added) continue;  // a later section of a name: never read
        current = &sections.emplace_back();
        current->header = current->lastKey = i;
      } else if (line.kind == LineKind::Key && current) {
        const auto [at, added] = current->keys.try_emplace(foldName(line.name()), i);
        if (!added) laterKeys.emplace(at->second, i);
        current->lastKey = i;
      }
    }
    if (current) current->end = fileLines;
    if (fileLines > 0) tail = fileLines - 1;
  }

  const Section* findSection(std::string_view name) const {
    const auto at = sectionByName.find(foldName(name));
    return at == sectionByName.end() ? nullptr : &sections[at->second];
  }
  Section* findSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const Document*>(this)->findSection(name));
  }

  const Line* findKey(std::string_view section, std::string_view key) const {
    visited(1);
    const Section* s = findSection(section);
    if (!s) return nullptr;
    const auto at = s->keys.find(foldName(key));
    return at == s->keys.end() ? nullptr : &lines[at->second];
  }

  // The lines of the file in the section (never those an edit added: only
  // the documents of the cache are listed, and they are never edited).
  template <typename Each>
  void forEachFileLine(const Section& s, Each each) const {
    visited(s.end - s.header);
    for (std::uint32_t i = s.header + 1; i < s.end; ++i) each(lines[i]);
  }

  // ---- edits (names and values in their GBK written form)

  bool before(std::uint32_t a, std::uint32_t b) const {
    return lines[a].place != lines[b].place ? lines[a].place < lines[b].place : lines[a].rank < lines[b].rank;
  }

  std::uint32_t lastKeyOf(Section& s) {
    if (s.lastKeyKnown) return s.lastKey;
    std::uint32_t last = s.header;
    for (const auto& [name, first] : s.keys) {
      if (before(last, first)) last = first;
      const auto [from, to] = laterKeys.equal_range(first);
      for (auto it = from; it != to; ++it)
        if (before(last, it->second)) last = it->second;
    }
    visited(s.keys.size());
    s.lastKey = last;
    s.lastKeyKnown = true;
    return last;
  }

  std::uint32_t lastLine() {
    if (tail != npos || lines.empty()) return tail;
    for (std::uint32_t i = 0; i < lines.size(); ++i)
      if (!lines[i].erased && (tail == npos || before(tail, i))) tail = i;
    visited(lines.size());
    return tail;
  }

  // Adds a line at place with the next rank; its number.
  std::uint32_t addLine(std::string text, std::uint32_t place) {
    Line line;
    line.text = std::move(text);
    line.eol = LineEnd::CrLf;
    line.place = place;
    line.rank = ++ranks;
    parseLine(line);
    lines.push_back(std::move(line));
    return static_cast<std::uint32_t>(lines.size() - 1);
  }

  void setValue(const std::string& s, const std::string& k, const std::string& v) {
    visited(1);
    Section* section = findSection(s);
    if (!section) {
      // A new section goes to the end, set off from what precedes it by one blank line.
      const std::uint32_t place = fileLines + newSections++;
      if (const std::uint32_t last = lastLine(); last != npos) {
        Line& line = lines[last];
        if (line.eol == LineEnd::None) line.eol = LineEnd::CrLf;
        if (!trimIni(line.text).empty()) addLine("", place);
      }
      const std::uint32_t header = addLine("[" + s + "]", place);
      sectionByName[foldName(s)] = static_cast<std::uint32_t>(sections.size());
      Section& added = sections.emplace_back();
      added.header = added.end = header;
      added.lastKey = tail = addLine(k + "=" + v, place);
      added.keys.emplace(foldName(k), added.lastKey);
      return;
    }
    const std::string folded = foldName(k);
    if (const auto at = section->keys.find(folded); at != section->keys.end()) {
      // The key keeps its spelling and the spacing around '='; only the value changes.
      Line& line = lines[at->second];
      line.text = line.text.substr(0, line.valueAt) + v;
      return;
    }
    // A new key follows the last key of the section (or its header).
    const std::uint32_t after = lastKeyOf(*section);
    if (lines[after].eol == LineEnd::None) lines[after].eol = LineEnd::CrLf;
    const std::uint32_t line = addLine(k + "=" + v, lines[after].place);
    if (tail == after) tail = line;
    section->keys.emplace(folded, line);
    section->lastKey = line;
  }

  void erase(std::uint32_t i) {
    lines[i].erased = true;
    if (tail == i) tail = npos;
  }

  // Erases a key: every duplicate of it goes, so that a later one does not
  // surface as the key's value once the first is erased. Says whether a line
  // went.
  bool eraseKey(const std::string& s, const std::string& k) {
    visited(1);
    Section* section = findSection(s);
    if (!section) return false;
    const auto at = section->keys.find(foldName(k));
    if (at == section->keys.end()) return false;
    const std::uint32_t first = at->second;
    section->keys.erase(at);
    std::vector<std::uint32_t> gone{first};
    const auto [from, to] = laterKeys.equal_range(first);
    for (auto it = from; it != to; ++it) gone.push_back(it->second);
    laterKeys.erase(first);
    for (std::uint32_t i : gone) {
      erase(i);
      if (section->lastKey == i) section->lastKeyKnown = false;
    }
    return true;
  }

  // Erases every section of the name with all its lines, duplicates
  // included. Says whether a line went.
  bool eraseSection(const std::string& s) {
    const std::string folded = foldName(s);
    bool changed = false;
    bool inside = false;
    forEachInOrder([&](std::uint32_t i) {
      const Line& line = lines[i];
      if (line.kind == LineKind::Section) inside = foldName(line.name()) == folded;
      if (inside) {
        erase(i);
        changed = true;
      }
    });
    sectionByName.erase(folded);
    return changed;
  }

  // Each line still there, in the file's order.
  template <typename Each>
  void forEachInOrder(Each each) const {
    visited(lines.size());
    std::vector<std::uint32_t> added;
    for (std::uint32_t i = fileLines; i < lines.size(); ++i) added.push_back(i);
    std::sort(added.begin(), added.end(), [&](std::uint32_t a, std::uint32_t b) { return before(a, b); });
    std::size_t next = 0;
    const auto addedUpTo = [&](std::uint32_t place) {
      for (; next < added.size() && lines[added[next]].place <= place; ++next)
        if (!lines[added[next]].erased) each(added[next]);
    };
    for (std::uint32_t i = 0; i < fileLines; ++i) {
      if (!lines[i].erased) each(i);
      addedUpTo(i);
    }
    addedUpTo(npos);
  }

  std::string serialize() const {
    std::string out;
    forEachInOrder([&](std::uint32_t i) {
      out += lines[i].text;
      out += lineEndText(lines[i].eol);
    });
    return out;
  }
};

// What a file was parsed from: a change of any of these (or a write of this
// process) means it must be parsed again.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  mode_t mode = 0;
  timespec modified{};
  timespec changed{};
  std::uint64_t writes = 0;  // atomicWriteCount() when it was taken

  static FileIdentity of(const std::filesystem::path& path) {
    FileIdentity id;
    id.writes = atomicWriteCount();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mode = st.st_mode;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
  }
  bool operator==(const FileIdentity& o) const {
    auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size && mode == o.mode &&
           same(modified, o.modified) && same(changed, o.changed) && writes == o.writes;
  }
  // A file's times tick coarsely: a change written soon after the file was
  // read may leave them as they were. Only a file whose last change lies
  // well before the read can be known unchanged by its times alone.
  bool settledBefore(const timespec& read) const {
    const std::int64_t last = std::max(modified.tv_sec, changed.tv_sec);
    return last + 2 < static_cast<std::int64_t>(read.tv_sec);
  }
};

timespec wallClock() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// Whether the bytes are text a settings file may hold: GBK without control
// bytes other than tabs and line ends. Random or binary bytes are not.
bool isSettingsText(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) return false;
  }
  return isAscii(bytes) || gbkToUtf8Strict(bytes).has_value();
}

// The file's bytes for parsing: Failed when it cannot be read, TooLarge (and
// nothing read) when it is no settings file by its size, which is taken
// unless the caller has just taken it.
enum class Loaded { Ok, Missing, Failed, TooLarge };

Loaded loadBytes(const std::filesystem::path& path, std::string& bytes,
                 std::optional<std::uintmax_t> knownSize = std::nullopt) {
  bytes.clear();
  std::error_code ec;
  const std::uintmax_t size = knownSize ? *knownSize : std::filesystem::file_size(path, ec);
  if (!ec && size > IniFile::kMaxSettingsBytes) return Loaded::TooLarge;
  switch (readFileBytes(path, bytes)) {
    case FileReadStatus::Ok:
      gBytesRead.fetch_add(bytes.size(), std::memory_order_relaxed);
      // The file may have grown since its size was taken.
      return bytes.size() > IniFile::kMaxSettingsBytes ? Loaded::TooLarge : Loaded::Ok;
    case FileReadStatus::Missing:
      return Loaded::Missing;
    case FileReadStatus::Failed:
      break;
  }
  return Loaded::Failed;
}

}  // namespace

struct IniFile::Cache {
  std::mutex mutex;
  std::shared_ptr<const Document> document;
  std::string bytes;  // what the document was parsed from
  FileIdentity identity;
  timespec readAt{};  // when the bytes were last known to be the file's
  bool tooLargeReported = false;
  bool damagedReported = false;
  int holds = 0;                         // Hold objects alive
  std::shared_ptr<const Document> held;  // the picture the holds read
};

namespace {

// The file as it is on disk now, parsed at most once per change of it. The
// report goes out after the lock is released: the sink may show a box.
std::shared_ptr<const Document> documentOnDisk(const std::filesystem::path& path, IniFile::Cache& cache) {
  const FileIdentity now = FileIdentity::of(path);
  bool reportTooLarge = false;
  bool reportDamaged = false;
  std::shared_ptr<const Document> document;
  {
    std::lock_guard lock(cache.mutex);
    const bool sameIdentity = cache.document && cache.identity == now;
    if (sameIdentity && now.settledBefore(cache.readAt)) return cache.document;
    const timespec readAt = wallClock();
    std::string bytes;
    const Loaded loaded =
        now.exists ? loadBytes(path, bytes, static_cast<std::uintmax_t>(now.size)) : Loaded::Missing;
    if (sameIdentity && loaded == Loaded::Ok && bytes == cache.bytes) {
      cache.readAt = readAt;
      return cache.document;
    }
    if (loaded == Loaded::TooLarge && !cache.tooLargeReported) {
      cache.tooLargeReported = true;
      reportTooLarge = true;
    }
    if (loaded == Loaded::Ok && !cache.damagedReported && !isSettingsText(bytes)) {
      cache.damagedReported = true;
      reportDamaged = true;
    }
    cache.document =
        std::make_shared<const Document>(loaded == Loaded::Ok ? Document::parse(bytes) : Document{});
    cache.bytes = loaded == Loaded::Ok ? std::move(bytes) : std::string();
    cache.identity = now;
    cache.readAt = readAt;
    document = cache.document;
  }
  if (reportTooLarge) reportSettingsFileTooLarge(path);
  if (reportDamaged) reportSettingsFileDamaged(path);
  return document;
}

// The document the object's reads see: the held picture under a hold, else
// the file as it is on disk now.
std::shared_ptr<const Document> currentDocument(const std::filesystem::path& path, IniFile::Cache& cache) {
  {
    std::lock_guard lock(cache.mutex);
    if (cache.held) return cache.held;
  }
  auto document = documentOnDisk(path, cache);
  std::lock_guard lock(cache.mutex);
  if (cache.holds > 0 && !cache.held) cache.held = document;
  return document;
}

void forgetHeldPicture(IniFile::Cache& cache) {
  std::lock_guard lock(cache.mutex);
  cache.held.reset();
}

// The value of the key as the caller sees it (UTF-8), or nullopt when absent.
std::optional<std::string> lookup(const Document& doc, std::string_view section, std::string_view key) {
  auto s = utf8ToGbkStrict(section);
  auto k = utf8ToGbkStrict(key);
  if (!s || !k) return std::nullopt;  // no such name can be in a GBK file
  const Line* line = doc.findKey(*s, *k);
  if (!line) return std::nullopt;
  return gbkToUtf8(rawValue(*line));
}

// Read-modify-write cycles of this process are serialised so that two
// threads writing the same file do not lose each other's change.
std::mutex& writeMutex() {
  static std::mutex m;
  return m;
}

bool hasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

// Names that would not read back as themselves are refused: line breaks
// would inject lines, and surrounding blanks are trimmed away on reading.
std::optional<std::string> sectionForWriting(std::string_view section) {
  if (section.empty() || hasLineBreakOrNul(section) || trimIni(section).size() != section.size())
    return std::nullopt;
  return utf8ToGbkStrict(section);
}

std::optional<std::string> keyForWriting(std::string_view key) {
  if (key.empty() || hasLineBreakOrNul(key) || trimIni(key).size() != key.size() ||
      key.find('=') != key.npos || key.front() == ';' || key.front() == '[')
    return std::nullopt;
  return utf8ToGbkStrict(key);
}

// A value whose surrounding blanks or quotes would be stripped on reading is
// written inside double quotes, so that it reads back unchanged.
std::optional<std::string> valueForWriting(std::string_view value) {
  if (hasLineBreakOrNul(value)) return std::nullopt;
  auto gbk = utf8ToGbkStrict(value);
  if (!gbk) return std::nullopt;
  bool needsQuotes = trimIni(value).size() != value.size() || unquote(value).size() != value.size();
  if (needsQuotes) return "\"" + *gbk + "\"";
  return gbk;
}

std::optional<long long> parseInteger(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 1 && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  unsigned long long magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  long long value;
  if (base == 16) {
    // Hexadecimal spells the 32 bits: "$FFFFFFFF" is -1.
    if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  } else {
    if (magnitude > 0x80000000ull) return std::nullopt;
    value = static_cast<long long>(magnitude);
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

std::optional<double> parseFloat(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Plain decimal notation only: no "inf", "nan" or hexadecimal floats.
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != s.npos) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The lines of the bytes that are settings text, in their order: what a
// damaged file holds that a reader can still take.
std::string settingsLinesOf(std::string_view bytes) {
  std::string kept;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t nl = bytes.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? bytes.size() : nl + 1;
    const std::string_view line = bytes.substr(pos, end - pos);
    if (isSettingsText(line)) kept.append(line);
    pos = end;
  }
  return kept;
}

// A read-modify-write of the file under the write lock: change takes the
// parsed file and says whether it changed it; only then is the file written.
// A file that cannot be read (or is too large) is never written; a missing
// one is written when missingIsEmpty, else left missing. With dropDamage, a
// file whose bytes are no settings text is written anew from its lines
// that are (and the change), even when the change leaves it as it was. A
// failure is reported once the lock is released (the sink may show a box).
template <typename Change>
bool rewrite(const std::filesystem::path& path, bool missingIsEmpty, Change change, bool dropDamage = false) {
  bool ok = true;
  {
    std::lock_guard lock(writeMutex());
    std::string bytes;
    switch (loadBytes(path, bytes)) {
      case Loaded::Missing:
        if (!missingIsEmpty) return true;
        [[fallthrough]];
      case Loaded::Ok: {
        const bool mend = dropDamage && !isSettingsText(bytes);
        if (mend) bytes = settingsLinesOf(bytes);
        Document doc = Document::parse(bytes);
        const bool changed = change(doc);
        ok = !(changed || mend) || writeFileAtomically(path, doc.serialize());
        break;
      }
      case Loaded::Failed:
      case Loaded::TooLarge:
        ok = false;
        break;
    }
  }
  if (!ok) reportSettingsWriteFailed(path);
  return ok;
}

template <typename Erase>
bool eraseLines(const std::filesystem::path& path, Erase erase) {
  return rewrite(path, false, erase);
}

// Adds a name read from the file (GBK) to out, as UTF-8, unless a name that
// the file's rules take as the same is in seen already (folded names).
void addDistinctName(std::unordered_set<std::string, NameHash, std::equal_to<>>& seen,
                     std::vector<std::string>& out, std::string_view name) {
  if (seen.insert(foldName(name)).second) out.push_back(gbkToUtf8(name));
}

}  // namespace

IniFile::Work IniFile::work() {
  return {gLinesVisited.load(std::memory_order_relaxed), gBytesRead.load(std::memory_order_relaxed)};
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)), cache_(std::make_unique<Cache>()) {}

IniFile::Hold::Hold(const IniFile& file) : cache_(*file.cache_) {
  std::lock_guard lock(cache_.mutex);
  ++cache_.holds;
}

IniFile::Hold::~Hold() {
  std::lock_guard lock(cache_.mutex);
  if (--cache_.holds == 0) cache_.held.reset();
}

IniFile::~IniFile() = default;

IniFile::IniFile(const IniFile& other) : path_(other.path_), cache_(std::make_unique<Cache>()) {}

IniFile& IniFile::operator=(const IniFile& other) {
  if (this != &other) {
    path_ = other.path_;
    cache_ = std::make_unique<Cache>();
  }
  return *this;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = lookup(*currentDocument(path_, *cache_), section, key);
  return v ? std::move(*v) : std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
  auto text = lookup(*currentDocument(path_, *cache_), section, key);
  auto v = text ? parseInteger(*text) : std::nullopt;
  return v ? static_cast<int>(*v) : def;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def, int lo, int hi) const {
  auto text = lookup(*currentDocument(path_, *cache_), section, key);
  if (!text || trimIni(*text).empty()) return def;
  auto v = parseInteger(*text);
  if (v && *v >= lo && *v <= hi) return static_cast<int>(*v);
  reportBadSettingsValue(path_, section, key, *text);
  return def;
}

int IniFile::highestKeyNumber(std::string_view section,
                              std::initializer_list<std::string_view> prefixes) const {
  return highestKeyNumberUpTo(keys(section), prefixes, std::numeric_limits<int>::max());
}

int IniFile::highestKeyNumberUpTo(const std::vector<std::string>& sectionKeys,
                                  std::initializer_list<std::string_view> prefixes, int limit) {
  int highest = -1;
  for (const std::string& key : sectionKeys) {
    for (std::string_view prefix : prefixes) {
      if (key.size() <= prefix.size() || !sameName(std::string_view(key).substr(0, prefix.size()), prefix))
        continue;
      const std::string_view digits = std::string_view(key).substr(prefix.size());
      if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
      int n = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (ec == std::errc() && end == digits.data() + digits.size() && n <= limit)
        highest = std::max(highest, n);
    }
  }
  return highest;
}

int IniFile::readCount(std::string_view section, std::string_view countKey,
                       std::initializer_list<std::string_view> prefixes, int first, int def) const {
  // One picture of the file for the count, the keys and the report.
  const Hold onePicture(*this);
  const int count = readInteger(section, countKey, def);
  // A numbered key far beyond the number of keys the section holds leaves a
  // gap larger than the whole list: no list written by the program has one,
  // a hand-edited one has a few, and counting up to it would walk absent keys
  // by the billion. Such keys do not reach the count, so a reader never walks
  // more than kCountGap entries beyond the section's own size.
  constexpr std::size_t kCountGap = 64;
  const std::vector<std::string> sectionKeys = keys(section);
  const int limit = static_cast<int>(std::min<std::size_t>(sectionKeys.size() + kCountGap,
                                                           std::numeric_limits<int>::max() / 2)) +
                    first;
  const int present = std::max(0, highestKeyNumberUpTo(sectionKeys, prefixes, limit) - first + 1);
  if (count <= present || count <= def) return count;
  reportBadSettingsValue(path_, section, countKey, readString(section, countKey));
  return std::max(present, def);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  auto text = lookup(*currentDocument(path_, *cache_), section, key);
  auto v = text ? parseInteger(*text) : std::nullopt;
  return v ? *v != 0 : def;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const {
  auto text = lookup(*currentDocument(path_, *cache_), section, key);
  auto v = text ? parseFloat(*text) : std::nullopt;
  return v ? *v : def;
}

namespace {

struct EncodedValue {
  std::string section, key, value;
};

}  // namespace

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  return writeStrings({{std::string(section), std::string(key), std::string(value)}});
}

bool IniFile::writeStrings(const std::vector<Value>& values) { return replaceKeys({}, values); }

bool IniFile::writeStringsMendingDamage(const std::vector<Value>& values) {
  return rewriteKeys({}, values, true);
}

bool IniFile::replaceKeys(const std::vector<Key>& erase, const std::vector<Value>& values) {
  return rewriteKeys(erase, values, false);
}

bool IniFile::rewriteKeys(const std::vector<Key>& erase, const std::vector<Value>& values, bool dropDamage) {
  std::vector<std::pair<std::string, std::string>> gone;
  gone.reserve(erase.size());
  for (const Key& key : erase) {
    auto s = utf8ToGbkStrict(key.section);
    auto k = utf8ToGbkStrict(key.key);
    if (s && k) gone.emplace_back(std::move(*s), std::move(*k));  // else no such name can be in the file
  }
  std::vector<EncodedValue> encoded;
  encoded.reserve(values.size());
  for (const Value& value : values) {
    auto s = sectionForWriting(value.section);
    auto k = keyForWriting(value.key);
    auto v = valueForWriting(value.value);
    if (!s || !k || !v) return false;
    encoded.push_back({std::move(*s), std::move(*k), std::move(*v)});
  }

  forgetHeldPicture(*cache_);
  return rewrite(
      path_, true,
      [&](Document& doc) {
        for (const auto& [s, k] : gone) doc.eraseKey(s, k);
        for (const EncodedValue& e : encoded) doc.setValue(e.section, e.key, e.value);
        return true;
      },
      dropDamage);
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  return writeString(section, key, value ? "1" : "0");
}

bool IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return false;
  return writeString(section, key, std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

bool IniFile::eraseKey(std::string_view section, std::string_view key) {
  auto s = utf8ToGbkStrict(section);
  auto k = utf8ToGbkStrict(key);
  if (!s || !k) return true;  // no such name can be in the file

  forgetHeldPicture(*cache_);
  return eraseLines(path_, [&](Document& doc) { return doc.eraseKey(*s, *k); });
}

bool IniFile::eraseSection(std::string_view section) {
  auto s = utf8ToGbkStrict(section);
  if (!s) return true;

  forgetHeldPicture(*cache_);
  return eraseLines(path_, [&](Document& doc) { return doc.eraseSection(*s); });
}

std::vector<std::string> IniFile::sections() const {
  const auto document = currentDocument(path_, *cache_);
  const Document& doc = *document;
  std::unordered_set<std::string, NameHash, std::equal_to<>> seen;
  std::vector<std::string> out;
  visited(doc.fileLines);
  for (std::uint32_t i = 0; i < doc.fileLines; ++i)
    if (doc.lines[i].kind == LineKind::Section) addDistinctName(seen, out, doc.lines[i].name());
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  auto s = utf8ToGbkStrict(section);
  if (!s) return {};
  const auto document = currentDocument(path_, *cache_);
  const Document& doc = *document;
  const Document::Section* found = doc.findSection(*s);
  if (!found) return {};
  std::unordered_set<std::string, NameHash, std::equal_to<>> seen;
  std::vector<std::string> out;
  doc.forEachFileLine(*found, [&](const Line& line) {
    if (line.kind == LineKind::Key) addDistinctName(seen, out, line.name());
  });
  return out;
}

bool IniFile::sectionExists(std::string_view section) const {
  auto s = utf8ToGbkStrict(section);
  return s && currentDocument(path_, *cache_)->findSection(*s) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
  return lookup(*currentDocument(path_, *cache_), section, key).has_value();
}

}  // namespace platform
