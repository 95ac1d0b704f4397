// Lists the top-level windows of the given programs' processes on the X
// screen ($DISPLAY), as a trader would see them, in one consistent reading:
// the server is grabbed while the windows are read, so no window changes,
// goes or comes between the list and what is read of each window (one gone
// all the same, an error for it, is left out).
//
//   client_windows [--serve] <program file>...
//
// Prints a line per window whose process (its _NET_WM_PID) runs one of the
// program files, its fields separated by the unit separator (0x1f, which
// no field holds; a field may be empty):
// - id (decimal, as xdotool writes it),
// - process id,
// - program (the name of the program file the process runs),
// - map state (viewable, unviewable or unmapped),
// - override-redirect (0 or 1),
// - kind (the first _NET_WM_WINDOW_TYPE without its prefix, NONE without one),
// - geometry (WxH+X+Y, on the screen),
// - class (WM_CLASS's second string),
// - title (_NET_WM_NAME, else WM_NAME, else empty).
// Windows a window manager put into its frames are found under them. A
// program file that is not there (yet) runs in no process.
//
// With --serve it stays, connected, and reads the windows again for each
// line on its standard input, each listing ended by an empty line, until
// the input ends: a test that looks at the screen several times a second
// starts no process for each look. Exits with 1 when the display cannot be
// opened or is lost.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto reply = Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  auto reply = Own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// The property's value as bytes (empty when the window has none); false
// when the window is gone.
bool Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::string& value) {
  xcb_generic_error_t* error = nullptr;
  auto reply = Own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), &error));
  if (error != nullptr) {
    std::free(error);
    return false;
  }
  value.clear();
  if (reply && reply->format != 0)
    value.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                 xcb_get_property_value_length(reply.get()));
  return reply != nullptr;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
  auto reply = Own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!reply) return {};
  const xcb_window_t* first = xcb_query_tree_children(reply.get());
  return {first, first + xcb_query_tree_children_length(reply.get())};
}

// A separator or line end inside a field would break the line.
std::string OneField(std::string text) {
  for (char& ch : text)
    if (ch == '\x1f' || ch == '\n' || ch == '\r' || ch == '\0') ch = ' ';
  return text;
}

// Which processes run one of the programs, by their executable, as they
// are at one reading.
class TPrograms {
 public:
  explicit TPrograms(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      std::error_code error;
      fs::path program = fs::canonical(file, error);
      if (!error) programs_.push_back(std::move(program));
    }
  }
  bool Any() const { return !programs_.empty(); }
  // The program the process runs; empty when none of them.
  const std::string& Of(std::uint32_t pid) {
    auto [known, added] = runs_.try_emplace(pid);
    if (added) {
      std::error_code error;
      const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
      for (const fs::path& program : programs_)
        if (!error && exe == program) known->second = program.filename().string();
    }
    return known->second;
  }

 private:
  std::vector<fs::path> programs_;
  std::map<std::uint32_t, std::string> runs_;
};

struct TScreen {
  xcb_connection_t* c;
  xcb_window_t root;
  xcb_atom_t pid, name, utf8, type;
};

enum class TSeen { Gone, NoProgram, Program };

// Prints the window when it is one of the programs'. Whether it belongs to
// a program at all (it has _NET_WM_PID), or is gone.
TSeen Describe(const TScreen& s, xcb_window_t w, TPrograms& programs) {
  xcb_connection_t* c = s.c;
  std::string value;
  if (!Property(c, w, s.pid, XCB_ATOM_CARDINAL, value)) return TSeen::Gone;
  if (value.size() < 4) return TSeen::NoProgram;
  std::uint32_t pid = 0;
  std::memcpy(&pid, value.data(), sizeof pid);
  const std::string& program = programs.Of(pid);
  if (program.empty()) return TSeen::Program;

  auto attributes = Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  auto geometry = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  if (!attributes || !geometry) return TSeen::Gone;
  auto place =
      Own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, s.root, 0, 0), nullptr));
  if (!place) return TSeen::Gone;

  std::string kind = "NONE";
  if (!Property(c, w, s.type, XCB_ATOM_ATOM, value)) return TSeen::Gone;
  if (value.size() >= 4) {
    xcb_atom_t first = XCB_ATOM_NONE;
    std::memcpy(&first, value.data(), sizeof first);
    kind = AtomName(c, first);
    constexpr std::string_view prefix = "_NET_WM_WINDOW_TYPE_";
    if (kind.rfind(prefix, 0) == 0) kind.erase(0, prefix.size());
  }
  std::string windowClass;
  if (!Property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value)) return TSeen::Gone;
  // "instance\0class\0"
  if (const std::size_t end = value.find('\0'); end != std::string::npos)
    windowClass = value.substr(end + 1, value.find('\0', end + 1) - end - 1);
  std::string title;
  if (!Property(c, w, s.name, s.utf8, title)) return TSeen::Gone;
  if (title.empty() && !Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, title)) return TSeen::Gone;

  const char* mapState = attributes->map_state == XCB_MAP_STATE_VIEWABLE     ? "viewable"
                         : attributes->map_state == XCB_MAP_STATE_UNVIEWABLE ? "unviewable"
                                                                             : "unmapped";
  std::printf("%u\x1f%u\x1f%s\x1f%s\x1f%d\x1f%s\x1f%ux%u+%d+%d\x1f%s\x1f%s\n", static_cast<unsigned>(w),
              static_cast<unsigned>(pid), OneField(program).c_str(), mapState,
              attributes->override_redirect ? 1 : 0, OneField(kind).c_str(), geometry->width,
              geometry->height, place->dst_x, place->dst_y, OneField(windowClass).c_str(),
              OneField(title).c_str());
  return TSeen::Program;
}

// The program windows below `w`: a window of no program (a window manager's
// frame) is looked into, a program's window is not (its children are its
// own parts).
void DescribeBelow(const TScreen& s, xcb_window_t w, TPrograms& programs) {
  for (const xcb_window_t child : Children(s.c, w))
    if (Describe(s, child, programs) == TSeen::NoProgram) DescribeBelow(s, child, programs);
}

// One reading of the programs' windows, the server held meanwhile.
void ListWindows(const TScreen& s, const std::vector<std::string>& files) {
  TPrograms programs(files);
  if (!programs.Any()) return;
  xcb_grab_server(s.c);
  DescribeBelow(s, s.root, programs);
  xcb_ungrab_server(s.c);
  xcb_flush(s.c);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool serve = argc > 1 && std::string_view(argv[1]) == "--serve";
  if (serve) ++first;
  const std::vector<std::string> files(argv + first, argv + argc);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "client_windows: cannot open the display\n");
    xcb_disconnect(c);
    return 1;
  }
  const TScreen screen{c,
                       xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       Atom(c, "_NET_WM_PID"),
                       Atom(c, "_NET_WM_NAME"),
                       Atom(c, "UTF8_STRING"),
                       Atom(c, "_NET_WM_WINDOW_TYPE")};
  int status = 0;
  if (!serve) {
    ListWindows(screen, files);
  } else {
    for (std::string request; std::getline(std::cin, request);) {
      ListWindows(screen, files);
      std::printf("\n");
      std::fflush(stdout);
      if (xcb_connection_has_error(c)) break;
    }
  }
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "client_windows: the display was lost\n");
    status = 1;
  }
  xcb_disconnect(c);
  return status;
}
