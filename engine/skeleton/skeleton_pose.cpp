#include "engine/skeleton/skeleton_pose.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The key at or before `time`, interpolated towards the next unless stepped; false before the first key.
bool sample(const SkeletonTimeline& t, float time, float out[4], size_t& keyIndex) {
    const auto& keys = t.keys;
    if (keys.empty() || time < keys.front().time) return false;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float v, const SkeletonKey& k) { return v < k.time; });
    keyIndex = size_t(next - keys.begin()) - 1;
    const SkeletonKey& a = keys[keyIndex];
    if (next == keys.end() || a.curve == SkeletonCurve::STEPPED) {
        std::copy(a.value, a.value + 4, out);
        return true;
    }
    float f = (time - a.time) / (next->time - a.time);
    for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (next->value[i] - a.value[i]) * f;
    return true;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

AffineTransform skeletonLocalTransform(float x, float y, float rotation, float scaleX, float scaleY) {
    float r = degreesToRadians(rotation);
    float c = std::cos(r), s = std::sin(r);
    return {c * scaleX, s * scaleX, -s * scaleY, c * scaleY, x, y};
}

SkeletonPose SkeletonPose::setup(const SkeletonData& data) {
    SkeletonPose pose;
    for (const SkeletonBoneData& b : data.getBones()) pose.bones.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY});
    for (const SkeletonSlotData& s : data.getSlots()) pose.slots.push_back({s.color, s.attachment});
    return pose;
}

void SkeletonPose::apply(const SkeletonData& data, const SkeletonAnimationData& animation, float time) {
    using Kind = SkeletonTimeline::Kind;
    for (const SkeletonTimeline& t : animation.timelines) {
        float v[4];
        size_t key;
        if (!sample(t, time, v, key)) continue;
        size_t target = size_t(t.target);
        switch (t.kind) {
            case Kind::ROTATE: bones[target].rotation = data.getBones()[target].rotation + v[0]; break;
            case Kind::TRANSLATE:
                bones[target].x = data.getBones()[target].x + v[0];
                bones[target].y = data.getBones()[target].y + v[1];
                break;
            case Kind::SCALE:
                bones[target].scaleX = data.getBones()[target].scaleX * v[0];
                bones[target].scaleY = data.getBones()[target].scaleY * v[1];
                break;
            case Kind::COLOR: slots[target].color = Color4F(v[0], v[1], v[2], v[3]); break;
            case Kind::ATTACHMENT: slots[target].attachment = t.attachments[key]; break;
        }
    }
}

void SkeletonPose::mixTowards(const SkeletonPose& to, float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (size_t i = 0; i < bones.size() && i < to.bones.size(); ++i) {
        SkeletonBonePose& b = bones[i];
        const SkeletonBonePose& t = to.bones[i];
        b.x = lerp(b.x, t.x, alpha);
        b.y = lerp(b.y, t.y, alpha);
        float turn = std::remainder(t.rotation - b.rotation, 360.0f);
        b.rotation += turn * alpha;
        b.scaleX = lerp(b.scaleX, t.scaleX, alpha);
        b.scaleY = lerp(b.scaleY, t.scaleY, alpha);
    }
    for (size_t i = 0; i < slots.size() && i < to.slots.size(); ++i) {
        Color4F& c = slots[i].color;
        const Color4F& t = to.slots[i].color;
        c = Color4F(lerp(c.r, t.r, alpha), lerp(c.g, t.g, alpha), lerp(c.b, t.b, alpha), lerp(c.a, t.a, alpha));
        slots[i].attachment = to.slots[i].attachment;
    }
}

std::vector<AffineTransform> SkeletonPose::worldTransforms(const SkeletonData& data) const {
    std::vector<AffineTransform> world(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBonePose& b = bones[i];
        AffineTransform local = skeletonLocalTransform(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        int parent = data.getBones()[i].parent;
        world[i] = parent >= 0 ? world[size_t(parent)].concat(local) : local;
    }
    return world;
}

}  // namespace engine
