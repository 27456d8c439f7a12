// Whether an allocation of the reader has failed: under its address-space
// limit that is how a picture too large for it ends, and Qt's decoders, libpng
// among them, go on quietly with an empty or partial picture then.
#pragma once

namespace iconreader {

// Whether one has failed since the last call.
bool TakeAllocationFailure();

} // namespace iconreader
