#include "platform/ui/WindowFrame.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#ifdef FXDESK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform::ui {

namespace {

// Where the frame the manager told before the window was mapped is kept.
constexpr char kAskedProperty[] = "fxAskedFrameMargins";

#ifdef FXDESK_HAVE_XCB

constexpr xcb_window_t kNoWindow = 0;
constexpr xcb_atom_t kNoAtom = 0;

// A reply of xcb, freed with it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                            nullptr),
      &std::free);
  return r ? r->atom : kNoAtom;
}

// The window's native handle, once Qt has made it.
xcb_window_t NativeWindow(const QWidget& window) { return static_cast<xcb_window_t>(window.internalWinId()); }

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
  return tree ? tree->root : kNoWindow;
}

// Whether the running manager lists the atom among what it supports.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  if (supported == kNoAtom || atom == kNoAtom) return false;
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
      &std::free);
  if (!r || r->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
  const int n = xcb_get_property_value_length(r.get()) / 4;
  for (int i = 0; i < n; ++i)
    if (atoms[i] == atom) return true;
  return false;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), when set.
bool ReadExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents, QMargins& out) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
      &std::free);
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16) return false;
  std::uint32_t v[4];
  std::memcpy(v, xcb_get_property_value(r.get()), sizeof v);
  out = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                 static_cast<int>(v[3]));
  return true;
}

#endif

}  // namespace

void askFrameMargins(QWidget& window) {
#ifdef FXDESK_HAVE_XCB
  xcb_connection_t* c = Connection();
  const xcb_window_t native = NativeWindow(window);
  if (c == nullptr || native == kNoWindow || window.windowHandle() == nullptr) return;
  const xcb_window_t root = RootOf(c, native);
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  if (root == kNoWindow || extents == kNoAtom || !Supported(c, root, request)) return;
  // Asked for a stand-in window of the same kind, not for the window
  // itself: a manager may set the window it was asked for back where it
  // found it once it has answered, undoing a place and size given to the
  // window meanwhile.
  QWindow probe;
  probe.setFlags(window.windowHandle()->flags());
  probe.create();
  const auto asked = static_cast<xcb_window_t>(probe.winId());
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = asked;
  ask.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  // The manager answers at once as a rule; one that does not within the
  // second leaves the window to be placed without its frame known.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  QMargins told;
  bool answered = false;
  while (!(answered = ReadExtents(c, asked, extents, told)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (answered) window.setProperty(kAskedProperty, QVariant::fromValue(told));
#else
  (void)window;
#endif
}

QMargins frameMargins(const QWidget& window) {
#ifdef FXDESK_HAVE_XCB
  // What the manager set on the window as it framed it: Qt's own measure
  // can lag behind it (a window framed where it was put, without a move,
  // may keep Qt's measure from before).
  if (xcb_connection_t* c = Connection(); c != nullptr && NativeWindow(window) != kNoWindow) {
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    QMargins told;
    if (extents != kNoAtom && ReadExtents(c, NativeWindow(window), extents, told)) return told;
  }
#endif
  // What the manager told before the window was mapped.
  const QVariant asked = window.property(kAskedProperty);
  if (asked.canConvert<QMargins>()) return asked.value<QMargins>();
  // Elsewhere Qt's measure once the window has been framed.
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace platform::ui
