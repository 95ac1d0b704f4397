#pragma once
// Item tags of the messages that the client and the simulated broker
// exchange. Defined once here so that both sides agree.

namespace r4sdk {

inline constexpr int TAG_PACKET_TYPE = 3;      // integer: 0 request, 1 answer
inline constexpr int TAG_FUNCTION_NO = 5;      // integer: function number
inline constexpr int TAG_RETURN_CODE = 7;      // integer: 0 success, -1 failure, 1 not forwarded
inline constexpr int TAG_BODY = 8;             // raw: the packed record set
inline constexpr int TAG_LOGIN_NAME = 10;      // text: the push link's login name
inline constexpr int TAG_ERROR_INFO = 20;      // text: failure text for return code -1
inline constexpr int TAG_ISSUE_TYPE = 53;      // integer: issue type of a subscription or push
inline constexpr int TAG_SUBSCRIBE_KEYS = 54;  // raw: packed key list of a subscription

// Packet types carried in TAG_PACKET_TYPE.
inline constexpr int PACKET_REQUEST = 0;
inline constexpr int PACKET_ANSWER = 1;

}  // namespace r4sdk
