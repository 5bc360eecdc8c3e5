/*
 * Loads the catalogue of named animations and turns its entries into sprites and actions. The
 * first getInstance() reads the file; after that, lookups by name feed createSprite() and
 * createAction(), and changeAnimation() swaps what a sprite plays. The swap relies on one shared
 * action tag.
 */
#include "data/animation_manager.hpp"

#include <memory>

#include "data/data_error.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"

namespace {
std::unique_ptr<AnimationManager>& instance() {
    static std::unique_ptr<AnimationManager> manager;
    return manager;
}
}  // namespace

AnimationManager* AnimationManager::getInstance() {
    if (!instance()) {
        // The instance is stored before load() runs, so a getInstance() call made during loading
        // finds it and does not start a second load.
        instance().reset(new AnimationManager());
        instance()->load();
    }
    return instance().get();
}

// Animations put in with addAnimation() are dropped too; the next getInstance() has only what the
// file holds.
void AnimationManager::freeInstance() { instance().reset(); }

void AnimationManager::load() {
    DataValue root;
    Lirana::DataUtils::readContentEncrypted(GameConfig::getDataKey(), FILE_NAME, root);
    for (const auto& [name, record] : root.asValueMap()) {
        if (!record.isMap()) continue;
        engine::RefPtr<AnimationProperty> property(new AnimationProperty());
        // The member name is used as the animation's name. A record that fails to initialise is
        // left out, so getAnimation() returns null for it.
        if (property->initWithName(name, record.asValueMap())) _animations[name] = property;
    }
}

AnimationProperty* AnimationManager::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

void AnimationManager::addAnimation(const std::string& name, const engine::RefPtr<AnimationProperty>& animation) {
    if (animation) _animations[name] = animation;
}

engine::RefPtr<engine::Sprite> AnimationManager::createSprite(const std::string& name) {
    const AnimationProperty* animation = getAnimation(name);
    if (!animation) {
        reportDataError(FILE_NAME, name, "no such animation");
        return engine::Sprite::create();
    }
    return createSprite(animation);
}

engine::RefPtr<engine::Sprite> AnimationManager::createSprite(const AnimationProperty* animation) {
    engine::RefPtr<engine::Animation> built = animation ? animation->getEngineAnimation() : nullptr;
    if (!built) return engine::Sprite::create();
    // buildAnimation() returns none when no frame was found, and front() depends on that.
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(built->getFrames().front().frame);
    if (!sprite) return engine::Sprite::create();
    changeAnimation(sprite.get(), animation);
    return sprite;
}

void AnimationManager::changeAnimation(engine::Sprite* sprite, const AnimationProperty* animation) {
    if (!sprite) return;
    // Stopping comes first because old and new action share the tag; done after runAction() it
    // would stop the new one as well.
    sprite->stopAllActionsByTag(AnimationProperty::DefaultActionTag);
    if (!animation) return;
    engine::RefPtr<engine::Action> action = animation->createAction();
    if (!action) return;
    action->setTag(AnimationProperty::DefaultActionTag);
    sprite->runAction(action);
}

engine::RefPtr<engine::Action> AnimationManager::createAction(const std::string& name) const {
    const AnimationProperty* animation = getAnimation(name);
    return animation ? animation->createAction() : nullptr;
}
