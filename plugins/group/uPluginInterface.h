#pragma once
// The plug-in interface as the group plug-in uses it: the shared C header
// (entry points, send callback, host context, command codes) and its own
// module name.

#include "plugins/abi/PluginAbi.h"

namespace basketplug {

inline constexpr const char* kGroupModuleName = PLUGIN_MODULE_BASKETPLUG;

}  // namespace basketplug
