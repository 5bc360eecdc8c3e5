/*
 * Shows a text bubble above an entity's render node. build() makes the bubble once, hidden and
 * shrunk, with a label and a dark background as children; show() puts it back to that resting
 * state, sets the text, fits the background and runs one timed sequence. obtain() is the way in
 * for entities that may lack the component, as it adds and builds it on demand. Without a render
 * node there is no bubble, and show() then does nothing.
 */
#include "game/components/speech/speech_component.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_trace.hpp"
#include "game/factory/component_registry.hpp"
#include "lirana/ui_utils.hpp"
#include "quenda/entity.hpp"

namespace {
// A bubble held longer than a level lasts is a data slip.
constexpr float MAX_SECONDS = 600.0f;
}  // namespace

engine::RefPtr<SpeechComponent> SpeechComponent::create() { return createPooled<SpeechComponent>(); }

bool SpeechComponent::init() {
    clear();
    return true;
}

void SpeechComponent::onIntoPool() { clear(); }

void SpeechComponent::clear() {
    // The bubble hangs on the entity's render node, so dropping the pointer alone would leave it
    // in the scene.
    if (_bubble) _bubble->removeFromParent();
    _bubble = nullptr;
    _label = nullptr;
    _background = nullptr;
    _restHeight = 0;
}

engine::RefPtr<Quenda::Component> SpeechComponent::inflate(const DataMap&, const DataMap*) { return create(); }

void SpeechComponent::initPrototype(Quenda::Component* component, const DataMap&, const DataMap*) {
    if (auto* speech = static_cast<SpeechComponent*>(component)) speech->build();
}

void SpeechComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &SpeechComponent::inflate, &SpeechComponent::initPrototype);
}

void SpeechComponent::build() {
    // Makes repeated calls harmless. A call that found no render node leaves _bubble null, so a
    // later one can still succeed.
    if (_bubble) return;
    Quenda::Entity* owner = getOwner();
    auto* render = owner ? owner->getComponent<RenderComponent>() : nullptr;
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node) return;
    const engine::Size size = node->getContentSize();
    _bubble = engine::Node::create();
    _bubble->setAnchorPoint(engine::Vec2(0.5f, 0));
    _bubble->setIgnoreAnchorPointForPosition(false);
    _bubble->setPosition(engine::Vec2(size.width / 2, size.height + 20));
    node->addChild(_bubble, 10);
    _label = engine::Label::createWithTTF("", FONT, 20);
    if (_label) {
        _label->setColor(engine::Color3B(255, 255, 255));
        _bubble->addChild(_label, 10);
    }
    // The 10 by 10 size is the base that show() divides by when it scales the background, so the
    // two must change together.
    _background = Lirana::UIUtils::createRectangle(10, 10, engine::Color3B(0, 0, 0));
    if (_background) {
        _background->setOpacity(192);
        _bubble->addChild(_background, -1);
    }
    // The resting height equals the top of the node: for a node 48 high the bubble is placed at 68
    // and rests at 48.
    _restHeight = _bubble->getPositionY() - 20;
    _bubble->setVisible(false);
    _bubble->setOpacity(0);
    _bubble->setScale(0.1f);
    _bubble->setPositionY(_restHeight);
}

SpeechComponent* SpeechComponent::obtain(Quenda::Entity* entity) {
    if (!entity || entity->isDeleted()) return nullptr;
    if (auto* held = entity->getComponent<SpeechComponent>()) {
        // A prototype may name the kind without initialising it.
        held->build();
        return held;
    }
    engine::RefPtr<SpeechComponent> made = create();
    if (!made) return nullptr;
    // Has to precede build(), which finds the render node through the component's owner.
    entity->addComponent(made);
    entity->changedInWorld();
    made->build();
    return made.get();
}

void SpeechComponent::show(const std::string& text, float seconds) {
    if (!_label || !_bubble) return;
    // NaN and infinity give no hold time at all, while finite values are kept between 0 and 600
    // seconds.
    const float hold = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, MAX_SECONDS) : 0.0f;
    // A bubble still on show is cut off here; without the stop and the resets below, the old
    // sequence would go on moving it and the new one would start from a half-way height and scale.
    _bubble->stopAllActions();
    _bubble->setVisible(false);
    _bubble->setOpacity(0);
    _bubble->setScale(0.1f);
    _bubble->setPositionY(_restHeight);
    _label->setString(text);
    GameTrace::event("speech " + text);
    // Read after setString(), because the background must fit the new text.
    const engine::Size textSize = _label->getContentSize();
    // Leaves 5 pixels on each side: text 90 wide gives a scale of 10, so the 10-wide rectangle
    // becomes 100.
    if (_background) _background->setScale((textSize.width + 10) / 10, (textSize.height + 10) / 10);
    using namespace engine;
    // Rises 50 while fading in, holds, then drops the same 50, so it ends at the resting height.
    // The drop takes 0.25 s, longer than the 0.15 s fade and shrink, and Hide comes after it.
    _bubble->runAction(Sequence::create(
        Show::create(),
        Spawn::create(FadeIn::create(0.25f), ScaleTo::create(0.25f, 1.0f), MoveBy::create(0.25f, Vec2(0, 50))),
        DelayTime::create(hold),
        Spawn::create(FadeOut::create(0.15f), ScaleTo::create(0.15f, 0.1f), MoveBy::create(0.25f, Vec2(0, -50))),
        Hide::create()));
}
