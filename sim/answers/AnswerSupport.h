#pragma once
// Pieces the answer families share: the refused answer and the state a
// family keeps per simulator.

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/SimPack.h"

namespace fxsim {

// Return code of a business refusal: the client's answer handler reports it
// (-1 and 1 are the link's own failures, which never reach a handler).
inline constexpr std::int32_t kRefused = 2;

// A refused request: the return code, the error text (tag 20) and a body in
// the given format that carries both.
inline void FailAnswer(SimAnswer& a, TBizFormat format, std::int32_t code, const std::string& text) {
  a.returnCode = code;
  a.errorText = text;
  a.body = PackReturn(format, code, text);
}

// A request refused for a field whose text is not the number it must be.
inline void FailField(SimAnswer& a, TBizFormat format, std::string_view field) {
  FailAnswer(a, format, kRefused, std::string("参数").append(field).append("无效"));
}

// The state an answer family keeps per simulator. Registering the answers
// makes a fresh state that the handlers hold; a simulator that starts at the
// address of an ended one never sees the old state, and an ended simulator's
// state goes with its handlers.

template <typename World>
class SimWorlds {
 public:
  // A new state for the simulator, replacing any earlier one at its address.
  std::shared_ptr<World> Fresh(const FxSim& sim) {
    auto world = std::make_shared<World>();
    std::lock_guard lock(mutex_);
    for (auto it = worlds_.begin(); it != worlds_.end();)
      it = it->second.expired() ? worlds_.erase(it) : std::next(it);
    worlds_[&sim] = world;
    return world;
  }
  // The simulator's state while its handlers live; null otherwise.
  std::shared_ptr<World> Find(const FxSim& sim) {
    std::lock_guard lock(mutex_);
    auto it = worlds_.find(&sim);
    return it == worlds_.end() ? nullptr : it->second.lock();
  }

 private:
  std::mutex mutex_;
  std::map<const FxSim*, std::weak_ptr<World>> worlds_;
};

}  // namespace fxsim
