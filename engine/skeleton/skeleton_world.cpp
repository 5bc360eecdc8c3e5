/*
 * Turns local bone poses into affine transforms in skeleton space. computeWorld walks the bones
 * once and composes each with its parent's finished result, so a parent must come before its
 * children in the list. The IK constraints then run in order: aimOne or aimTwo changes rotations
 * in the pose from the current world matrices, and computeWorld runs again before the next
 * constraint reads them. Poses hold degrees, while the trigonometry works in radians.
 */
#include "engine/skeleton/skeleton_world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/skeleton/skeleton_pose.hpp"

namespace engine {

namespace {

// Degrees in one radian: multiplying by it gives degrees, dividing by it gives radians.
constexpr float RAD_DEG = 180 / std::numbers::pi_v<float>;

float cosDeg(float degrees) { return std::cos(degrees / RAD_DEG); }
float sinDeg(float degrees) { return std::sin(degrees / RAD_DEG); }
// Brings an angle to the shortest equal turn, from -180 to 180: 270 rounds to one full circle and
// becomes -90.
float wrap180(float degrees) { return degrees - 360 * std::round(degrees / 360); }

// A bone's world: x axis (a, c), y axis (b, d), origin (x, y) in skeleton space.
struct World {
    float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
};

World compose(const World& p, const SkeletonBonePose& bone, SkeletonInherit inherit) {
    World w;
    // The origin goes through the parent's whole matrix in every mode; the mode decides only how
    // the two axes are built.
    w.x = p.a * bone.x + p.b * bone.y + p.x;
    w.y = p.c * bone.x + p.d * bone.y + p.y;
    switch (inherit) {
        case SkeletonInherit::NORMAL: {
            // The axes have separate angles so that shear can push them off square; without shear,
            // y stays 90 degrees ahead of x.
            float rx = bone.rotation + bone.shearX, ry = bone.rotation + 90 + bone.shearY;
            float la = cosDeg(rx) * bone.scaleX, lb = cosDeg(ry) * bone.scaleY;
            float lc = sinDeg(rx) * bone.scaleX, ld = sinDeg(ry) * bone.scaleY;
            w.a = p.a * la + p.b * lc, w.b = p.a * lb + p.b * ld;
            w.c = p.c * la + p.d * lc, w.d = p.c * lb + p.d * ld;
            return w;
        }
        case SkeletonInherit::ONLY_TRANSLATION: {
            float rx = bone.rotation + bone.shearX, ry = bone.rotation + 90 + bone.shearY;
            w.a = cosDeg(rx) * bone.scaleX, w.b = cosDeg(ry) * bone.scaleY;
            w.c = sinDeg(rx) * bone.scaleX, w.d = sinDeg(ry) * bone.scaleY;
            return w;
        }
        case SkeletonInherit::NO_ROTATION_OR_REFLECTION: {
            // The parent's scale without its turn or mirror.
            float pa = p.a, pb = p.b, pc = p.c, pd = p.d, prx;
            float s = pa * pa + pc * pc;
            // The squared length of the parent's x axis is the divisor below, so a collapsed axis
            // takes the other branch and reads the angle from the y axis.
            if (s > 0.0001f) {
                s = std::fabs(pa * pd - pb * pc) / s;
                // Rebuilds the y axis square to x with length |det| / |x axis|; the absolute value
                // drops the mirror. For an unturned parent scaled 2 by 3, s is 6 / 4 = 1.5 and pd
                // is 2 * 1.5 = 3.
                pb = pc * s, pd = pa * s;
                prx = std::atan2(pc, pa) * RAD_DEG;
            } else {
                pa = pc = 0;
                prx = 90 - std::atan2(pd, pb) * RAD_DEG;
            }
            // The parent's angle is taken off first because its matrix adds it back: under an
            // evenly scaled parent turned 30, a bone at 10 uses -20 and ends at 10.
            float rx = bone.rotation + bone.shearX - prx, ry = bone.rotation + bone.shearY - prx + 90;
            float la = cosDeg(rx) * bone.scaleX, lb = cosDeg(ry) * bone.scaleY;
            float lc = sinDeg(rx) * bone.scaleX, ld = sinDeg(ry) * bone.scaleY;
            w.a = pa * la - pb * lc, w.b = pa * lb - pb * ld;
            w.c = pc * la + pd * lc, w.d = pc * lb + pd * ld;
            return w;
        }
        case SkeletonInherit::NO_SCALE:
        case SkeletonInherit::NO_SCALE_OR_REFLECTION: {
            // The parent's turn at unit scale; NO_SCALE keeps its mirror.
            float cs = cosDeg(bone.rotation), sn = sinDeg(bone.rotation);
            float za = p.a * cs + p.b * sn, zc = p.c * cs + p.d * sn;
            float s = std::sqrt(za * za + zc * zc);
            // Skips the division for a parent that flattens this direction; s then stays tiny and
            // the axes shrink towards zero instead of becoming infinite.
            if (s > 0.00001f) s = 1 / s;
            za *= s, zc *= s;
            s = std::sqrt(za * za + zc * zc);
            // s is the length again, near 1 after normalizing. A negative determinant means a
            // mirrored parent, and negating s points the y axis the other way.
            if (inherit == SkeletonInherit::NO_SCALE && p.a * p.d - p.b * p.c < 0) s = -s;
            float r = std::numbers::pi_v<float> / 2 + std::atan2(zc, za);
            float zb = std::cos(r) * s, zd = std::sin(r) * s;
            float la = cosDeg(bone.shearX) * bone.scaleX, lb = cosDeg(90 + bone.shearY) * bone.scaleY;
            float lc = sinDeg(bone.shearX) * bone.scaleX, ld = sinDeg(90 + bone.shearY) * bone.scaleY;
            w.a = za * la + zb * lc, w.b = za * lb + zb * ld;
            w.c = zc * la + zd * lc, w.d = zc * lb + zd * ld;
            return w;
        }
    }
    return w;
}

void computeWorld(const SkeletonData& data, const std::vector<SkeletonBonePose>& bones, std::vector<World>& world) {
    const auto& boneData = data.getBones();
    // The data must have at least as many bones as the pose, since both are read at the same
    // index.
    world.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        int parent = boneData[i].parent;
        // The root takes the skeleton's own space, whatever its mode.
        world[i] = parent >= 0 ? compose(world[size_t(parent)], bones[i], boneData[i].inherit)
                               : compose(World{}, bones[i], SkeletonInherit::NORMAL);
    }
}

World parentOf(const SkeletonData& data, const std::vector<World>& world, int bone) {
    int parent = data.getBones()[size_t(bone)].parent;
    return parent >= 0 ? world[size_t(parent)] : World{};
}

// `p` maps the bone's local space to the skeleton; answers the skeleton point in that local space.
bool toLocal(const World& p, float x, float y, float& lx, float& ly) {
    float det = p.a * p.d - p.b * p.c;
    // Written as a negated comparison so that a NaN determinant is refused along with a flat
    // matrix.
    if (!(std::fabs(det) > 1e-12f)) return false;
    x -= p.x, y -= p.y;
    lx = (x * p.d - y * p.b) / det;
    ly = (y * p.a - x * p.c) / det;
    return true;
}

void aimOne(SkeletonBonePose& bone, const World& parent, float targetX, float targetY, float mix) {
    float tx, ty;
    // The target is brought into the parent's space because that is where the bone's own rotation
    // is measured.
    if (!toLocal(parent, targetX, targetY, tx, ty)) return;
    tx -= bone.x, ty -= bone.y;
    // A target on the bone's origin gives no direction, so the rotation is left alone.
    if (tx * tx + ty * ty < 1e-12f) return;
    float turn = std::atan2(ty, tx) * RAD_DEG - bone.shearX - bone.rotation;
    if (bone.scaleX < 0) turn += 180;
    // Wrapping before the blend takes the short way round: from 170 to -170 the turn is 20, not
    // -340, and a mix of 0.5 gives 180.
    bone.rotation += wrap180(turn) * mix;
}

// The parent's and the child's turns that bring the child's tip (its length along its x axis) to the
// target, or as near as the chain reaches; the bend direction picks which of the two solutions.
void aimTwo(const SkeletonData& data, std::vector<SkeletonBonePose>& bones, const std::vector<World>& world,
            int parentBone, int childBone, float targetX, float targetY, int bend, float mix) {
    SkeletonBonePose& parent = bones[size_t(parentBone)];
    SkeletonBonePose& child = bones[size_t(childBone)];
    float psx = parent.scaleX, psy = parent.scaleY, csx = child.scaleX;
    // Mirrored bones: solve unmirrored, then turn the answer back.
    float os1 = 0, os2 = 0, s2 = 1;
    // s2 ends at -1 when exactly one of the parent's scales is negative, which reverses the sense
    // in which the child's angle counts.
    if (psx < 0) psx = -psx, os1 = 180, s2 = -1;
    if (psy < 0) psy = -psy, s2 = -s2;
    if (csx < 0) csx = -csx, os2 = 180;
    const World& pw = world[size_t(parentBone)];
    const World pp = parentOf(data, world, parentBone);
    float cx = child.x, cy = child.y;
    // The child's origin goes out to the skeleton and back into the space above the parent, so
    // that it and the target can both be measured from the parent's origin.
    float cwx = pw.a * cx + pw.b * cy + pw.x, cwy = pw.c * cx + pw.d * cy + pw.y;
    float dx, dy, tx, ty;
    if (!toLocal(pp, cwx, cwy, dx, dy) || !toLocal(pp, targetX, targetY, tx, ty)) return;
    dx -= parent.x, dy -= parent.y, tx -= parent.x, ty -= parent.y;
    float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = data.getBones()[size_t(childBone)].length * csx;
    // Without two real lengths there is no triangle and the cosine below would divide by zero, so
    // just the parent is aimed.
    if (l1 < 0.0001f || l2 < 0.0001f) {
        aimOne(parent, pp, targetX, targetY, mix);
        return;
    }
    // The triangle of both lengths and the distance to the target; the parent's scale is taken as
    // uniform (its x scale), as exported rigs have it.
    l2 *= psx;
    float dd = tx * tx + ty * ty;
    // Law of cosines for the bend away from straight. Lengths 3 and 4 with a target at 5 give 0, a
    // right angle; a target at 8 gives 1.625, clamped to 1, a straight chain.
    float cosine = std::clamp((dd - l1 * l1 - l2 * l2) / (2 * l1 * l2), -1.0f, 1.0f);
    float a2 = std::acos(cosine) * float(bend);
    // (ka, kb) is the tip with the first bone laid along x; a1 is the turn from there to the
    // target, taken from the cross and dot products.
    float ka = l1 + l2 * cosine, kb = l2 * std::sin(a2);
    float a1 = std::atan2(ty * ka - tx * kb, tx * ka + ty * kb);
    // The child may sit off the parent's x axis. That angle is taken from the parent's turn and
    // given to the child's.
    float os = std::atan2(cy, cx) * s2;
    float turn1 = wrap180((a1 - os) * RAD_DEG + os1 - parent.rotation);
    parent.rotation += turn1 * mix;
    // The turns are solved without parent shear, so it is cleared outright whatever the mix.
    parent.shearX = parent.shearY = 0;
    float turn2 = wrap180(((a2 + os) * RAD_DEG - child.shearX) * s2 + os2 - child.rotation);
    child.rotation += turn2 * mix;
}

// The order is x axis, y axis, origin, so b and c change places.
AffineTransform toAffine(const World& w) { return {w.a, w.c, w.b, w.d, w.x, w.y}; }

}  // namespace

