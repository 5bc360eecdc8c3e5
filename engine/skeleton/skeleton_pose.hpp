#pragma once

#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine {

struct SkeletonBonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonSlotPose {
    Color4F color;
    int attachment = -1;
};

// Every bone's local transform and every slot's state at one moment.
struct SkeletonPose {
    std::vector<SkeletonBonePose> bones;
    std::vector<SkeletonSlotPose> slots;

    static SkeletonPose setup(const SkeletonData& data);
    // Sets what the animation keys at `time` (seconds into it); what it does not key, or keys only later, stays.
    void apply(const SkeletonData& data, const SkeletonAnimationData& animation, float time);
    // Moves this pose towards `to` by `alpha` (0..1): rotations the short way round, colours blended,
    // attachments taken from `to`.
    void mixTowards(const SkeletonPose& to, float alpha);
    // Bone to skeleton transforms, parents first.
    std::vector<AffineTransform> worldTransforms(const SkeletonData& data) const;
};

// Translation, counter-clockwise rotation in degrees, then scale.
AffineTransform skeletonLocalTransform(float x, float y, float rotation, float scaleX, float scaleY);

}  // namespace engine
