#include "engine/skeleton/skeleton_data.hpp"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Bounds on what a file may make us allocate; a hero skeleton is far below them.
constexpr size_t MAX_BONES = 1000;
constexpr size_t MAX_SLOTS = 1000;
constexpr size_t MAX_ATTACHMENTS_PER_SLOT = 256;
constexpr size_t MAX_ANIMATIONS = 1000;
constexpr size_t MAX_KEYS = 1000000;  // over all timelines
constexpr float MAX_TIME = 3600;

using Json = rapidjson::Value;

struct Failure {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) { throw Failure{std::move(reason)}; }

float number(const Json& object, const char* name, float fallback, const std::string& where) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) fail(where + ": \"" + name + "\" is not a number");
    double v = it->value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) fail(where + ": \"" + name + "\" is out of range");
    return float(v);
}

std::string text(const Json& object, const char* name, const std::string& fallback = {}) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : fallback;
}

const Json* member(const Json& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// "RRGGBBAA" or "RRGGBB".
Color4F color(const Json& object, const char* name, const std::string& where) {
    std::string s = text(object, name);
    if (s.empty()) return Color4F();
    if ((s.size() != 8 && s.size() != 6) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where + ": bad colour \"" + s + "\"");
    auto channel = [&](size_t i) {
        return i + 2 <= s.size() ? float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255 : 1.0f;
    };
    return Color4F(channel(0), channel(2), channel(4), channel(6));
}

}  // namespace

// Reads the document into SkeletonData; every fault in the file becomes a Failure with its place.
class SkeletonDataReader {
public:
    SkeletonDataReader(SkeletonData& data, float scale) : _data(data), _scale(scale) {}

    void read(const Json& root) {
        if (!root.IsObject()) fail("not a JSON object");
        if (const Json* bones = member(root, "bones")) readBones(*bones);
        if (_data._bones.empty()) fail("no bones");
        if (const Json* slots = member(root, "slots")) readSlots(*slots);
        if (const Json* skins = member(root, "skins")) readSkins(*skins);
        // Setup attachments name skin entries, so they resolve once the skin is read.
        for (size_t i = 0; i < _data._slots.size(); ++i)
            _data._slots[i].attachment = _data._slots[i].findAttachment(_setupAttachments[i]);
        if (const Json* animations = member(root, "animations")) readAnimations(*animations);
    }

private:
    void readBones(const Json& bones) {
        if (!bones.IsArray()) fail("\"bones\" is not a list");
        for (const Json& b : bones.GetArray()) {
            if (_data._bones.size() >= MAX_BONES) fail("too many bones");
            if (!b.IsObject()) fail("a bone is not an object");
            SkeletonBoneData bone;
            bone.name = text(b, "name");
            std::string where = "bone \"" + bone.name + "\"";
            if (bone.name.empty()) fail("a bone without a name");
            if (_data.findBone(bone.name) >= 0) fail(where + " appears twice");
            std::string parent = text(b, "parent");
            if (!parent.empty()) {
                // Parents come first, which also rules out cycles.
                bone.parent = _data.findBone(parent);
                if (bone.parent < 0) fail(where + ": parent \"" + parent + "\" is not an earlier bone");
            } else if (!_data._bones.empty()) {
                fail(where + " has no parent; only the first bone is the root");
            }
            bone.x = number(b, "x", 0, where) * _scale;
            bone.y = number(b, "y", 0, where) * _scale;
            bone.rotation = number(b, "rotation", 0, where);
            bone.scaleX = number(b, "scaleX", 1, where);
            bone.scaleY = number(b, "scaleY", 1, where);
            _data._bones.push_back(std::move(bone));
        }
    }

    void readSlots(const Json& slots) {
        if (!slots.IsArray()) fail("\"slots\" is not a list");
        for (const Json& s : slots.GetArray()) {
            if (_data._slots.size() >= MAX_SLOTS) fail("too many slots");
            if (!s.IsObject()) fail("a slot is not an object");
            SkeletonSlotData slot;
            slot.name = text(s, "name");
            std::string where = "slot \"" + slot.name + "\"";
            if (slot.name.empty()) fail("a slot without a name");
            if (_data.findSlot(slot.name) >= 0) fail(where + " appears twice");
            std::string bone = text(s, "bone");
            slot.bone = _data.findBone(bone);
            if (slot.bone < 0) fail(where + ": unknown bone \"" + bone + "\"");
            slot.color = color(s, "color", where);
            std::string blend = text(s, "blend", "normal");
            slot.blend = blend == "additive" ? BlendMode::ADDITIVE : BlendMode::ALPHA;
            _setupAttachments.push_back(text(s, "attachment"));
            _data._slots.push_back(std::move(slot));
        }
    }

