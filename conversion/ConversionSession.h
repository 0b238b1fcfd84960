#pragma once
// The session of the conversion tool: scene packets of an old firmware are
// 4312-byte records, converted to the new layout before the ".oldPts" file
// is written; a TCP link asks for the firmware version as it comes up.
#include "core/MixerSession.h"

namespace conversion {

SessionVariant sessionVariant();

} // namespace conversion
