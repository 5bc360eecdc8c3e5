/*
 * Keeps two blurred sprites matched to a surface's size and depth. The depth picks a row in each
 * of two tables shared by all layers, giving a blur radius, a downward offset and an opacity.
 * setDepth applies the rows at once and changeDepth animates towards them, while setContentSize
 * places the sprites again from the current row. The tables must be filled before a depth is set,
 * which init sees to.
 */
#include "mirel/shadows/shadow_layer.hpp"

#include <algorithm>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "mirel/common/resources.hpp"
#include "mirel/shadows/blur.hpp"

namespace Mirel::Shadow {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;

bool ShadowLayer::_configReady = false;
ShadowLayer::Configs ShadowLayer::_topShadowConfigs;
ShadowLayer::Configs ShadowLayer::_bottomShadowConfigs;

namespace {

// Values before scaling for the screen: radius and offset in points, opacity as a percentage.
struct Base {
    float radius, offset;
    int percent;
};
// By depth: the key (top) shadow and the ambient (bottom) one.
constexpr Base TOP[ShadowLayer::MAX_DEPTH] = {{4, 2, 15}, {6, 5, 16}, {11, 8, 18}, {16, 10, 24}, {20, 18, 32}};
constexpr Base BOTTOM[ShadowLayer::MAX_DEPTH] = {{3, 2, 20}, {8, 5, 22}, {12, 9, 24}, {12, 12, 25}, {19, 15, 30}};

// The radius the picture is taken to be drawn at, so a blur of 4 shows its border unscaled.
constexpr float INITIAL_RADIUS = 4;
const engine::Rect INSETS(8, 8, 8, 8);

int clampDepth(int depth) { return std::clamp(depth, ShadowLayer::MIN_DEPTH, ShadowLayer::MAX_DEPTH); }

}  // namespace

// For a width of 640 the factor is 0.75, so the top shadow at depth 3 gets radius 11 * 0.75 =
// 8.25, offset 8 * 0.75 = 6 and opacity 18 * 255 / 100 = 45, the fraction dropped.
ShadowLayer::Configs ShadowLayer::makeConfigs(float designWidth, bool top) {
    const float factor = designWidth <= 720 ? 0.75f : designWidth <= 960 ? 1.0f : 1.5f;
    const Base* base = top ? TOP : BOTTOM;
    Configs configs;
    for (int i = 0; i < MAX_DEPTH; ++i)
        configs[i] = {i + 1, base[i].radius * factor, base[i].offset * factor,
                      static_cast<uint8_t>(base[i].percent * 255 / 100)};
    return configs;
}

void ShadowLayer::readyConfigs() {
    // The design resolution is read just once, so it must be set before the first layer is made;
    // later changes do not reach the tables.
    if (_configReady) return;
    const float width = engine::Director::getInstance()->getDesignResolutionSize().width;
    _topShadowConfigs = makeConfigs(width, true);
    _bottomShadowConfigs = makeConfigs(width, false);
    _configReady = true;
}

RefPtr<ShadowLayer> ShadowLayer::create(const Size& size, int depth) {
    RefPtr<ShadowLayer> layer(new ShadowLayer());
    return layer->init(size, depth) ? layer : nullptr;
}

bool ShadowLayer::init(const Size& size, int depth) {
    if (!Node::init()) return false;
    readyConfigs();
    auto frame = Common::frameNamed(SHADOW_FRAME);
    if (!frame) return false;
    _top = ShadowSprite::createWithSpriteFrame(frame, INSETS, INITIAL_RADIUS);
    _bottom = ShadowSprite::createWithSpriteFrame(frame, INSETS, INITIAL_RADIUS);
    if (!_top || !_bottom) return false;
    addChild(_top, 2);
    addChild(_bottom, 1);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Needs both sprites, and sets their size and horizontal place. With the depth still 0 they
    // sit at mid-height until setDepth lowers them.
    setContentSize(size);
    setPosition(size.width / 2, size.height / 2);
    // The starting depth of 0 lies outside the clamped range, so this first call is never skipped
    // as unchanged.
    setDepth(depth);
    return true;
}

void ShadowLayer::setDepth(int depth) {
    depth = clampDepth(depth);
    if (depth == _depth) return;
    _depth = depth;
    const std::pair<ShadowSprite*, const ShadowConfig*> shadows[] = {{_top.get(), &_topShadowConfigs[depth - 1]},
                                                                     {_bottom.get(), &_bottomShadowConfigs[depth - 1]}};
    for (auto [shadow, config] : shadows) {
        // A depth change still running would overwrite the values set below.
        shadow->stopAllActions();
        shadow->setPositionY(shadowY(*config));
        shadow->setBlurRadius(config->blurRadius);
        shadow->setOpacity(config->opacity);
    }
}

void ShadowLayer::changeDepth(int depth, float duration) {
    depth = clampDepth(depth);
    if (depth == _depth) return;
    // Stored before the animation ends, so getDepth reports the target and a repeated call for it
    // does not restart the movement.
    _depth = depth;
    const std::pair<ShadowSprite*, const ShadowConfig*> shadows[] = {{_top.get(), &_topShadowConfigs[depth - 1]},
                                                                     {_bottom.get(), &_bottomShadowConfigs[depth - 1]}};
    for (auto [shadow, config] : shadows) {
        shadow->stopAllActions();
        const Vec2 to(getContentSize().width / 2, shadowY(*config));
        // The -1 makes the blur start from the sprite's present radius, so a change that
        // interrupts another carries on without a jump.
        shadow->runAction(engine::Spawn::create(engine::MoveTo::create(duration, to),
                                                Blur::create(duration, -1, config->blurRadius),
                                                engine::FadeTo::create(duration, config->opacity)));
    }
}

void ShadowLayer::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // Guards against a size set before init has made the sprites.
    if (!_top || !_bottom) return;
    const float cx = size.width / 2;
    // At height 100 with an offset of 5, a shadow's centre goes to 50 - 5 = 45.
    const bool placed = _depth >= MIN_DEPTH;
    for (auto* shadow : {_top.get(), _bottom.get()}) shadow->setContentSize(size);
    _top->setPosition(cx, placed ? shadowY(_topShadowConfigs[_depth - 1]) : size.height / 2);
    _bottom->setPosition(cx, placed ? shadowY(_bottomShadowConfigs[_depth - 1]) : size.height / 2);
}

}  // namespace Mirel::Shadow
