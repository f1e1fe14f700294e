// The floating-point guard; see fpu_guard.h.
#include "platform/host/fpu_guard.h"

#include <cfenv>

namespace rumo {
namespace {

std::fenv_t g_fpu_env;
bool g_fpu_saved = false;
bool g_fpu_armed = false;

}  // namespace

int app_fpu_guard(int op) {
    const int was_saved = g_fpu_saved ? 1 : 0;
    if (op == 0 && !g_fpu_armed) return was_saved;
    // The saved flag alone picks load or save, not op: a second 1 in a row would load.
    if (g_fpu_saved)
        std::fesetenv(&g_fpu_env);
    else
        std::fegetenv(&g_fpu_env);
    g_fpu_saved = !g_fpu_saved;
    // op 0 leaves this as it is, so a repaint's second call still runs.
    if (op != 0) g_fpu_armed = op > 0;
    return was_saved;
}

}  // namespace rumo
