/*
 * Reads one image record as either a frame animation or a single frame, then creates sprites from
 * it or changes existing ones. The "animating" flag read by initWithName decides the path in every
 * later call: animations go through AnimationManager, still frames straight to the sprite.
 */
#include "data/image_property.hpp"

#include "data/animation_manager.hpp"
#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"

using Lirana::ValueMapUtils;

bool ImageProperty::initWithName(const std::string& name, const DataMap& record) {
    _animating = ValueMapUtils::tryGetBool("animating", record, false);
    if (_animating) {
        const DataValue* animation = ValueMapUtils::find("animation", record);
        _animation = new AnimationProperty();
        if (!_animation->initWithName(name, animation ? animation->asValueMap() : DataMap())) {
            _animation = nullptr;
            return false;
        }
        return true;
    }
    std::string frameName = ValueMapUtils::tryGetString("name", record, "");
    bool batched = ValueMapUtils::tryGetBool("batched", record, true);
    // A batched frame is looked up in the cache only, so its sheet must have been loaded before;
    // otherwise the name is an image file of its own.
    _frame = batched ? engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName)
                     : ImageFactory::loadWholeImageFrame(frameName);
    // Reported but still a success: the image stays usable by name and createImage gives an empty
    // sprite.
    if (!_frame) reportDataError("image \"" + name + "\"", "name", "no frame \"" + frameName + "\"");
    return true;
}

engine::RefPtr<engine::Sprite> ImageProperty::createImage() const {
    if (_animating) return AnimationManager::getInstance()->createSprite(_animation.get());
    if (_frame) return engine::Sprite::createWithSpriteFrame(_frame);
    return engine::Sprite::create();
}

void ImageProperty::changeImage(engine::Sprite* sprite) const {
    if (!sprite) return;
    if (_animating) {
        AnimationManager::getInstance()->changeAnimation(sprite, _animation.get());
        return;
    }
    // A frame animation left running would replace the new frame at its next step.
    sprite->stopAllActionsByTag(AnimationProperty::DefaultActionTag);
    if (_frame) sprite->setSpriteFrame(_frame);
}
