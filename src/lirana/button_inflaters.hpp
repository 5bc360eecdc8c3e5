#pragma once

#include "data/data_value.hpp"
#include "lirana/button.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/toggle_button.hpp"

namespace Lirana {

// How the layout inflater makes the button kinds from an element's record: the picture keys pick the
// factory ("fileName..." before "frameName..."), the delegates are left empty for the inflater to set,
// and a record without its picture keys (or with pictures that cannot be found) makes nothing.
class ButtonInflaters {
public:
    // "fileName" or "frameName"; "popout", "multitouch" (false).
    static engine::RefPtr<Button> inflateButton(const DataMap& element);
    // "fileName1" and "fileName2" (""), or "frameName1" and "frameName2"; "multitouch" (false).
    static engine::RefPtr<TiledButton> inflateTiledButton(const DataMap& element);
    // "fileNameOn" and "fileNameOff", or "frameNameOn" and "frameNameOff"; "multitouch" (false).
    static engine::RefPtr<ToggleButton> inflateToggleButton(const DataMap& element);
};

}  // namespace Lirana
