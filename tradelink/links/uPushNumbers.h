#pragma once
// Function numbers and issue types of the push link that the SDK callback
// handles itself, shared with the simulated broker.

#include <cstdint>

namespace fxdesk {

// Link heart-beat: a request from the back end on the push link, answered in place.
inline constexpr std::int32_t FN_PUSH_HEARTBEAT = 620000;
// Pushed data; TAG_ISSUE_TYPE says what the body's rows are.
inline constexpr std::int32_t FN_PUSH_DATA = 620003;

// Issue types of FN_PUSH_DATA (and of subscriptions).
inline constexpr std::int32_t ISSUE_QUOTE = 16;              // rows with futu_hq_raw: TQuoteRecord
inline constexpr std::int32_t ISSUE_COMBINATION_QUOTE = 18;  // rows with futu_hq_raw: TArbitQuoteRecord
inline constexpr std::int32_t ISSUE_SYSTEM_MESSAGE = 19;     // rows with msglevel and content

}  // namespace fxdesk
