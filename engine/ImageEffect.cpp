/*
 * Finds an effect's procedure by a linear search of the fixed table, comparing names with case
 * significant.
 */
#include "engine/ImageEffect.h"

#include <string>

#include "engine/ImageProcs.h"
#include "platform/Error.h"

namespace tw {

EffectProc FindEffect(std::string_view name) {
  for (const TEffect& effect : Effects)
    if (effect.Name == name) return effect.Proc;
  throw TError("Can't find effect procedure:" + std::string(name));
}

}  // namespace tw