    // The default skin, written either as {"default": {...}} or as [{"name": "default", "attachments": {...}}].
    void readSkins(const Json& skins) {
        const Json* skin = nullptr;
        if (skins.IsObject()) {
            skin = member(skins, "default");
        } else if (skins.IsArray()) {
            for (const Json& s : skins.GetArray())
                if (s.IsObject() && text(s, "name") == "default") skin = member(s, "attachments");
        } else {
            fail("\"skins\" is neither an object nor a list");
        }
        if (!skin) return;
        if (!skin->IsObject()) fail("the default skin is not an object");
        for (const auto& slotEntry : skin->GetObject()) {
            std::string slotName(slotEntry.name.GetString(), slotEntry.name.GetStringLength());
            int slotIndex = _data.findSlot(slotName);
            if (slotIndex < 0) fail("skin: unknown slot \"" + slotName + "\"");
            if (!slotEntry.value.IsObject()) fail("skin: slot \"" + slotName + "\" is not an object");
            SkeletonSlotData& slot = _data._slots[size_t(slotIndex)];
            for (const auto& a : slotEntry.value.GetObject()) {
                if (!a.value.IsObject()) fail("skin: an attachment of \"" + slotName + "\" is not an object");
                // Meshes, bounding boxes and the like are not drawn by us.
                if (text(a.value, "type", "region") != "region") continue;
                if (slot.attachments.size() >= MAX_ATTACHMENTS_PER_SLOT) fail("skin: too many attachments");
                SkeletonRegionAttachment att;
                att.name.assign(a.name.GetString(), a.name.GetStringLength());
                std::string where = "attachment \"" + att.name + "\"";
                att.region = text(a.value, "path", text(a.value, "name", att.name));
                att.x = number(a.value, "x", 0, where) * _scale;
                att.y = number(a.value, "y", 0, where) * _scale;
                att.rotation = number(a.value, "rotation", 0, where);
                att.scaleX = number(a.value, "scaleX", 1, where);
                att.scaleY = number(a.value, "scaleY", 1, where);
                att.width = number(a.value, "width", 32, where) * _scale;
                att.height = number(a.value, "height", 32, where) * _scale;
                att.color = color(a.value, "color", where);
                slot.attachments.push_back(std::move(att));
            }
        }
    }

    void readAnimations(const Json& animations) {
        if (!animations.IsObject()) fail("\"animations\" is not an object");
        for (const auto& entry : animations.GetObject()) {
            if (_data._animations.size() >= MAX_ANIMATIONS) fail("too many animations");
            SkeletonAnimationData anim;
            anim.name.assign(entry.name.GetString(), entry.name.GetStringLength());
            std::string where = "animation \"" + anim.name + "\"";
            if (_data.findAnimation(anim.name)) fail(where + " appears twice");
            if (!entry.value.IsObject()) fail(where + " is not an object");
            if (const Json* bones = member(entry.value, "bones")) {
                if (!bones->IsObject()) fail(where + ": \"bones\" is not an object");
                for (const auto& b : bones->GetObject()) {
                    std::string boneName(b.name.GetString(), b.name.GetStringLength());
                    int bone = _data.findBone(boneName);
                    if (bone < 0) fail(where + ": unknown bone \"" + boneName + "\"");
                    if (!b.value.IsObject()) fail(where + ": bone \"" + boneName + "\" is not an object");
                    for (const auto& t : b.value.GetObject()) {
                        std::string kind(t.name.GetString(), t.name.GetStringLength());
                        SkeletonTimeline timeline;
                        timeline.target = bone;
                        if (kind == "rotate") {
                            timeline.kind = SkeletonTimeline::Kind::ROTATE;
                        } else if (kind == "translate") {
                            timeline.kind = SkeletonTimeline::Kind::TRANSLATE;
                        } else if (kind == "scale") {
                            timeline.kind = SkeletonTimeline::Kind::SCALE;
                        } else {
                            continue;  // shear and the like are not played
                        }
                        readKeys(t.value, timeline, where + ", bone \"" + boneName + "\" " + kind);
                        anim.timelines.push_back(std::move(timeline));
                    }
                }
            }
            if (const Json* slots = member(entry.value, "slots")) {
                if (!slots->IsObject()) fail(where + ": \"slots\" is not an object");
                for (const auto& s : slots->GetObject()) {
                    std::string slotName(s.name.GetString(), s.name.GetStringLength());
                    int slot = _data.findSlot(slotName);
                    if (slot < 0) fail(where + ": unknown slot \"" + slotName + "\"");
                    if (!s.value.IsObject()) fail(where + ": slot \"" + slotName + "\" is not an object");
                    for (const auto& t : s.value.GetObject()) {
                        std::string kind(t.name.GetString(), t.name.GetStringLength());
                        SkeletonTimeline timeline;
                        timeline.target = slot;
                        if (kind == "attachment") {
                            timeline.kind = SkeletonTimeline::Kind::ATTACHMENT;
                        } else if (kind == "color" || kind == "rgba") {
                            timeline.kind = SkeletonTimeline::Kind::COLOR;
                        } else {
                            continue;
                        }
                        readKeys(t.value, timeline, where + ", slot \"" + slotName + "\" " + kind);
                        anim.timelines.push_back(std::move(timeline));
                    }
                }
            }
            for (const SkeletonTimeline& t : anim.timelines)
                if (!t.keys.empty()) anim.duration = std::max(anim.duration, t.keys.back().time);
            _data._animations.push_back(std::move(anim));
        }
    }

