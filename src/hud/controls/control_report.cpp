/*
 * Turns the touch layout of whichever scene is current into a JSON text and a word for its mode.
 * The layout editor is asked first, then a running game, and the answer stays empty when neither
 * yields a layout.
 */
#include "hud/controls/control_report.hpp"

#include <cmath>
#include <cstdio>

#include "game/driver/main_game_scene.hpp"
#include "hud/controls/control_layout_scene.hpp"
#include "hud/controls/custom_control_handle.hpp"

namespace {

std::string layoutJson(const CustomControlHandle::Coords& coords) {
    std::string out = "{";
    for (int c = 0; c < CustomControlHandle::COUNT; ++c) {
        char buffer[96];
        // For example -0.004 becomes -0.4, rounds to negative zero and is returned as plain 0.0.
        auto round2 = [](float v) {
            double r = std::round(double(v) * 100) / 100;
            return r == 0 ? 0.0 : r;  // never "-0.00"
        };
        std::snprintf(buffer, sizeof buffer, "%s\"%s\":[%.2f,%.2f,%.2f]", c ? "," : "", CustomControlHandle::NAMES[c],
                      round2(coords.position[size_t(c)].x), round2(coords.position[size_t(c)].y),
                      round2(coords.scale[size_t(c)]));
        out += buffer;
    }
    return out + "}";
}

}  // namespace

std::optional<ControlReport> ControlReport::current() {
    if (ControlLayoutScene* editor = ControlLayoutScene::getCurrentInstance()) {
        const ControlLayoutScene::Impl& impl = editor->impl();
        return ControlReport{layoutJson(impl.currentLayout()), impl.isTrying() ? "try" : "edit"};
    }
    // A game whose handle is missing or of another class fails the cast and falls through to the
    // empty answer.
    if (MainGameScene* game = MainGameScene::getCurrentInstance())
        if (auto* handle = dynamic_cast<CustomControlHandle*>(game->getControlHandle()))
            return ControlReport{layoutJson(handle->getCoords()), "play"};
    return std::nullopt;
}
