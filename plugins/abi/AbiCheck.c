/* Compiles the plug-in interface as C, with the exports declared, so that a
   C++-only construct in the header fails the build. */
#define PLUGIN_ABI_EXPORTS
#include "plugins/abi/PluginAbi.h"

/* The entry-point types match the exports' declarations. */
static const TPluginRegSendCall kRegSendCall = RegSendCall;
static const TPluginLoadDLLModule kLoadDLLModule = LoadDLLModule;
static const TPluginUnLoadDLLModule kUnLoadDLLModule = UnLoadDLLModule;
static const TPluginDllModuleDeal kDllModuleDeal = DllModuleDeal;

int PluginAbiCheckEntries(void);
int PluginAbiCheckEntries(void) {
  return kRegSendCall != 0 && kLoadDLLModule != 0 && kUnLoadDLLModule != 0 && kDllModuleDeal != 0;
}
