/*
 * Draws and times the ink of a press with two children of the ripple node: a circle above a
 * highlight. Setting the node's size works out the circle's scales, which showCircle then animates
 * between. While the circle grows, the node's frame updates count the remaining time down, and
 * highlightOut uses that to choose how long the highlight stays. Action tags serve as the state,
 * telling what is running.
 */
#include "mirel/components/ripple.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "lirana/nine_patch_sprite.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/common/resources.hpp"
#include "mirel/components/paper.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

// The size comes last and after initRipple: setting it calls the ripple's override, which needs
// the circle to work out its scales.
void setUpRippleNode(engine::Node& node, const Size& size) {
    node.setAnchorPoint(Vec2(0.5f, 0.5f));
    node.setIgnoreAnchorPointForPosition(false);
    node.setContentSize(size);
}

}  // namespace

bool RippleProtocol::initRipple(engine::Node* owner, const RefPtr<engine::Node>& highlight) {
    auto frame = Common::frameNamed(CIRCLE_FILENAME);
    _circle = frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
    // A circle without width is refused because resizeRipple divides by it.
    if (!_circle || !highlight || _circle->getContentSize().width <= 0) return false;
    // A plain pointer, since the owner is the ripple node itself and an owning one would keep it
    // alive for good.
    _owner = owner;
    _highlight = highlight;
    _circle->setOpacity(0);
    _highlight->setOpacity(0);
    _highlight->setAnchorPoint(Vec2(0.5f, 0.5f));
    owner->addChild(_circle, 1);
    owner->addChild(_highlight, 0);
    return true;
}

// The circle starts half as wide as the shorter side and ends as wide as the diagonal, enough to
// reach the corners from the centre. For a 300 by 400 surface and a picture 100 wide, the scales
// are 300 / 2 / 100 = 1.5 and 500 / 100 = 5.
void RippleProtocol::resizeRipple(const Size& size) {
    if (!_circle) return;
    const float circle = _circle->getContentSize().width;
    _startScale = std::min(size.width, size.height) / 2 / circle;
    _endScale = std::hypot(size.width, size.height) / circle;
    if (auto* plain = dynamic_cast<engine::Sprite*>(_highlight.get()))
        plain->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    else
        _highlight->setContentSize(size);
    _highlight->setPosition(size.width / 2, size.height / 2);
}

bool RippleProtocol::isGrowing() const { return _circle && _circle->getActionByTag(GROW_TAG); }

void RippleProtocol::showCircle(const Vec2& point) {
    if (!_circle) return;
    // Checked before the actions are stopped, as stopping them removes the tagged one. A circle
    // restarted while growing already has its updates scheduled.
    if (!isGrowing()) _owner->scheduleUpdate();
    _circle->stopAllActions();
    _circle->setOpacity(0);
    _circle->setScale(_startScale);
    _circle->setPosition(point);
    const Size& size = _owner->getContentSize();
    engine::Node* owner = _owner;
    // The two fades last 0.1 + 0.3 = 0.4 seconds, the same as GROW_SECONDS, so the circle vanishes
    // just as it reaches full size. Change them together. The final call ends the countdown
    // updates.
    auto fade = engine::Sequence::create(engine::FadeTo::create(0.1f, CIRCLE_OPACITY), engine::FadeOut::create(0.3f),
                                         engine::CallFunc::create([owner] { owner->unscheduleUpdate(); }));
    // The end scale covers the surface only from its centre, so the circle drifts there from the
    // touch point as it grows.
    auto grow =
        engine::Spawn::create(fade, engine::EaseQuadOut::create(engine::ScaleTo::create(GROW_SECONDS, _endScale)),
                              engine::MoveTo::create(GROW_SECONDS, Vec2(size.width / 2, size.height / 2)));
    grow->setTag(GROW_TAG);
    _circle->runAction(grow);
    _remainingTime = GROW_SECONDS;
}

void RippleProtocol::hideCircle() {
    if (!_circle) return;
    // Stopping the growth also drops its closing call, so the updates have to be unscheduled here.
    // A circle neither growing nor fading is left alone.
    if (isGrowing())
        _owner->unscheduleUpdate();
    else if (!_circle->getActionByTag(FADE_TAG))
        return;
    _circle->stopAllActions();
    auto fade = engine::FadeOut::create(0.3f);
    fade->setTag(FADE_TAG);
    _circle->runAction(fade);
}

void RippleProtocol::highlightIn() {
    if (!_highlightEnabled || !_highlight || _highlight->getActionByTag(HIGHLIGHT_IN_TAG)) return;
    // A fade-out still running would fight the new fade over the opacity.
    _highlight->stopAllActionsByTag(HIGHLIGHT_OUT_TAG);
    _highlight->setOpacity(0);
    auto in = engine::FadeTo::create(0.1f, HIGHLIGHT_OPACITY);
    in->setTag(HIGHLIGHT_IN_TAG);
    _highlight->runAction(in);
}

void RippleProtocol::highlightOut() {
    if (!_highlightEnabled || !_highlight || _highlight->getActionByTag(HIGHLIGHT_OUT_TAG)) return;
    RefPtr<engine::ActionInterval> out;
    // With 0.3 seconds left, the highlight holds for 0.2 and then fades for 0.3. The first step
    // goes to the full highlight opacity, so it also completes a fade-in cut short. At 0.1 or less
    // there is no hold, just a quick fade.
    if (_remainingTime > 0.1f)
        out = engine::Sequence::create(engine::FadeTo::create(_remainingTime - 0.1f, HIGHLIGHT_OPACITY),
                                       engine::FadeOut::create(0.3f));
    else
        out = engine::FadeOut::create(0.1f);
    out->setTag(HIGHLIGHT_OUT_TAG);
    _highlight->stopAllActionsByTag(HIGHLIGHT_IN_TAG);
    _highlight->runAction(out);
}

RefPtr<NormalRipple> NormalRipple::create(const Size& size) {
    RefPtr<NormalRipple> r(new NormalRipple());
    if (!r->init() || !r->initRipple(r.get(), Lirana::UIUtils::createRectangle(1, 1, engine::Color3B::WHITE)))
        return nullptr;
    setUpRippleNode(*r, size);
    return r;
}

void NormalRipple::setContentSize(const Size& size) {
    Node::setContentSize(size);
    resizeRipple(size);
}

RefPtr<RoundedRipple> RoundedRipple::create(const Size& size) {
    RefPtr<RoundedRipple> r(new RoundedRipple());
    // Filled in by the frame lookup, so it must run before the nine-patch is made. A missing frame
    // leaves the shape null, which initRipple refuses.
    engine::Rect insets;
    auto frame = Paper::getRoundedNinePatchFrame(insets);
    auto shape = frame ? Lirana::NinePatchSprite::createWithSpriteFrame(frame, insets) : nullptr;
    if (!r->init() || !r->initRipple(r.get(), shape)) return nullptr;
    setUpRippleNode(*r, size);
    return r;
}

void RoundedRipple::setContentSize(const Size& size) {
    Node::setContentSize(size);
    resizeRipple(size);
}

}  // namespace Mirel::Components
