/*
 * Builds a skeleton's pose in local terms and hands it on for conversion to world transforms. A
 * pose starts as a copy of the setup data, takes on an animation's keys at a given time, and can
 * then be blended towards a second pose. Keyed bone values are offsets from or factors of the
 * setup, so apply needs the same SkeletonData the pose was set up from. Timelines, poses and data
 * share plain indices, which apply uses without a range check.
 */
#include "engine/skeleton/skeleton_pose.hpp"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton_world.hpp"

namespace engine {

namespace {

// The key at or before `time`, interpolated towards the next unless stepped; false before the first key.
// `f` is how far towards the next key (0 when there is none or stepped).
bool findKey(const SkeletonTimeline& t, float time, size_t& keyIndex, float& f) {
    const auto& keys = t.keys;
    // Past this test the first key is at or before `time`, so the search below cannot return
    // begin() and the subtraction of 1 cannot wrap.
    if (keys.empty() || time < keys.front().time) return false;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float v, const SkeletonKey& k) { return v < k.time; });
    keyIndex = size_t(next - keys.begin()) - 1;
    const SkeletonKey& a = keys[keyIndex];
    // With keys at 0, 1 and 2, time 1.5 gives key 1 and f 0.5. The next key is strictly later than
    // `time`, so the divisor is above zero.
    f = next == keys.end() || a.curve == SkeletonCurve::STEPPED ? 0 : (time - a.time) / (next->time - a.time);
    return true;
}

void sample(const SkeletonTimeline& t, size_t key, float f, float out[4]) {
    const SkeletonKey& a = t.keys[key];
    // Covers the last key too, where key + 1 would run off the end.
    if (f == 0) {
        std::copy(a.value, a.value + 4, out);
        return;
    }
    const SkeletonKey& b = t.keys[key + 1];
    for (int i = 0; i < 4; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
    // The older format turns from key to key the short way round, whatever the keys' numbers say.
    if (t.shortestRotation) out[0] = a.value[0] + std::remainder(b.value[0] - a.value[0], 360.0f) * f;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

void applyDeform(SkeletonSlotPose& slot, const SkeletonTimeline& t, size_t key, float f) {
    const std::vector<float>& a = t.deforms[key];
    slot.deform = a;
    slot.deformAttachment = t.attachment;
    if (f == 0) return;
    const std::vector<float>& b = t.deforms[key + 1];
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) slot.deform[i] = lerp(a[i], b[i], f);
}

// Deform offsets blended; a side without any counts as the setup (all zero).
void mixDeform(SkeletonSlotPose& from, const SkeletonSlotPose& to, float alpha) {
    if (to.deformAttachment < 0 && from.deformAttachment < 0) return;
    // Offsets of different meshes do not match vertex for vertex, so the target's replace them
    // whole, whatever alpha is.
    if (to.deformAttachment >= 0 && from.deformAttachment >= 0 &&
        (to.deformAttachment != from.deformAttachment || to.deform.size() != from.deform.size())) {
        from.deform = to.deform;
        from.deformAttachment = to.deformAttachment;
        return;
    }
    // Starting from zeros lets the target's deform grow in with alpha.
    if (from.deformAttachment < 0) {
        from.deform.assign(to.deform.size(), 0.0f);
        from.deformAttachment = to.deformAttachment;
    }
    for (size_t i = 0; i < from.deform.size(); ++i)
        from.deform[i] = lerp(from.deform[i], to.deformAttachment < 0 ? 0.0f : to.deform[i], alpha);
}

}  // namespace

// The first two values are the turned x axis, the next two the turned y axis. Rotation 90 with
// scales 2 and 1 gives (0, 2) and (-1, 0).
AffineTransform skeletonLocalTransform(float x, float y, float rotation, float scaleX, float scaleY) {
    float r = degreesToRadians(rotation);
    float c = std::cos(r), s = std::sin(r);
    return {c * scaleX, s * scaleX, -s * scaleY, c * scaleY, x, y};
}

