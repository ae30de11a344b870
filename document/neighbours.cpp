#include "document/neighbours.h"

// Each neighbour's installed implementation, or its do-nothing default.
#define DEFINE_NEIGHBOUR_HOOKS(space, type)                                                                            \
    namespace space {                                                                                                  \
    namespace {                                                                                                        \
    type gDefault;                                                                                                     \
    type* gInstalled = nullptr;                                                                                        \
    }                                                                                                                  \
    type& Hooks() {                                                                                                    \
        return gInstalled != nullptr ? *gInstalled : gDefault;                                                         \
    }                                                                                                                  \
    void InstallHooks(type* hooks) {                                                                                   \
        gInstalled = hooks;                                                                                            \
    }                                                                                                                  \
    }

DEFINE_NEIGHBOUR_HOOKS(nToolkit, cToolkitHooks)
DEFINE_NEIGHBOUR_HOOKS(nTools, cToolHooks)
DEFINE_NEIGHBOUR_HOOKS(nMainWindow, cMainWindowObserver)
DEFINE_NEIGHBOUR_HOOKS(nPlayback, cPlaybackHooks)
DEFINE_NEIGHBOUR_HOOKS(nScripting, cScriptingHooks)
DEFINE_NEIGHBOUR_HOOKS(nComposition, cCompositionHooks)
DEFINE_NEIGHBOUR_HOOKS(nEffectStackPanel, cEffectStackPanelHooks)
DEFINE_NEIGHBOUR_HOOKS(nStoryboard, cStoryboardHooks)

#undef DEFINE_NEIGHBOUR_HOOKS
