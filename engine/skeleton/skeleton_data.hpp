#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// How a bone takes its parent's transform, as the file's "transform" (or "inherit") says.
enum class SkeletonInherit : uint8_t {
    NORMAL,
    ONLY_TRANSLATION,
    NO_ROTATION_OR_REFLECTION,
    NO_SCALE,
    NO_SCALE_OR_REFLECTION
};

// Skeleton space: y up, rotations in degrees counter-clockwise, lengths already multiplied by the load scale.
struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0, length = 0;
    SkeletonInherit inherit = SkeletonInherit::NORMAL;
};

// A region (a rectangle showing an atlas picture) or a mesh (triangles textured from one).
struct SkeletonAttachment {
    enum class Kind : uint8_t { REGION, MESH };
    Kind kind = Kind::REGION;
    std::string name;
    std::string region;  // atlas region name
    Color4F color;
    // Region: its rectangle's centre, turn and scale in the slot bone's space.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // Mesh: per vertex (u, v) within the region's original picture, 0..1, v down.
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;  // three vertex indices each
    // Unweighted: (x, y) per vertex in the slot bone's space. Weighted: per vertex and bone (x, y, weight)
    // in that bone's space, the bones listed in `bones` as a count per vertex followed by that many indices.
    std::vector<float> vertices;
    std::vector<int> bones;
    // Whose deform keys move it: itself, or the mesh a linked mesh follows. Index into the slot's attachments.
    int deformSource = -1;

    bool isWeighted() const { return !bones.empty(); }
    size_t vertexCount() const { return uvs.size() / 2; }
    // Values a deform key holds: an (x, y) offset per vertex, or per vertex and bone when weighted.
    size_t deformSize() const { return isWeighted() ? vertices.size() / 3 * 2 : vertices.size(); }
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    Color4F color;
    int attachment = -1;  // index into the slot's attachments, -1 for none
    BlendMode blend = BlendMode::ALPHA;
    std::vector<SkeletonAttachment> attachments;  // from the default skin

    int findAttachment(std::string_view attachmentName) const;
};

// Turns one bone, or a parent and child, so that the chain's end reaches the target bone.
struct SkeletonIkData {
    std::string name;
    std::vector<int> bones;  // one, or parent then child
    int target = 0;
    float mix = 1;          // 0 leaves the pose, 1 reaches fully
    int bendDirection = 1;  // +1 bends the child counter-clockwise, -1 clockwise
};

enum class SkeletonCurve : uint8_t { LINEAR, STEPPED };

struct SkeletonKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};                // angle; x, y; scale x, y; r, g, b, a; or ik mix, bend
    SkeletonCurve curve = SkeletonCurve::LINEAR;  // from this key to the next
};

struct SkeletonTimeline {
    enum class Kind : uint8_t { ROTATE, TRANSLATE, SCALE, SHEAR, COLOR, ATTACHMENT, DEFORM, DRAW_ORDER, IK };
    Kind kind;
    int target = 0;                            // bone for rotate to shear, IK constraint for IK, slot otherwise
    std::vector<SkeletonKey> keys;             // ascending time
    std::vector<int> attachments;              // per key for ATTACHMENT: index into the slot's attachments, -1 for none
    int attachment = -1;                       // DEFORM: the attachment it moves
    bool shortestRotation = false;             // ROTATE in the older format: from key to key the short way round
    std::vector<std::vector<float>> deforms;   // per key for DEFORM: offsets, deformSize() values
    std::vector<std::vector<int>> drawOrders;  // per key for DRAW_ORDER: slot indices back to front
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;  // the last key
    std::vector<SkeletonTimeline> timelines;
};

// What we play of the JSON skeleton format (versions 3.x and 4.x): bones with shear and inheritance
// modes, slots, the default skin's region, mesh and linked-mesh attachments, IK constraints, and
// animations with bone rotate / translate / scale / shear, slot attachment / colour, deform, draw-order
// and IK timelines. What a file uses beyond that is listed in getUnsupported().
class SkeletonData {
public:
    // Lengths are multiplied by `scale`. None with `error` set for bad data.
    static std::shared_ptr<const SkeletonData> parse(std::string_view json, float scale, std::string& error);

    const std::vector<SkeletonBoneData>& getBones() const { return _bones; }
    const std::vector<SkeletonSlotData>& getSlots() const { return _slots; }
    const std::vector<SkeletonAnimationData>& getAnimations() const { return _animations; }
    const std::vector<SkeletonIkData>& getIkConstraints() const { return _ik; }
    // Features the file uses that we leave out ("path constraints", "events", ...), each once.
    const std::vector<std::string>& getUnsupported() const { return _unsupported; }
    // The older format (version 3.8 and earlier, or none given).
    bool isOlderFormat() const { return _olderFormat; }
    const SkeletonAnimationData* findAnimation(std::string_view name) const;
    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;

private:
    friend class SkeletonDataReader;
    std::vector<SkeletonBoneData> _bones;
    std::vector<SkeletonSlotData> _slots;
    std::vector<SkeletonAnimationData> _animations;
    std::vector<SkeletonIkData> _ik;
    std::vector<std::string> _unsupported;
    bool _olderFormat = true;
};

}  // namespace engine
