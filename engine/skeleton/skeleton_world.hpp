#pragma once

#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine {

struct SkeletonBonePose;
struct SkeletonIkPose;

// Bone to skeleton transforms from local bone poses (parents first), each bone taking its parent's
// transform as its inheritance mode says, with shear; then each IK constraint in order turns its bones
// towards its target, blended by its mix. `ik` holds one entry per constraint of the data.
std::vector<AffineTransform> skeletonWorldTransforms(const SkeletonData& data, std::vector<SkeletonBonePose> bones,
                                                     const std::vector<SkeletonIkPose>& ik);

}  // namespace engine
