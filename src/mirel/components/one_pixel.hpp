#pragma once

namespace Mirel::Components {

// One screen pixel in design units, for hairlines.
float onePixel();

}  // namespace Mirel::Components
