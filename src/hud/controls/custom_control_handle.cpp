/*
 * Holds the layout of the four controls and moves it between memory and the config file, leaving
 * sprites and touches to the CustomControlImpl that a created handle owns. Loading starts from
 * defaults computed from the visible area and overwrites them member by member with what the file
 * holds in usable form. Saving and the JSON text share one conversion, so both have the same shape
 * and rounding.
 */
#include "hud/controls/custom_control_handle.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_utils.hpp"
#include "data/json_utils.hpp"
#include "hud/controls/custom_control_impl.hpp"
#include "lirana/visible_view.hpp"

using Lirana::VisibleView;

const engine::Size CustomControlHandle::MoveButtonSize(160, 160);
const engine::Size CustomControlHandle::JumpButtonSize(160, 160);
const engine::Size CustomControlHandle::FireButtonSize(120, 120);

namespace {

// A member read as a point: a list of two finite numbers.
bool readPoint(const DataValue& v, engine::Vec2& out) {
    if (!v.isVector()) return false;
    const DataList& list = v.asValueVector();
    if (list.size() != 2 || !list[0].isNumber() || !list[1].isNumber()) return false;
    double x = list[0].asDouble(), y = list[1].asDouble();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Written only after both numbers pass, so a rejected value leaves the caller's point alone.
    out = engine::Vec2(float(x), float(y));
    return true;
}

// Keeps two decimals: 80.126 becomes 8012.6, rounds to 8013 and is stored as 80.13.
DataValue number(float v) { return DataValue(double(std::round(double(v) * 100) / 100)); }

DataValue toValue(const CustomControlHandle::Coords& coords) {
    DataMap root, scales;
    for (int c = 0; c < CustomControlHandle::COUNT; ++c) {
        DataList point{number(coords.position[size_t(c)].x), number(coords.position[size_t(c)].y)};
        root[CustomControlHandle::NAMES[c]] = DataValue(std::move(point));
        scales[CustomControlHandle::NAMES[c]] = number(coords.scale[size_t(c)]);
    }
    root["scale"] = DataValue(std::move(scales));
    return DataValue(std::move(root));
}

}  // namespace

engine::Size CustomControlHandle::zoneSize(Control c) {
    return c == JUMP ? JumpButtonSize : c == FIRE ? FireButtonSize : MoveButtonSize;
}

engine::RefPtr<CustomControlHandle> CustomControlHandle::create(engine::Node* parent, ControlCommands commands) {
    Coords coords;
    loadConfig(coords);
    return create(parent, coords, std::move(commands));
}

engine::RefPtr<CustomControlHandle> CustomControlHandle::create(engine::Node* parent, const Coords& coords,
                                                                ControlCommands commands) {
    if (!parent) return nullptr;
    engine::RefPtr<CustomControlHandle> handle(new CustomControlHandle());
    // Stored as given: the implementation clamps scales for its own use, so getCoords() can return
    // a scale outside the range.
    handle->_coords = coords;
    handle->_impl = std::make_unique<CustomControlImpl>(parent, coords, std::move(commands));
    return handle;
}

// Defined here because the unique_ptr member needs the complete CustomControlImpl to destroy it.
CustomControlHandle::~CustomControlHandle() = default;

engine::Vec2 CustomControlHandle::getRightButtonPosition() const { return _impl->spritePosition(RIGHT); }
engine::Vec2 CustomControlHandle::getJumpButtonPosition() const { return _impl->spritePosition(JUMP); }
engine::Vec2 CustomControlHandle::getFireButtonPosition() const { return _impl->spritePosition(FIRE); }

// Only the centre is bounded; a zone near the edge may reach past the visible area.
engine::Vec2 CustomControlHandle::clampPosition(engine::Vec2 p) {
    return engine::Vec2(std::clamp(p.x, VisibleView::_x, VisibleView::_x + VisibleView::_width),
                        std::clamp(p.y, VisibleView::_y, VisibleView::_y + VisibleView::_height));
}

// std::clamp would let NaN through, so non-finite input becomes 1, while 2.5 becomes 1.6.
float CustomControlHandle::clampScale(float s) { return std::isfinite(s) ? std::clamp(s, MIN_SCALE, MAX_SCALE) : 1.0f; }

void CustomControlHandle::loadDefaultConfig(Coords& coords) {
    const float x0 = VisibleView::_x, w = VisibleView::_width;
    coords = Coords();
    // With x0 = 0 and w = 960, jump spans 800 to 960 across and fire 840 to 960; fire's lower edge
    // at 220 - 60 = 160 just meets jump's upper edge at 80 + 80.
    coords.position = {engine::Vec2(x0 + 80, 80), engine::Vec2(x0 + 240, 80), engine::Vec2(x0 + w - 80, 80),
                       engine::Vec2(x0 + w - 60, 220)};
}

std::string CustomControlHandle::getDefaultConfig() {
    Coords coords;
    loadDefaultConfig(coords);
    return toJson(coords);
}

std::string CustomControlHandle::toJson(const Coords& coords) {
    return Lirana::JsonUtils::getJsonFromValue(toValue(coords), false);
}

void CustomControlHandle::loadConfig(Coords& coords) {
    // Defaults go in first, so the early return or a skipped member below still leaves a full
    // layout.
    loadDefaultConfig(coords);
    DataValue file = Lirana::DataUtils::readFromFile(CONFIG_FILE);
    if (!file.isMap()) return;
    const DataMap& root = file.asValueMap();
    const DataMap* scales = nullptr;
    if (auto s = root.find("scale"); s != root.end() && s->second.isMap()) scales = &s->second.asValueMap();
    for (int c = 0; c < COUNT; ++c) {
        engine::Vec2 p;
        // The clamp uses the present visible area, so a centre saved on a wider view is pulled
        // inside.
        if (auto it = root.find(NAMES[c]); it != root.end() && readPoint(it->second, p))
            coords.position[size_t(c)] = clampPosition(p);
        if (!scales) continue;
        if (auto it = scales->find(NAMES[c]); it != scales->end() && it->second.isNumber())
            coords.scale[size_t(c)] = clampScale(float(it->second.asDouble()));
    }
}

int CustomControlHandle::saveConfig(const Coords& coords) {
    return Lirana::DataUtils::writeToFile(CONFIG_FILE, toValue(coords));
}
