#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// Skeleton space: y up, rotations in degrees counter-clockwise, lengths already multiplied by the load scale.
struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonRegionAttachment {
    std::string name;
    std::string region;  // atlas region name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color4F color;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    Color4F color;
    int attachment = -1;  // index into the slot's attachments, -1 for none
    BlendMode blend = BlendMode::ALPHA;
    std::vector<SkeletonRegionAttachment> attachments;  // from the default skin

    int findAttachment(std::string_view attachmentName) const;
};

enum class SkeletonCurve : uint8_t { LINEAR, STEPPED };

struct SkeletonKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};                // angle; x, y; scale x, y; or r, g, b, a
    SkeletonCurve curve = SkeletonCurve::LINEAR;  // from this key to the next
};

struct SkeletonTimeline {
    enum class Kind : uint8_t { ROTATE, TRANSLATE, SCALE, COLOR, ATTACHMENT };
    Kind kind;
    int target = 0;                 // bone for the first three, slot otherwise
    std::vector<SkeletonKey> keys;  // ascending time
    std::vector<int> attachments;   // per key for ATTACHMENT: index into the slot's attachments, -1 for none
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;  // the last key
    std::vector<SkeletonTimeline> timelines;
};

// The subset of the JSON skeleton format we play: bones, slots, the default skin's region attachments
// and animations with bone rotate / translate / scale and slot attachment / colour timelines.
class SkeletonData {
public:
    // Lengths are multiplied by `scale`. None with `error` set for bad data.
    static std::shared_ptr<const SkeletonData> parse(std::string_view json, float scale, std::string& error);

    const std::vector<SkeletonBoneData>& getBones() const { return _bones; }
    const std::vector<SkeletonSlotData>& getSlots() const { return _slots; }
    const std::vector<SkeletonAnimationData>& getAnimations() const { return _animations; }
    const SkeletonAnimationData* findAnimation(std::string_view name) const;
    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;

private:
    friend class SkeletonDataReader;
    std::vector<SkeletonBoneData> _bones;
    std::vector<SkeletonSlotData> _slots;
    std::vector<SkeletonAnimationData> _animations;
};

}  // namespace engine