    void readKeys(const Json& keys, SkeletonTimeline& timeline, const std::string& where) {
        if (!keys.IsArray()) fail(where + " is not a list");
        using Kind = SkeletonTimeline::Kind;
        for (const Json& k : keys.GetArray()) {
            if (++_keyCount > MAX_KEYS) fail("too many keys");
            if (!k.IsObject()) fail(where + ": a key is not an object");
            SkeletonKey key;
            key.time = number(k, "time", 0, where);
            if (key.time < 0 || key.time > MAX_TIME) fail(where + ": key time out of range");
            switch (timeline.kind) {
                case Kind::ROTATE: key.value[0] = number(k, "angle", number(k, "value", 0, where), where); break;
                case Kind::TRANSLATE:
                    key.value[0] = number(k, "x", 0, where) * _scale;
                    key.value[1] = number(k, "y", 0, where) * _scale;
                    break;
                case Kind::SCALE:
                    key.value[0] = number(k, "x", 1, where);
                    key.value[1] = number(k, "y", 1, where);
                    break;
                case Kind::COLOR: {
                    Color4F c = color(k, member(k, "color") ? "color" : "rgba", where);
                    key.value[0] = c.r, key.value[1] = c.g, key.value[2] = c.b, key.value[3] = c.a;
                    break;
                }
                case Kind::ATTACHMENT: {
                    const Json* name = member(k, "name");
                    std::string n = name && name->IsString() ? name->GetString() : "";
                    timeline.attachments.push_back(_data._slots[size_t(timeline.target)].findAttachment(n));
                    break;
                }
            }
            // Bezier curves are played as straight lines.
            const Json* curve = member(k, "curve");
            if (curve && curve->IsString() && std::string_view(curve->GetString()) == "stepped")
                key.curve = SkeletonCurve::STEPPED;
            timeline.keys.push_back(key);
        }
        // Keys are written in order; sorting keeps a hand-edited file from confusing the lookup.
        std::vector<size_t> order(timeline.keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return timeline.keys[a].time < timeline.keys[b].time; });
        std::vector<SkeletonKey> keysSorted;
        std::vector<int> attachmentsSorted;
        for (size_t i : order) {
            keysSorted.push_back(timeline.keys[i]);
            if (!timeline.attachments.empty()) attachmentsSorted.push_back(timeline.attachments[i]);
        }
        timeline.keys = std::move(keysSorted);
        timeline.attachments = std::move(attachmentsSorted);
    }

    SkeletonData& _data;
    float _scale;
    std::vector<std::string> _setupAttachments;  // per slot
    size_t _keyCount = 0;
};

std::shared_ptr<const SkeletonData> SkeletonData::parse(std::string_view json, float scale, std::string& error) {
    if (!std::isfinite(scale) || scale <= 0 || scale > 1000) {
        error = "bad scale";
        return nullptr;
    }
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        error = std::string("malformed JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                std::to_string(doc.GetErrorOffset());
        return nullptr;
    }
    auto data = std::make_shared<SkeletonData>();
    try {
        SkeletonDataReader(*data, scale).read(doc);
    } catch (const Failure& f) {
        error = f.reason;
        return nullptr;
    }
    return data;
}

int SkeletonSlotData::findAttachment(std::string_view attachmentName) const {
    if (attachmentName.empty()) return -1;
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachmentName) return int(i);
    return -1;
}

const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
    for (const SkeletonAnimationData& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

int SkeletonData::findBone(std::string_view name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].name == name) return int(i);
    return -1;
}

}  // namespace engine
