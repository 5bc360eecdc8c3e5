#include "game/encounters/tutorial_hints.hpp"

#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/message_banner.hpp"
#include "game/level/map_layer.hpp"
#include "lirana/visible_view.hpp"

using Lirana::ValueMapUtils;
using Lirana::VisibleView;

namespace {
// Where the touch controls' buttons sit in the default layout while the scene has no control handle.
const engine::Vec2 JUMP_BUTTON(860, 100);
const engine::Vec2 FIRE_BUTTON(740, 80);
const engine::Vec2 RIGHT_BUTTON(220, 90);

void expire(engine::Node* node) {
    node->runAction(engine::Sequence::create(engine::DelayTime::create(TutorialHints::HINT_SECONDS),
                                             engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
}

void addHand(engine::Scene* scene, const engine::Vec2& button) {
    engine::RefPtr<engine::Sprite> hand = ImageFactory::createImage(TutorialHints::HAND);
    if (!hand) return;
    hand->setPosition(button + engine::Vec2(30, -30));
    scene->addChild(hand, TutorialHints::Z_ORDER);
    hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.25f, engine::Vec2(-10, 10)), engine::MoveBy::create(0.25f, engine::Vec2(10, -10)))));
    expire(hand.get());
}

void addMessage(engine::Scene* scene, const std::string& text, const engine::Vec2& from, float upTo) {
    engine::RefPtr<engine::Label> label = engine::Label::createWithTTF(text, MessageBanner::FONT, 32);
    if (!label) return;
    label->setAnchorPoint(engine::Vec2(1, 0));
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
    label->setPosition(from);
    label->setOpacity(0);
    scene->addChild(label, TutorialHints::Z_ORDER);
    label->runAction(
        engine::Spawn::create(engine::FadeIn::create(0.5f), engine::MoveTo::create(0.5f, engine::Vec2(from.x, upTo))));
    expire(label.get());
}

void addPicture(GameDriver& d, const DataMap& m) {
    MapLayer* layer = d.getMapLayer();
    RenderComponent* render = d.getData().getRender(d.getHero());
    engine::RefPtr<engine::Sprite> picture = ImageFactory::createImage(TutorialHints::DOUBLE_JUMP_PICTURE);
    if (!layer || !render || !render->getNode() || !picture) return;
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(engine::Vec2(render->getNode()->getPositionX(), ValueMapUtils::tryGetFloat("y", m, 0) * 48));
    layer->addChild(picture, 5);
    expire(picture.get());
}
}  // namespace

void TutorialHints::show(GameDriver& d, int step, const DataMap& m) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || step < 2 || step > 4) return;
    const std::string text = ValueMapUtils::tryGetString("msg", m, "");
    const float maxX = VisibleView::_maxX;
    switch (step) {
        case 2:
            addPicture(d, m);
            addHand(scene, JUMP_BUTTON);
            addMessage(scene, text, engine::Vec2(maxX - 200, -20), 80);
            return;
        case 3:
            addHand(scene, FIRE_BUTTON);
            addMessage(scene, text, engine::Vec2(maxX - 160, -100), 200);
            d.go(MoveDirection::NONE);
            return;
        default:
            addMessage(scene, text, engine::Vec2(maxX - 200, -60), 80);
            addHand(scene, JUMP_BUTTON);
            addHand(scene, RIGHT_BUTTON);
            return;
    }
}