std::vector<AffineTransform> skeletonWorldTransforms(const SkeletonData& data, std::vector<SkeletonBonePose> bones,
                                                     const std::vector<SkeletonIkPose>& ik) {
    std::vector<World> world;
    computeWorld(data, bones, world);
    const auto& constraints = data.getIkConstraints();
    for (size_t i = 0; i < constraints.size() && i < ik.size() && !bones.empty(); ++i) {
        const SkeletonIkData& c = constraints[i];
        float mix = std::clamp(ik[i].mix, 0.0f, 1.0f);
        if (mix <= 0) continue;
        // This reference stays good through the aiming below, which changes bones and leaves world
        // alone until computeWorld.
        const World& target = world[size_t(c.target)];
        if (c.bones.size() == 1)
            aimOne(bones[size_t(c.bones[0])], parentOf(data, world, c.bones[0]), target.x, target.y, mix);
        else
            aimTwo(data, bones, world, c.bones[0], c.bones[1], target.x, target.y, ik[i].bendDirection, mix);
        // Children of the turned bones, and later constraints, see the new pose.
        computeWorld(data, bones, world);
    }
    std::vector<AffineTransform> out;
    out.reserve(world.size());
    for (const World& w : world) out.push_back(toAffine(w));
    return out;
}

}  // namespace engine
