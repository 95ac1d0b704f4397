#pragma once
// The business refusals of the simulated broker: each check that refuses an
// order, a cancel or a transfer answers with its own error number and text
// (never with the link's -1 or 1, which the client takes for a link fault).

#include <cstdint>
#include <string>

namespace fxsim {

struct SimRefusal {
  std::int32_t errorNo = 0;  // 0: not refused
  std::string text;
  explicit operator bool() const { return errorNo != 0; }
};

struct SimRefusalKind {
  std::int32_t errorNo;
  const char* text;
  SimRefusal operator()() const { return {errorNo, text}; }
};

// Orders and cancels.
inline constexpr SimRefusalKind kRefuseNoSuchContract{31001, "合约代码不存在"};
inline constexpr SimRefusalKind kRefuseAmount{31002, "委托数量错误"};
inline constexpr SimRefusalKind kRefuseAmountAboveLimit{31003, "单笔委托数量超过上限"};
inline constexpr SimRefusalKind kRefuseSide{31004, "买卖方向错误"};
inline constexpr SimRefusalKind kRefuseDirection{31005, "开平方向错误"};
inline constexpr SimRefusalKind kRefuseHedge{31006, "投机套保标志错误"};
inline constexpr SimRefusalKind kRefusePriceStep{31007, "委托价格不是最小变动价位的整数倍"};
inline constexpr SimRefusalKind kRefusePriceLimits{31008, "委托价格超出涨跌停板"};
inline constexpr SimRefusalKind kRefuseMoney{31009, "可用资金不足"};
inline constexpr SimRefusalKind kRefuseClosable{31010, "可平仓数量不足"};
inline constexpr SimRefusalKind kRefuseTodayClosable{31011, "可平今仓数量不足"};
inline constexpr SimRefusalKind kRefuseCloseToday{31012, "该交易所不区分平今仓"};
inline constexpr SimRefusalKind kRefuseNoSuchOrder{31013, "委托不存在"};
inline constexpr SimRefusalKind kRefuseBatch{31014, "委托批号错误"};
inline constexpr SimRefusalKind kRefuseForeignBatch{31015, "委托批号不属于该代理"};
inline constexpr SimRefusalKind kRefuseNotAClient{31016, "客户不属于该代理组合"};
inline constexpr SimRefusalKind kRefuseToken{31017, "令牌无效或已过期"};
inline constexpr SimRefusalKind kRefuseExchange{31018, "交易所与合约不符"};
inline constexpr SimRefusalKind kRefuseTradingCode{31019, "交易编码不存在"};
inline constexpr SimRefusalKind kRefuseSeat{31020, "席位号与交易编码不符"};
inline constexpr SimRefusalKind kRefuseTriggerPrice{31023, "触发价格不是最小变动价位的整数倍"};
// Who asks: an account that is not the connection's own (nor, for an agent,
// one of its clients), and a request that needs a log-in the connection has
// not made.
inline constexpr SimRefusalKind kRefuseForeignAccount{31021, "无权操作该资金帐号"};
inline constexpr SimRefusalKind kRefuseNotLoggedIn{31022, "客户未登录"};
// The bill of the day was confirmed already (the code the client looks for).
inline constexpr SimRefusalKind kRefuseBillConfirmed{251033, "[251033]帐单已确认"};
// Money.
inline constexpr SimRefusalKind kRefuseFetchable{41001, "可取资金不足"};
inline constexpr SimRefusalKind kRefuseNoStatement{41002, "所查日期没有结算单"};

// The most lots one order may carry.
inline constexpr std::int32_t kMaxOrderLots = 1000;

}  // namespace fxsim
