#pragma once

#include <string>
#include <unordered_map>

#include "data/animation_property.hpp"
#include "engine/scene/sprite.hpp"

// The named frame animations of "animations.edt".
class AnimationManager {
public:
    static constexpr const char* FILE_NAME = "animations.edt";

    static AnimationManager* getInstance();
    static void freeInstance();

    // None for an unknown name.
    AnimationProperty* getAnimation(const std::string& name) const;
    // Inserts or replaces an animation defined elsewhere (inline definitions of prototypes).
    void addAnimation(const std::string& name, const engine::RefPtr<AnimationProperty>& animation);
    // A sprite on the first frame running the animation under AnimationProperty::DefaultActionTag; an empty
    // sprite (and a logged data error) for an unknown name or an animation without usable frames.
    engine::RefPtr<engine::Sprite> createSprite(const std::string& name);
    engine::RefPtr<engine::Sprite> createSprite(const AnimationProperty* animation);
    // Stops the sprite's frame animation, then runs the new one with the same tag; none stops it on its
    // current frame.
    void changeAnimation(engine::Sprite* sprite, const AnimationProperty* animation);
    // The animation's action alone (repeating forever when looped); none for an unknown name.
    engine::RefPtr<engine::Action> createAction(const std::string& name) const;

    size_t size() const { return _animations.size(); }

private:
    AnimationManager() = default;
    void load();

    std::unordered_map<std::string, engine::RefPtr<AnimationProperty>> _animations;
};
