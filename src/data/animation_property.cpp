/*
 * Reads an animation record into frame names, a delay and a loop flag, and builds engine objects
 * from them on demand. Initialising checks only the record; whether the images exist shows when
 * buildAnimation() looks them up. getEngineAnimation() puts the cache in front of that step, and
 * createAction() wraps the result for a sprite to run.
 */
#include "data/animation_property.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/animate.hpp"

using Lirana::ValueMapUtils;

bool AnimationProperty::init(const DataMap& record) {
    return initWithName(ValueMapUtils::tryGetString("name", record, ""), record);
}

bool AnimationProperty::initWithName(const std::string& name, const DataMap& record) {
    _name = name;
    // Cleared first, so that initialising again does not add to the old frames.
    _frames.clear();
    const DataValue* frames = ValueMapUtils::find("frames", record);
    const std::string label = "animation \"" + name + "\"";
    // A "frames" list wins over "prefix" and "count". Entries that are not strings are dropped
    // from it.
    if (frames && frames->isVector()) {
        for (const DataValue& f : frames->asValueVector())
            if (f.isString()) _frames.push_back(f.asString());
    } else {
        std::string prefix = ValueMapUtils::tryGetString("prefix", record, "");
        // The one failure that returns without a data error; delay and loop flag keep their former
        // values.
        if (prefix.empty()) return false;
        int count = ValueMapUtils::tryGetInt("count", record, 1);
        if (count > MAX_FRAMES) {
            reportDataError(label, "count", "more than " + std::to_string(MAX_FRAMES) + " frames; cut there");
            count = MAX_FRAMES;
        }
        // Numbering starts at 0: prefix "run" with count 3 gives run0.png, run1.png and run2.png.
        // A count of 0 or less adds nothing and ends in the "no frames" error below.
        for (int i = 0; i < count; ++i) _frames.push_back(prefix + std::to_string(i) + ".png");
    }
    _delay = ValueMapUtils::tryGetFloat("delay", record, DEFAULT_DELAY);
    _looped = ValueMapUtils::tryGetBool("looped", record, true);
    if (_frames.empty()) {
        reportDataError(label, "frames", "no frames");
        return false;
    }
    // The negated test also catches a delay that is not a number; isfinite() catches infinity.
    if (!(_delay > 0) || !std::isfinite(_delay)) {
        reportDataError(label, "delay", "not a positive number of seconds");
        return false;
    }
    return true;
}

engine::RefPtr<engine::Animation> AnimationProperty::buildAnimation() const {
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
    // A frame that cannot be found is reported and skipped, which makes the animation shorter but
    // still usable.
    for (const std::string& name : _frames) {
        if (engine::RefPtr<engine::SpriteFrame> frame = ImageFactory::findSpriteFrame(name)) {
            frames.push_back(frame);
        } else {
            reportDataError("animation \"" + _name + "\"", "frames", "no frame or image \"" + name + "\"");
        }
    }
    if (frames.empty()) return nullptr;
    return engine::Animation::createWithSpriteFrames(frames, _delay, 1);
}

engine::RefPtr<engine::Animation> AnimationProperty::getEngineAnimation() const {
    engine::AnimationCache& cache = engine::AnimationCache::getInstance();
    // The name alone is the key: while an animation is cached, another property of the same name
    // gets that one, whatever its own frames are. Properties without a name are built anew on each
    // call.
    if (!_name.empty())
        if (engine::RefPtr<engine::Animation> cached = cache.getAnimation(_name)) return cached;
    engine::RefPtr<engine::Animation> animation = buildAnimation();
    if (animation && !_name.empty()) cache.addAnimation(animation, _name);
    return animation;
}

engine::RefPtr<engine::Action> AnimationProperty::createAction() const {
    engine::RefPtr<engine::Action> animate = engine::Animate::create(getEngineAnimation());
    if (!animate) return nullptr;
    // The animation itself is built for one loop, so endless play comes from this wrapper.
    if (_looped) return engine::RepeatForever::create(animate);
    return animate;
}

engine::RefPtr<engine::Animation> AnimationProperty::createEngineAnimation(const DataMap& record) {
    // The property lives only for this call and the cache is bypassed, so a record's name cannot
    // clash with a cached animation.
    engine::RefPtr<AnimationProperty> property = createProperty<AnimationProperty>(record);
    return property ? property->buildAnimation() : nullptr;
}