SkeletonPose SkeletonPose::setup(const SkeletonData& data) {
    SkeletonPose pose;
    for (const SkeletonBoneData& b : data.getBones())
        pose.bones.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.shearX, b.shearY});
    // No deform yet, hence -1; the draw order stays empty as well.
    for (const SkeletonSlotData& s : data.getSlots()) pose.slots.push_back({s.color, s.attachment, {}, -1});
    for (const SkeletonIkData& ik : data.getIkConstraints()) pose.ik.push_back({ik.mix, ik.bendDirection});
    return pose;
}

void SkeletonPose::apply(const SkeletonData& data, const SkeletonAnimationData& animation, float time) {
    using Kind = SkeletonTimeline::Kind;
    for (const SkeletonTimeline& t : animation.timelines) {
        size_t key;
        float f, v[4];
        if (!findKey(t, time, key, f)) continue;
        size_t target = size_t(t.target);
        switch (t.kind) {
            // These three kinds keep their data in per-key lists beside the keys, so they skip
            // sample().
            case Kind::DEFORM: applyDeform(slots[target], t, key, f); continue;
            case Kind::DRAW_ORDER: drawOrder = t.drawOrders[key]; continue;
            case Kind::ATTACHMENT: slots[target].attachment = t.attachments[key]; continue;
            default: break;
        }
        sample(t, key, f, v);
        // Relies on ROTATE to SHEAR coming first in Kind; for later kinds the target is no bone
        // index.
        const SkeletonBoneData* bone = t.kind <= Kind::SHEAR ? &data.getBones()[target] : nullptr;
        switch (t.kind) {
            // Added to the setup angle, not the current one, so repeated calls do not accumulate:
            // setup 30 and key 15 give 45 each time.
            case Kind::ROTATE: bones[target].rotation = bone->rotation + v[0]; break;
            case Kind::TRANSLATE:
                bones[target].x = bone->x + v[0];
                bones[target].y = bone->y + v[1];
                break;
            case Kind::SCALE:
                bones[target].scaleX = bone->scaleX * v[0];
                bones[target].scaleY = bone->scaleY * v[1];
                break;
            case Kind::SHEAR:
                bones[target].shearX = bone->shearX + v[0];
                bones[target].shearY = bone->shearY + v[1];
                break;
            case Kind::COLOR: slots[target].color = Color4F(v[0], v[1], v[2], v[3]); break;
            // The bend comes from the key itself, since a value interpolated between 1 and -1 is
            // no direction.
            case Kind::IK: ik[target] = {v[0], t.keys[key].value[1] < 0 ? -1 : 1}; break;
            default: break;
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
        // From 170 to -170 the turn is 20, so alpha 0.5 lands on 180.
        float turn = std::remainder(t.rotation - b.rotation, 360.0f);
        b.rotation += turn * alpha;
        b.scaleX = lerp(b.scaleX, t.scaleX, alpha);
        b.scaleY = lerp(b.scaleY, t.scaleY, alpha);
        b.shearX = lerp(b.shearX, t.shearX, alpha);
        b.shearY = lerp(b.shearY, t.shearY, alpha);
    }
    for (size_t i = 0; i < slots.size() && i < to.slots.size(); ++i) {
        Color4F& c = slots[i].color;
        const Color4F& t = to.slots[i].color;
        c = Color4F(lerp(c.r, t.r, alpha), lerp(c.g, t.g, alpha), lerp(c.b, t.b, alpha), lerp(c.a, t.a, alpha));
        // An index cannot be blended, so it switches at once, even at a small alpha.
        slots[i].attachment = to.slots[i].attachment;
        mixDeform(slots[i], to.slots[i], alpha);
    }
    for (size_t i = 0; i < ik.size() && i < to.ik.size(); ++i) {
        ik[i].mix = lerp(ik[i].mix, to.ik[i].mix, alpha);
        ik[i].bendDirection = to.ik[i].bendDirection;
    }
    drawOrder = to.drawOrder;
}

std::vector<AffineTransform> SkeletonPose::worldTransforms(const SkeletonData& data) const {
    return skeletonWorldTransforms(data, bones, ik);
}

}  // namespace engine
