#pragma once
// The effect procedures: each turns one image procedure's parameters into image
// operations on the view of the file being processed. They keep no state; errors of the
// operations (a watermark file that cannot be read) propagate as TError.
#include <string_view>

#include "engine/EffParams.h"

namespace tw {

class TVectorView;

using EffectProc = void (*)(TVectorView& view, const TEffParams& params);

// The procedure of the effects table row whose Name equals name exactly; throws TError
// "Can't find effect procedure:" + name when none does.
EffectProc FindEffect(std::string_view name);

}  // namespace tw
