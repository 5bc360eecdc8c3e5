#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/platform/run_loop.hpp"

namespace engine {

void deliverInput(const InputEvent& event) {
    Director* director = Director::peekInstance();
    if (!director) return;
    // Touches and keys reach listeners once the event dispatcher is part of the director.
    Vec2 at = director->convertFramePixelToDesign(event.screen);
    logf(LogLevel::DEBUG, "input %d (%s) touch %d at %.1f, %.1f", static_cast<int>(event.type), event.key.c_str(),
         event.touchId, at.x, at.y);
}

}  // namespace engine
