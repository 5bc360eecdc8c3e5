#pragma once

#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine {

struct SkeletonBonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct SkeletonSlotPose {
    Color4F color;
    int attachment = -1;
    // Offsets from the keyed mesh's setup vertices (its deformSize()), for the attachment at deformAttachment.
    std::vector<float> deform;
    int deformAttachment = -1;
};

struct SkeletonIkPose {
    float mix = 1;
    int bendDirection = 1;
};

// Every bone's local transform, every slot's state, the draw order and the IK settings at one moment.
struct SkeletonPose {
    std::vector<SkeletonBonePose> bones;
    std::vector<SkeletonSlotPose> slots;
    std::vector<int> drawOrder;  // slot indices back to front; empty for the slots' own order
    std::vector<SkeletonIkPose> ik;

    static SkeletonPose setup(const SkeletonData& data);
    // Sets what the animation keys at `time` (seconds into it); what it does not key, or keys only later, stays.
    void apply(const SkeletonData& data, const SkeletonAnimationData& animation, float time);
    // Moves this pose towards `to` by `alpha` (0..1): rotations the short way round, colours, deforms and
    // IK mixes blended, attachments, draw order and bend directions taken from `to`.
    void mixTowards(const SkeletonPose& to, float alpha);
    // Bone to skeleton transforms with each bone's inheritance mode and shear, after the IK constraints.
    std::vector<AffineTransform> worldTransforms(const SkeletonData& data) const;
};

// Translation, counter-clockwise rotation in degrees, then scale.
AffineTransform skeletonLocalTransform(float x, float y, float rotation, float scaleX, float scaleY);

}  // namespace engine
