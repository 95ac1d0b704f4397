#pragma once
// Whole-file reads that tell a missing file from one that cannot be read, and
// whole-file writes that replace a file atomically: a crash or a full disk
// leaves either the old or the new contents, never a mixture.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FileReadStatus { Ok, Missing, Failed };

// The file's bytes into out (emptied first). Missing: no such file; Failed:
// it exists but is not a regular file or cannot be read (out then holds what
// was read before the read failed).
FileReadStatus readFileBytes(const std::filesystem::path& path, std::string& out);
// What readFileBytes would say, without reading the file.
FileReadStatus fileReadStatus(const std::filesystem::path& path);

// Writes the whole file through a temporary file in the same folder, fsync and
// a rename. A symbolic link is followed so that the link itself stays in
// place; the old file's permissions are kept; a file without write permission
// is left untouched and false returned. False on any failure, with the old
// file as it was.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data);

// Writes data into a new file in folder that only this user may read or
// write, named prefix + a unique part + suffix. The path, or empty when the
// file could not be made or written (nothing is left behind then).
std::filesystem::path writePrivateFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view suffix, std::string_view data);

// How many files writeFileAtomically has replaced in this process so far: a
// reader that keeps what it parsed reads again once this changed.
std::uint64_t atomicWriteCount();

// Removes the temporary files that writeFileAtomically left in folder (and,
// when recursive, in the folders below it) because its process was killed in
// the middle of a write; those of a process still running are kept. Returns
// how many were removed.
int removeInterruptedWrites(const std::filesystem::path& folder, bool recursive = false);

// The lines of a text: CR LF, LF or a lone CR end a line; a line end at the
// very end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// A GBK text file's lines as UTF-8 (lines empty unless Ok).
FileReadStatus readGbkLines(const std::filesystem::path& path, std::vector<std::string>& lines);
// Writes the UTF-8 lines as GBK, each followed by CR LF, with
// writeFileAtomically. False, with nothing written, when a line holds a line
// break or a character GBK cannot hold.
bool writeGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace platform
