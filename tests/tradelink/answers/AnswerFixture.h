#pragma once
// A main window fake, the answer dispatcher on it, and answers packed with
// the real packers and opened with the reader their first byte selects.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/SimPack.h"
#include "support/CollectingQueue.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uCommThread.h"

namespace answers_test {

using fxsim::SimColumn;
using fxsim::SimTable;

inline SimTable Table(std::initializer_list<SimColumn> columns, std::vector<std::vector<TBizValue>> rows) {
  SimTable t(columns);
  for (auto& r : rows) t.AddRow(std::move(r));
  return t;
}

// The body of a failed answer: one row with the error text.
inline SimTable ErrorRow(std::string text) { return Table({{"error_info", 'S'}}, {{std::move(text)}}); }

using fxtest::CollectingQueue;

// What the loaded plug-in's entry received.
struct PluginCall {
  std::string data;
  std::int32_t code;
  std::int32_t errorNo;
  bool operator==(const PluginCall&) const = default;
};

class AnswerTest : public ::testing::Test {
 protected:
  fxdesk::testing::FakeMainWindowServices main;
  fxdesk::TProcessRecvData proc{main};
  std::vector<PluginCall> pluginCalls;

  // Loads a plug-in that records what the host hands it.
  void LoadPlugin() {
    main.pluginGate.Attach(
        [this](const void* data, std::int32_t length, std::int32_t code, std::int32_t errorNo) {
          pluginCalls.push_back(
              {data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length))
                    : std::string(),
               code, errorNo});
        },
        false);
  }
  void TearDown() override { main.pluginGate.Detach(); }

  void Dispatch(std::int32_t functionNo, std::int32_t errorNo, const SimTable& table,
                const std::string& stamp = "", TBizFormat format = TBizFormat::Biz2) {
    body_ = table.Pack(format, errorNo);
    TBizUnpacker& u = reader_.Open(body_);
    proc.DispatchAnswer(functionNo, errorNo, u, stamp);
  }

  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> out;
    for (const auto& l : main.statusLines) out.push_back(l.text);
    return out;
  }
  bool AnyStatusContains(std::string_view part) const {
    for (const auto& l : main.statusLines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<fxdesk::testing::FakeMainWindowServices::PostedTo> ProgressPosts() const {
    std::vector<fxdesk::testing::FakeMainWindowServices::PostedTo> out;
    for (const auto& p : main.postedTo)
      if (p.msg == fxdesk::WM_STEP_PROGRESS && p.window == main.waitWindow) out.push_back(p);
    return out;
  }

 private:
  TBizPacketReader reader_;
  std::string body_;
};

}  // namespace answers_test
