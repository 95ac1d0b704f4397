#pragma once
// Installs a replaceable service (message-box presenter, modal runner, sound
// service) for a scope and puts the default back when the scope ends.

namespace platform::ui {

template <class Service, void (*Install)(Service*)>
class ScopedInstall {
 public:
  explicit ScopedInstall(Service& service) { Install(&service); }
  ~ScopedInstall() { Install(nullptr); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;
};

}  // namespace platform::ui
