#pragma once

#include <string>

#include "data/animation_property.hpp"
#include "data/property_protocol.hpp"
#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/sprite.hpp"

// A named image: one sprite frame, or a frame animation.
class ImageProperty : public PropertyProtocol {
public:
    // Answers false only for an animating image whose animation record is invalid.
    bool initWithName(const std::string& name, const DataMap& record);

    bool isAnimating() const { return _animating; }
    const AnimationProperty* getAnimation() const { return _animation.get(); }
    // None when the record names a frame that could not be found.
    engine::SpriteFrame* getSpriteFrame() const { return _frame.get(); }

    engine::RefPtr<engine::Sprite> createImage() const;
    // Makes the sprite show this image, stopping its frame animation first.
    void changeImage(engine::Sprite* sprite) const;

private:
    bool _animating = false;
    engine::RefPtr<AnimationProperty> _animation;
    engine::RefPtr<engine::SpriteFrame> _frame;
};
