// The r4sdk tests' helpers (test certificates, free ports, raw peers) built
// into this program as well.
#include "platform/r4sdk/R4TestSupport.cpp"  // NOLINT(bugprone-suspicious-include)
