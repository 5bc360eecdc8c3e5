/*
 * Builds a label above the visible area and hands its whole life to one action sequence: slide in,
 * wait, slide out, remove itself. The running scene owns the label and its tag is the only record
 * of it, so a later call finds the earlier banner by that tag.
 */
#include "game/encounters/message_banner.hpp"

#include <cmath>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/visible_view.hpp"

namespace {
// A banner held longer than a level lasts is a data slip.
constexpr float MAX_SECONDS = 600.0f;

engine::RefPtr<engine::Action> leave() {
    using namespace engine;
    return Sequence::create(
        Spawn::create(FadeOut::create(0.5f), ActionEase::create(EaseKind::BACK_IN, MoveBy::create(0.5f, Vec2(0, 200)))),
        RemoveSelf::create());
}
}  // namespace

void MessageBanner::show(const std::string& text, float seconds, int tag) {
    using namespace engine;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (tag != NO_TAG) {
        if (Node* old = scene->getChildByTag(tag)) {
            // The old banner's own sequence must stop first, or its later exit would run as well.
            // Clearing the tag lets the next lookup find the new banner instead of the leaving
            // one.
            old->stopAllActions();
            old->setTag(NO_TAG);
            old->runAction(leave());
        }
    }
    RefPtr<Label> label = Label::createWithTTF(text, FONT, 32);
    if (!label) return;
    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
    using Lirana::VisibleView;
    // Starts 60 above the top edge; the move of -200 brings it to rest 140 below it.
    label->setPosition(Vec2(VisibleView::_width / 2, VisibleView::_height + 60));
    label->setOpacity(0);
    if (tag != NO_TAG) label->setTag(tag);
    scene->addChild(label, Z_ORDER);
    const float hold = std::isfinite(seconds) ? std::fmax(0.0f, std::fmin(seconds, MAX_SECONDS)) : 0.0f;
    label->runAction(
        Sequence::create(Spawn::create(FadeIn::create(0.5f),
                                       ActionEase::create(EaseKind::BACK_OUT, MoveBy::create(0.5f, Vec2(0, -200)))),
                         DelayTime::create(hold), leave()));
}
