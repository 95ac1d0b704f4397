#pragma once
// A host for the group window: records every send and answers synchronous
// requests from a script, inside the send, as the real host does.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/TextCodec.h"
#include "plugins/group/uPluginInterface.h"
#include "tests/plugins/group/PackSupport.h"

namespace grouptest {

struct Sent {
  std::int32_t code;
  std::int32_t flag;
  std::string body;  // raw bytes
  std::string Text() const { return platform::gbkToUtf8(body); }
  std::string Fields() const;  // rendered request, "" for commands
};

inline std::string Sent::Fields() const {
  if (code <= 0) return {};
  auto reader = NewBizUnpacker(BizFormatOf(body));
  reader->OpenPacket(body);
  std::string out;
  for (int c = 0; c < reader->GetColCount(); ++c) {
    out += reader->FieldByName(c)->GetName() + "=" + reader->FieldByName(c)->AsString() + "|";
  }
  return out;
}

struct Reply {
  std::string body;
  std::int32_t errorNo = 0;
};

class FakeHost {
 public:
  using Responder = std::function<std::optional<Reply>(const Sent&)>;
  // Delivers a synchronous reply (the plug-in's dispatch entry).
  std::function<void(const void*, std::int32_t, std::int32_t, std::int32_t)> deliver;
  std::map<std::int32_t, Responder> responders;
  // Numbers answered inside the send whatever its flag: a fast back end
  // whose answer overtakes the return of the send.
  std::set<std::int32_t> answerInside;
  std::vector<Sent> sent;

  static void Send(void* context, const void* data, std::int32_t len, std::int32_t code, std::int32_t flag) {
    auto* self = static_cast<FakeHost*>(context);
    if (code == PLUGIN_CMD_STATUS_SOUND) {
      // The state travels in the pointer's value: the body keeps that character.
      self->sent.push_back(
          Sent{code, flag, std::string(1, static_cast<char>(reinterpret_cast<std::uintptr_t>(data)))});
      return;
    }
    Sent s{code, flag,
           data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(len)) : ""};
    self->sent.push_back(s);
    if (code > 0 && (flag == PLUGIN_SEND_SYNC || self->answerInside.count(code) > 0)) {
      auto it = self->responders.find(code);
      if (it == self->responders.end()) return;
      if (auto reply = it->second(s)) {
        self->deliver(reply->body.data(), static_cast<std::int32_t>(reply->body.size()), code,
                      reply->errorNo);
      }
    }
  }

  std::vector<std::int32_t> Codes() const {
    std::vector<std::int32_t> out;
    for (const auto& s : sent) out.push_back(s.code);
    return out;
  }
  std::vector<std::string> Texts(std::int32_t code) const {
    std::vector<std::string> out;
    for (const auto& s : sent) {
      if (s.code == code) out.push_back(s.Text());
    }
    return out;
  }
  std::vector<Sent> Requests(std::int32_t code) const {
    std::vector<Sent> out;
    for (const auto& s : sent) {
      if (s.code == code) out.push_back(s);
    }
    return out;
  }
};

// A field of a request.
inline std::string FieldOf(const Sent& s, std::string_view name) {
  auto reader = NewBizUnpacker(BizFormatOf(s.body));
  reader->OpenPacket(s.body);
  return reader->FieldByName(name)->AsString();
}

// The demo combination: the agent 80001234 (its combine_password is not its
// password), clients 80005678 (password 654321) and 80009999, one group with
// a member, and a row of an unknown type.
inline std::string GroupsAnswer() {
  return Answer(
      TBizFormat::Biz1,
      {"credited_type", "combine_no", "combine_name", "fund_account", "client_name", "combine_password",
       "group_no", "group_name", "futu_base_type", "futu_base_ratio", "order_no"},
      {{"1", " 9 ", " 甲组合 "},
       {"2", "", "", "80001234", "代理人", "999999000"},
       {"2", "", "", "80005678", "客户甲", EncryptText("654321")},
       {"5", "", "", "80007777", "未知"},
       {"2", "", "", "80009999", "客户乙", EncryptText("111111")},
       {"3", "", "", "", "", "", "5", "一组", "1"},
       {"4", "", "", "80005678", "", "", "5", "", "", "2", "1"}});
}

// Every client passes its password check (1058) and logs in with a database
// token "DB<account>" (654099) and a session token "TK<account>" (634001).
inline void ScriptClientLogIns(FakeHost& host, const std::string& clientIndex = "3") {
  host.responders[basketplug::FN_CHECK_AGENCY_PASSWORD] = [](const Sent&) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz1, {"error_no"}, {{"0"}})};
  };
  host.responders[basketplug::FN_GET_DB_TOKEN] = [](const Sent& s) -> std::optional<Reply> {
    return Reply{Answer(TBizFormat::Biz1, {"db_token"}, {{"DB" + FieldOf(s, "fund_account")}})};
  };
  host.responders[basketplug::FN_OPEN_TOKEN_SESSION] = [clientIndex](const Sent& s) -> std::optional<Reply> {
    const std::string account = FieldOf(s, "fund_account");
    return Reply{Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                        {{account, "TK" + account, clientIndex}})};
  };
}

// Delivers the host's synchronous replies to the window `window()` returns (none
// while it is null): decoded at once, or queued for the function numbers in
// `queued`, as the plug-in's dispatch entry hands them on.
template <class GetWindow>
void RouteAnswers(FakeHost& host, GetWindow window, std::set<std::int32_t> queued = {}) {
  host.deliver = [window, queued](const void* buf, std::int32_t len, std::int32_t code, std::int32_t err) {
    auto* w = window();
    if (w == nullptr) return;
    if (queued.count(code) != 0)
      w->QueueAnswer(buf, len, code, err);
    else
      w->DealAnswer(buf, len, code, err);
  };
}

}  // namespace grouptest
