/*
 * Builds a SkeletonData from skeleton JSON, or gives an error text that says what is wrong. The
 * parse function checks the scale, parses the JSON and hands it to a reader, whose checks throw a
 * Failure that parse turns into a null result. Sections are read in a fixed order, bones, slots,
 * IK, skins and then animations, because the later ones turn names into indices of what was read
 * before them. Lengths are multiplied by the scale as they are read. Features that are not played
 * are noted in a list instead of failing the file.
 */
#include "engine/skeleton/skeleton_data.hpp"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace engine {

namespace {

// Bounds on what a file may make us allocate; a hero skeleton is far below them.
constexpr size_t MAX_BONES = 1000;
constexpr size_t MAX_SLOTS = 1000;
constexpr size_t MAX_ATTACHMENTS_PER_SLOT = 256;
constexpr size_t MAX_ANIMATIONS = 1000;
constexpr size_t MAX_IK = 1000;
constexpr size_t MAX_KEYS = 1000000;         // over all timelines
constexpr size_t MAX_VALUES = 4000000;       // mesh, deform and draw-order numbers over the whole file
constexpr size_t MAX_MESH_VERTICES = 65535;  // triangles index them in 16 bits
constexpr size_t MAX_WEIGHTS_PER_VERTEX = 64;
constexpr float MAX_TIME = 3600;

using Json = rapidjson::Value;

// Thrown by fail() and caught only in SkeletonData::parse, which copies the reason into its error.
struct Failure {
    std::string reason;
};

// Marked noreturn so that a function such as inheritMode may end in a call to it without returning
// a value.
[[noreturn]] void fail(std::string reason) { throw Failure{std::move(reason)}; }

// A missing member gives the fallback, but one of the wrong type is an error, JSON null included;
// flag() and text() fall back in both cases. All these helpers need an object, since FindMember
// may not be called on anything else.
float number(const Json& object, const char* name, float fallback, const std::string& where) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) fail(where + ": \"" + name + "\" is not a number");
    double v = it->value.GetDouble();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) fail(where + ": \"" + name + "\" is out of range");
    return float(v);
}

bool flag(const Json& object, const char* name, bool fallback) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

std::string text(const Json& object, const char* name, const std::string& fallback = {}) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : fallback;
}

// Null only when the member is absent; a JSON null comes back as a value. The pointer is into the
// document and is good only while that lives.
const Json* member(const Json& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string nameOf(const Json& name) { return std::string(name.GetString(), name.GetStringLength()); }

// "RRGGBBAA" or "RRGGBB".
Color4F color(const Json& object, const char* name, const std::string& where) {
    std::string s = text(object, name);
    if (s.empty()) return Color4F();
    // Checked before std::stoi sees the text, because its exceptions are not a Failure and parse
    // would not catch them.
    if ((s.size() != 8 && s.size() != 6) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where + ": bad colour \"" + s + "\"");
    // Two hex digits per channel, brought to 0..1: "FF800040" gives 1, 0.502, 0 and 0.251. With
    // six digits channel(6) finds nothing left and gives an alpha of 1.
    auto channel = [&](size_t i) {
        return i + 2 <= s.size() ? float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255 : 1.0f;
    };
    return Color4F(channel(0), channel(2), channel(4), channel(6));
}

// The exporter's version, "3.8.99" or "4.1.24": files before 4 are of the older format, and so is a file
// that does not say.
bool olderFormat(const Json& root) {
    const Json* skeleton = member(root, "skeleton");
    std::string version = skeleton && skeleton->IsObject() ? text(*skeleton, "spine") : "";
    if (version.empty()) return true;
    // Only the leading number counts: "3.8.99" gives 3 and is older, "4.1.24" gives 4 and is not.
    // Text that does not begin with a number gives 0, so it counts as older too.
    return std::strtol(version.c_str(), nullptr, 10) < 4;
}

SkeletonInherit inheritMode(const Json& bone, const std::string& where) {
    std::string mode = text(bone, "transform", text(bone, "inherit", "normal"));
    if (mode == "normal") {
        // Files before the modes had two switches.
        bool rotation = flag(bone, "inheritRotation", true), scale = flag(bone, "inheritScale", true);
        // Both switches off must be tested first, or the next line would take that case as well.
        if (!rotation && !scale) return SkeletonInherit::ONLY_TRANSLATION;
        if (!rotation) return SkeletonInherit::NO_ROTATION_OR_REFLECTION;
        if (!scale) return SkeletonInherit::NO_SCALE;
        return SkeletonInherit::NORMAL;
    }
    if (mode == "onlyTranslation") return SkeletonInherit::ONLY_TRANSLATION;
    if (mode == "noRotationOrReflection") return SkeletonInherit::NO_ROTATION_OR_REFLECTION;
    if (mode == "noScale") return SkeletonInherit::NO_SCALE;
    if (mode == "noScaleOrReflection") return SkeletonInherit::NO_SCALE_OR_REFLECTION;
    fail(where + ": unknown transform mode \"" + mode + "\"");
}

}  // namespace

// Reads the document into SkeletonData; every fault in the file becomes a Failure with its place.
class SkeletonDataReader {
public:
    SkeletonDataReader(SkeletonData& data, float scale) : _data(data), _scale(scale) {}

    void read(const Json& root) {
        if (!root.IsObject()) fail("not a JSON object");
        // Set before the animations are read, since rotate timelines copy it.
        _data._olderFormat = olderFormat(root);
        if (const Json* bones = member(root, "bones")) readBones(*bones);
        if (_data._bones.empty()) fail("no bones");
        if (const Json* slots = member(root, "slots")) readSlots(*slots);
        if (const Json* ik = member(root, "ik")) readIk(*ik);
        noteUnsupported(root, "transform", "transform constraints");
        noteUnsupported(root, "path", "path constraints");
        noteUnsupported(root, "physics", "physics constraints");
        noteUnsupported(root, "events", "events");
        // Needs the slots, which hold the attachments it adds. Without a default skin they stay
        // empty and every setup attachment below resolves to -1.
        if (const Json* skins = member(root, "skins")) readSkins(*skins);
        // Setup attachments name skin entries, so they resolve once the skin is read.
        for (size_t i = 0; i < _data._slots.size(); ++i)
            _data._slots[i].attachment = _data._slots[i].findAttachment(_setupAttachments[i]);
        // Last, because attachment keys and deform keys look their names up among the attachments
        // just read.
        if (const Json* animations = member(root, "animations")) readAnimations(*animations);
    }

private:
    // A feature is listed once, in the order first met, however often the file uses it.
    void unsupported(const std::string& feature) {
        auto& list = _data._unsupported;
        if (std::find(list.begin(), list.end(), feature) == list.end()) list.push_back(feature);
    }
    // A list or object that is present and not empty.
    void noteUnsupported(const Json& object, const char* key, const char* feature) {
        const Json* v = member(object, key);
        if (v && ((v->IsArray() && !v->Empty()) || (v->IsObject() && v->MemberCount() > 0))) unsupported(feature);
    }
    // Adds to one total for the whole file, so many small lists are bounded like one large one.
    void spend(size_t values) {
        _values += values;
        if (_values > MAX_VALUES) fail("too many mesh, deform or draw-order values");
    }
    // A missing key fails as well: it gives an empty name, and readBones lets no bone have one.
    int boneNamed(const Json& object, const char* key, const std::string& where) {
        std::string name = text(object, key);
        int bone = _data.findBone(name);
        if (bone < 0) fail(where + ": unknown bone \"" + name + "\"");
        return bone;
    }

    // Goes through the list once and adds a bone only after it has passed its checks, so findBone
    // sees just the earlier ones. That makes a parent's index smaller than its child's: with "hip"
    // at 0 and "leg" naming it, "leg" gets index 1 or later and parent 0.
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
                // A bone that names itself fails here too, as it has not been added yet.
                if (bone.parent < 0) fail(where + ": parent \"" + parent + "\" is not an earlier bone");
            } else if (!_data._bones.empty()) {
                fail(where + " has no parent; only the first bone is the root");
            }
            bone.x = number(b, "x", 0, where) * _scale;
            bone.y = number(b, "y", 0, where) * _scale;
            bone.length = number(b, "length", 0, where) * _scale;
            bone.rotation = number(b, "rotation", 0, where);
            bone.scaleX = number(b, "scaleX", 1, where);
            bone.scaleY = number(b, "scaleY", 1, where);
            bone.shearX = number(b, "shearX", 0, where);
            bone.shearY = number(b, "shearY", 0, where);
            bone.inherit = inheritMode(b, where);
            _data._bones.push_back(std::move(bone));
        }
    }

    // A slot's index is its place in this list, which is also its place in the setup draw order
    // that drawOrder() starts from.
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
            slot.bone = boneNamed(s, "bone", where);
            slot.color = color(s, "color", where);
            if (member(s, "dark")) unsupported("two-colour tinting");
            std::string blend = text(s, "blend", "normal");
            slot.blend = blend == "additive" ? BlendMode::ADDITIVE : BlendMode::ALPHA;
            if (blend == "multiply" || blend == "screen") unsupported("blend mode " + blend);
            // Pushed for each slot, even with an empty name, because read() pairs the two lists by
            // index.
            _setupAttachments.push_back(text(s, "attachment"));
            _data._slots.push_back(std::move(slot));
        }
    }

    // Applied in their "order"; a chain is one bone or a parent and its child.
    void readIk(const Json& list) {
        if (!list.IsArray()) fail("\"ik\" is not a list");
        std::vector<std::pair<float, SkeletonIkData>> read;
        for (const Json& c : list.GetArray()) {
            if (read.size() >= MAX_IK) fail("too many IK constraints");
            if (!c.IsObject()) fail("an IK constraint is not an object");
            SkeletonIkData ik;
            ik.name = text(c, "name");
            std::string where = "IK constraint \"" + ik.name + "\"";
            const Json* bones = member(c, "bones");
            if (!bones || !bones->IsArray() || bones->Empty() || bones->Size() > 2)
                fail(where + ": needs a list of one or two bones");
            for (const Json& b : bones->GetArray()) {
                int bone = b.IsString() ? _data.findBone(b.GetString()) : -1;
                if (bone < 0) fail(where + ": unknown bone");
                ik.bones.push_back(bone);
            }
            // Two bones must be parent and then child; the reverse order or a bone left out
            // between them is refused.
            if (ik.bones.size() == 2 && _data._bones[size_t(ik.bones[1])].parent != ik.bones[0])
                fail(where + ": the second bone is not the first one's child");
            ik.target = boneNamed(c, "target", where);
            if (std::find(ik.bones.begin(), ik.bones.end(), ik.target) != ik.bones.end())
                fail(where + ": a bone is its own target");
            ik.mix = std::clamp(number(c, "mix", 1, where), 0.0f, 1.0f);
            ik.bendDirection = flag(c, "bendPositive", true) ? 1 : -1;
            if (flag(c, "stretch", false) || flag(c, "compress", false) || number(c, "softness", 0, where) != 0)
                unsupported("IK stretch, compress and softness");
            // Without an "order" the position in the list is used: read.size() is still the count
            // before this one is added, so the first gets 0 and the second 1.
            read.emplace_back(number(c, "order", float(read.size()), where), std::move(ik));
        }
        // Stable, so equal orders keep the file's sequence. The sort must be finished before
        // animations are read, because IK timelines store an index into the sorted list.
        std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [order, ik] : read) _data._ik.push_back(std::move(ik));
    }

    // The default skin, written either as {"default": {...}} or as [{"name": "default", "attachments": {...}}].
    void readSkins(const Json& skins) {
        const Json* skin = nullptr;
        if (skins.IsObject()) {
            skin = member(skins, "default");
            // One member is expected if there is a default and none otherwise, so "default" with
            // "red" counts 2 against 1 and is noted, and so is a lone "red" with 1 against 0.
            if (skins.MemberCount() > (skin ? 1u : 0u)) unsupported("skins other than the default");
        } else if (skins.IsArray()) {
            for (const Json& s : skins.GetArray()) {
                if (s.IsObject() && text(s, "name") == "default")
                    skin = member(s, "attachments");
                else
                    unsupported("skins other than the default");
            }
        } else {
            fail("\"skins\" is neither an object nor a list");
        }
        if (!skin) return;
        if (!skin->IsObject()) fail("the default skin is not an object");
        for (const auto& slotEntry : skin->GetObject()) {
            std::string slotName = nameOf(slotEntry.name);
            int slotIndex = _data.findSlot(slotName);
            if (slotIndex < 0) fail("skin: unknown slot \"" + slotName + "\"");
            if (!slotEntry.value.IsObject()) fail("skin: slot \"" + slotName + "\" is not an object");
            SkeletonSlotData& slot = _data._slots[size_t(slotIndex)];
            // Linked meshes wait until the whole slot is read, since a parent may be written after
            // them. They are kept by index, as a reference into slot.attachments would not survive
            // the vector growing.
            std::vector<std::pair<size_t, const Json*>> linked;
            for (const auto& a : slotEntry.value.GetObject()) {
                if (!a.value.IsObject()) fail("skin: an attachment of \"" + slotName + "\" is not an object");
                if (slot.attachments.size() >= MAX_ATTACHMENTS_PER_SLOT) fail("skin: too many attachments");
                std::string name = nameOf(a.name);
                std::string type = text(a.value, "type", "region");
                // The size before the call is the index the attachment will get, because
                // readAttachment either appends a linked mesh or throws.
                if (type == "linkedmesh") linked.emplace_back(slot.attachments.size(), &a.value);
                readAttachment(name, type, a.value, slot);
            }
            for (auto [index, json] : linked) linkMesh(slot, index, *json);
        }
    }

    // False for kinds we do not draw, which are noted instead.
    bool readAttachment(const std::string& name, const std::string& type, const Json& json, SkeletonSlotData& slot) {
        std::string where = "attachment \"" + name + "\"";
        SkeletonAttachment att;
        att.name = name;
        // The picture is looked for under "path", then "name", then the attachment's own key in
        // the skin.
        att.region = text(json, "path", text(json, "name", name));
        att.color = color(json, "color", where);
        // Its own index, so that by default it goes with the deform keys written for itself;
        // linkMesh may point it to another.
        att.deformSource = int(slot.attachments.size());
        if (type == "region") {
            att.x = number(json, "x", 0, where) * _scale;
            att.y = number(json, "y", 0, where) * _scale;
            att.rotation = number(json, "rotation", 0, where);
            att.scaleX = number(json, "scaleX", 1, where);
            att.scaleY = number(json, "scaleY", 1, where);
            att.width = number(json, "width", 32, where) * _scale;
            att.height = number(json, "height", 32, where) * _scale;
        } else if (type == "mesh") {
            att.kind = SkeletonAttachment::Kind::MESH;
            readMesh(json, att, where);
        } else if (type == "linkedmesh") {
            att.kind = SkeletonAttachment::Kind::MESH;  // its geometry comes from the parent once all are read
        } else {
            // Bounding boxes and points are never drawn; clipping and paths we do not play.
            unsupported(type == "clipping"      ? "clipping attachments"
                        : type == "boundingbox" ? "bounding-box attachments"
                        : type == "path"        ? "path attachments"
                        : type == "point"       ? "point attachments"
                                                : "attachments of type " + type);
            // Nothing was added, so a setup attachment or an attachment key with this name later
            // resolves to -1, no attachment.
            return false;
        }
        if (member(json, "sequence")) unsupported("image sequences");
        slot.attachments.push_back(std::move(att));
        return true;
    }

    std::vector<float> numbers(const Json& json, const char* key, const std::string& where) {
        const Json* list = member(json, key);
        if (!list || !list->IsArray()) fail(where + ": \"" + key + "\" is not a list");
        // Counted before the memory is reserved, so an oversized list is refused first.
        spend(list->Size());
        std::vector<float> out;
        out.reserve(list->Size());
        for (const Json& v : list->GetArray()) {
            if (!v.IsNumber() || !std::isfinite(v.GetDouble()) || std::fabs(v.GetDouble()) > 1e9)
                fail(where + ": \"" + key + "\" holds a bad number");
            out.push_back(float(v.GetDouble()));
        }
        return out;
    }

    // Fills in uvs, triangles and one of two vertex layouts: plain x and y pairs with no bones, or
    // weighted, where bones holds a count and then the indices for each vertex, and vertices holds
    // x, y and weight for each of those bones.
    void readMesh(const Json& json, SkeletonAttachment& att, const std::string& where) {
        att.uvs = numbers(json, "uvs", where);
        if (att.uvs.size() % 2 || att.uvs.size() / 2 > MAX_MESH_VERTICES) fail(where + ": bad \"uvs\"");
        size_t count = att.vertexCount();
        for (float t : numbers(json, "triangles", where)) {
            // Checked while still a float, before the cast to 16 bits; with 4 vertices only 0, 1,
            // 2 and 3 pass. Whole numbers of this size are exact in a float.
            if (t < 0 || t >= float(count) || t != std::floor(t)) fail(where + ": a triangle names no vertex");
            att.triangles.push_back(uint16_t(t));
        }
        if (att.triangles.size() % 3) fail(where + ": \"triangles\" is not a list of threes");
        std::vector<float> v = numbers(json, "vertices", where);
        // Equal length can only mean the plain layout: it has 2 numbers per vertex, while a
        // weighted vertex takes at least 5, a count and one group of four.
        if (v.size() == att.uvs.size()) {
            for (float& f : v) f *= _scale;
            att.vertices = std::move(v);
            return;
        }
        // Weighted: per vertex a bone count, then (bone, x, y, weight) for each.
        size_t i = 0;
        // Here i walks the flat list. A vertex on bones 0 and 3 is written as 2, 0, x, y, 0.7, 3,
        // x, y, 0.3: nine numbers, of which 2, 0, 3 go to bones and two triples to vertices.
        for (size_t vertex = 0; vertex < count; ++vertex) {
            if (i >= v.size()) fail(where + ": fewer weighted vertices than uvs");
            float bones = v[i++];
            if (bones < 1 || bones > float(MAX_WEIGHTS_PER_VERTEX) || bones != std::floor(bones))
                fail(where + ": bad bone count");
            att.bones.push_back(int(bones));
            for (int k = 0; k < int(bones); ++k, i += 4) {
                // The count came from the file, so each group is checked before its four numbers
                // are read.
                if (i + 4 > v.size()) fail(where + ": weighted vertices end early");
                float bone = v[i];
                if (bone < 0 || bone >= float(_data._bones.size()) || bone != std::floor(bone))
                    fail(where + ": a weight names no bone");
                att.bones.push_back(int(bone));
                att.vertices.insert(att.vertices.end(), {v[i + 1] * _scale, v[i + 2] * _scale, v[i + 3]});
            }
        }
        if (i != v.size()) fail(where + ": more vertices than uvs");
    }

    // A linked mesh shows its own region on its parent's geometry, and by default follows its deform keys.
    void linkMesh(SkeletonSlotData& slot, size_t index, const Json& json) {
        SkeletonAttachment& att = slot.attachments[index];
        std::string where = "linked mesh \"" + att.name + "\"";
        std::string skin = text(json, "skin", "default");
        int parent = slot.findAttachment(text(json, "parent"));
        if (skin != "default") {
            unsupported("linked meshes of other skins");
        } else if (parent < 0 || slot.attachments[size_t(parent)].kind != SkeletonAttachment::Kind::MESH ||
                   slot.attachments[size_t(parent)].triangles.empty()) {
            // Links are made in the order written, so a parent that is itself linked must come
            // earlier; until then its triangles are empty and it is refused here. A mesh naming
            // itself ends here for the same reason.
            fail(where + ": its parent is no mesh of the slot");
        } else {
            const SkeletonAttachment& p = slot.attachments[size_t(parent)];
            att.uvs = p.uvs, att.triangles = p.triangles, att.vertices = p.vertices, att.bones = p.bones;
            spend(att.uvs.size() + att.vertices.size());
            // "deform" in the older format, "timelines" in the newer.
            if (flag(json, "deform", flag(json, "timelines", true))) att.deformSource = p.deformSource;
        }
    }

    void readAnimations(const Json& animations) {
        if (!animations.IsObject()) fail("\"animations\" is not an object");
        for (const auto& entry : animations.GetObject()) {
            if (_data._animations.size() >= MAX_ANIMATIONS) fail("too many animations");
            SkeletonAnimationData anim;
            anim.name = nameOf(entry.name);
            std::string where = "animation \"" + anim.name + "\"";
            // JSON may repeat a key and the parser keeps both; animations are looked up by name,
            // so the names must differ.
            if (_data.findAnimation(anim.name)) fail(where + " appears twice");
            if (!entry.value.IsObject()) fail(where + " is not an object");
            const Json& a = entry.value;
            if (const Json* bones = member(a, "bones")) readBoneTimelines(*bones, anim, where);
            if (const Json* slots = member(a, "slots")) readSlotTimelines(*slots, anim, where);
            if (const Json* ik = member(a, "ik")) readIkTimelines(*ik, anim, where);
            if (const Json* deform = member(a, "deform")) readDeforms(*deform, anim, where, false);
            if (const Json* attachments = member(a, "attachments")) readDeforms(*attachments, anim, where, true);
            const Json* order = member(a, "drawOrder");
            if (!order) order = member(a, "draworder");
            if (order) readDrawOrder(*order, anim, where);
            noteUnsupported(a, "events", "events");
            noteUnsupported(a, "transform", "transform constraints");
            noteUnsupported(a, "path", "path constraints");
            noteUnsupported(a, "physics", "physics constraints");
            // The duration is the latest last key of the timelines: with two ending at 0.5 and 1.2
            // it is 1.2. The last key is the latest only because readKeys sorts them, and back()
            // must not be called on an empty list.
            for (const SkeletonTimeline& t : anim.timelines)
                if (!t.keys.empty()) anim.duration = std::max(anim.duration, t.keys.back().time);
            _data._animations.push_back(std::move(anim));
        }
    }

    void readBoneTimelines(const Json& bones, SkeletonAnimationData& anim, const std::string& where) {
        using Kind = SkeletonTimeline::Kind;
        if (!bones.IsObject()) fail(where + ": \"bones\" is not an object");
        for (const auto& b : bones.GetObject()) {
            std::string boneName = nameOf(b.name);
            int bone = _data.findBone(boneName);
            if (bone < 0) fail(where + ": unknown bone \"" + boneName + "\"");
            if (!b.value.IsObject()) fail(where + ": bone \"" + boneName + "\" is not an object");
            for (const auto& t : b.value.GetObject()) {
                std::string kind = nameOf(t.name);
                // Its kind and target must be set before readKeys, which chooses by kind what to
                // read from each key.
                SkeletonTimeline timeline;
                timeline.target = bone;
                if (kind == "rotate") {
                    timeline.kind = Kind::ROTATE;
                    timeline.shortestRotation = _data._olderFormat;
                } else if (kind == "translate") {
                    timeline.kind = Kind::TRANSLATE;
                } else if (kind == "scale") {
                    timeline.kind = Kind::SCALE;
                } else if (kind == "shear") {
                    timeline.kind = Kind::SHEAR;
                } else {
                    // The keys of an unknown timeline are skipped unread, so they cannot fail the
                    // file or count towards the key limit.
                    unsupported("bone timeline \"" + kind + "\"");
                    continue;
                }
                readKeys(t.value, timeline, where + ", bone \"" + boneName + "\" " + kind);
                anim.timelines.push_back(std::move(timeline));
            }
        }
    }

    void readSlotTimelines(const Json& slots, SkeletonAnimationData& anim, const std::string& where) {
        using Kind = SkeletonTimeline::Kind;
        if (!slots.IsObject()) fail(where + ": \"slots\" is not an object");
        for (const auto& s : slots.GetObject()) {
            std::string slotName = nameOf(s.name);
            int slot = _data.findSlot(slotName);
            if (slot < 0) fail(where + ": unknown slot \"" + slotName + "\"");
            if (!s.value.IsObject()) fail(where + ": slot \"" + slotName + "\" is not an object");
            for (const auto& t : s.value.GetObject()) {
                std::string kind = nameOf(t.name);
                SkeletonTimeline timeline;
                timeline.target = slot;
                if (kind == "attachment") {
                    timeline.kind = Kind::ATTACHMENT;
                } else if (kind == "color" || kind == "rgba") {
                    timeline.kind = Kind::COLOR;
                } else {
                    unsupported("slot timeline \"" + kind + "\"");
                    continue;
                }
                readKeys(t.value, timeline, where + ", slot \"" + slotName + "\" " + kind);
                anim.timelines.push_back(std::move(timeline));
            }
        }
    }

    void readIkTimelines(const Json& ik, SkeletonAnimationData& anim, const std::string& where) {
        if (!ik.IsObject()) fail(where + ": \"ik\" is not an object");
        for (const auto& c : ik.GetObject()) {
            std::string name = nameOf(c.name);
            SkeletonTimeline timeline;
            timeline.kind = SkeletonTimeline::Kind::IK;
            timeline.target = -1;
            // The index is the place in the sorted list. Names of constraints are not required to
            // differ, and the last match is taken.
            for (size_t i = 0; i < _data._ik.size(); ++i)
                if (_data._ik[i].name == name) timeline.target = int(i);
            if (timeline.target < 0) fail(where + ": unknown IK constraint \"" + name + "\"");
            readKeys(c.value, timeline, where + ", IK \"" + name + "\"");
            anim.timelines.push_back(std::move(timeline));
        }
    }

    // Older: {"deform": {skin: {slot: {attachment: [keys]}}}}; newer: {"attachments": {skin: {slot:
    // {attachment: {"deform": [keys]}}}}}.
    void readDeforms(const Json& skins, SkeletonAnimationData& anim, const std::string& where, bool newer) {
        if (!skins.IsObject()) fail(where + ": deform keys are not an object");
        for (const auto& skin : skins.GetObject()) {
            if (nameOf(skin.name) != "default") {
                unsupported("skins other than the default");
                continue;
            }
            if (!skin.value.IsObject()) fail(where + ": deform keys are not an object");
            for (const auto& s : skin.value.GetObject()) {
                int slot = _data.findSlot(nameOf(s.name));
                if (slot < 0) fail(where + ": deform of unknown slot \"" + nameOf(s.name) + "\"");
                if (!s.value.IsObject()) fail(where + ": deform keys are not an object");
                for (const auto& a : s.value.GetObject()) {
                    const Json* keys = &a.value;
                    if (newer) {
                        if (!a.value.IsObject()) fail(where + ": attachment timelines are not an object");
                        if (member(a.value, "sequence")) unsupported("image sequences");
                        keys = member(a.value, "deform");
                        if (!keys) continue;
                    }
                    readDeform(slot, nameOf(a.name), *keys, anim, where);
                }
            }
        }
    }

    void readDeform(int slot, const std::string& attachmentName, const Json& keys, SkeletonAnimationData& anim,
                    const std::string& where) {
        const SkeletonSlotData& s = _data._slots[size_t(slot)];
        int index = s.findAttachment(attachmentName);
        // A region has no vertices to move, so deform keys for one are an error, as are those for
        // an unknown name.
        if (index < 0 || s.attachments[size_t(index)].kind != SkeletonAttachment::Kind::MESH)
            fail(where + ": deform of \"" + attachmentName + "\", which is no mesh of slot \"" + s.name + "\"");
        SkeletonTimeline timeline;
        timeline.kind = SkeletonTimeline::Kind::DEFORM;
        // Slot and attachment must both be set before readKeys: deformKey uses them to find how
        // many numbers a key holds.
        timeline.target = slot;
        timeline.attachment = index;
        readKeys(keys, timeline, where + ", deform \"" + attachmentName + "\"");
        anim.timelines.push_back(std::move(timeline));
    }

    void readDrawOrder(const Json& keys, SkeletonAnimationData& anim, const std::string& where) {
        SkeletonTimeline timeline;
        timeline.kind = SkeletonTimeline::Kind::DRAW_ORDER;
        readKeys(keys, timeline, where + " draw order");
        anim.timelines.push_back(std::move(timeline));
    }

    // Slot indices back to front: the listed slots moved by their offsets, the others keeping their order
    // in the places left. Empty for the setup order.
    std::vector<int> drawOrder(const Json& key, const std::string& where) {
        const Json* offsets = member(key, "offsets");
        if (!offsets) return {};
        if (!offsets->IsArray()) fail(where + ": \"offsets\" is not a list");
        const int n = int(_data._slots.size());
        // Each key stores a whole order, however few slots it lists, so it is charged for all of
        // them.
        spend(size_t(n));
        // Here order maps a place to a slot, -1 while free, and unchanged gathers the slots that
        // are not listed. With slots 0 to 3 and slot 0 moved by 2, order[2] is 0 and unchanged is
        // 1, 2, 3, which gives 1, 2, 0, 3.
        std::vector<int> order(size_t(n), -1), unchanged;
        int original = 0;
        for (const Json& o : offsets->GetArray()) {
            if (!o.IsObject()) fail(where + ": an offset is not an object");
            int slot = _data.findSlot(text(o, "slot"));
            if (slot < 0) fail(where + ": offset of unknown slot \"" + text(o, "slot") + "\"");
            // original only moves forward, so the list must name slots in rising order; a slot
            // named twice fails too, as original is already past it.
            if (slot < original) fail(where + ": offsets out of slot order");
            while (original < slot) unchanged.push_back(original++);
            float offset = number(o, "offset", 0, where);
            float at = float(original) + offset;
            // The new place must be a whole number inside the list that no other moved slot has
            // taken; the range is tested before it is used as an index.
            if (offset != std::floor(offset) || at < 0 || at >= float(n) || order[size_t(at)] != -1)
                fail(where + ": offset moves slot \"" + text(o, "slot") + "\" out of place");
            order[size_t(at)] = original++;
        }
        while (original < n) unchanged.push_back(original++);
        // Fills the free places from the back with the unchanged slots from the back, which keeps
        // their order. There are exactly as many of one as of the other, since each moved slot
        // took one place, so back() is never called on an empty list.
        for (int i = n - 1; i >= 0; --i)
            if (order[size_t(i)] == -1) {
                order[size_t(i)] = unchanged.back();
                unchanged.pop_back();
            }
        return order;
    }

    // Offsets from the setup vertices, deformSize() of them; a key without "vertices" is the setup.
    std::vector<float> deformKey(const Json& key, const SkeletonTimeline& timeline, const std::string& where) {
        const SkeletonAttachment& att = _data._slots[size_t(timeline.target)].attachments[size_t(timeline.attachment)];
        // Each key is stored at full length, with zeros for the numbers it does not mention, so
        // that all keys of the timeline have the same size.
        std::vector<float> out(att.deformSize(), 0.0f);
        spend(out.size());
        if (!member(key, "vertices")) return out;
        std::vector<float> v = numbers(key, "vertices", where);
        float start = number(key, "offset", 0, where);
        // The sign is tested before the cast to size_t. With a deform size of 8, offset 2 and 4
        // values fill places 2 to 5; offset 6 with 4 values would end at 10 and fails.
        if (start < 0 || start != std::floor(start) || size_t(start) + v.size() > out.size())
            fail(where + ": deform values beyond the mesh");
        for (size_t i = 0; i < v.size(); ++i) out[size_t(start) + i] = v[i] * _scale;
        return out;
    }

    // Simple values go into the key itself. Attachment, deform and draw-order keys instead append
    // one entry to a list of the timeline, so that entry i belongs to key i; each such case must
    // push exactly once per key.
    void readKeyValues(const Json& k, SkeletonTimeline& timeline, SkeletonKey& key, const std::string& where) {
        using Kind = SkeletonTimeline::Kind;
        switch (timeline.kind) {
            case Kind::ROTATE: key.value[0] = number(k, "angle", number(k, "value", 0, where), where); break;
            case Kind::TRANSLATE:
                key.value[0] = number(k, "x", 0, where) * _scale;
                key.value[1] = number(k, "y", 0, where) * _scale;
                break;
            // Missing factors are 1, not 0, so that the key leaves the size alone.
            case Kind::SCALE:
                key.value[0] = number(k, "x", 1, where);
                key.value[1] = number(k, "y", 1, where);
                break;
            case Kind::SHEAR:
                key.value[0] = number(k, "x", 0, where);
                key.value[1] = number(k, "y", 0, where);
                break;
            case Kind::COLOR: {
                Color4F c = color(k, member(k, "color") ? "color" : "rgba", where);
                key.value[0] = c.r, key.value[1] = c.g, key.value[2] = c.b, key.value[3] = c.a;
                break;
            }
            case Kind::ATTACHMENT: {
                const Json* name = member(k, "name");
                // A null or missing name is a key that shows no attachment: it becomes an empty
                // name and then -1.
                std::string n = name && name->IsString() ? name->GetString() : "";
                timeline.attachments.push_back(_data._slots[size_t(timeline.target)].findAttachment(n));
                break;
            }
            case Kind::IK:
                key.value[0] = std::clamp(number(k, "mix", 1, where), 0.0f, 1.0f);
                key.value[1] = flag(k, "bendPositive", true) ? 1 : -1;
                break;
            case Kind::DEFORM: timeline.deforms.push_back(deformKey(k, timeline, where)); break;
            case Kind::DRAW_ORDER: timeline.drawOrders.push_back(drawOrder(k, where)); break;
        }
    }

    void readKeys(const Json& keys, SkeletonTimeline& timeline, const std::string& where) {
        if (!keys.IsArray()) fail(where + " is not a list");
        for (const Json& k : keys.GetArray()) {
            if (++_keyCount > MAX_KEYS) fail("too many keys");
            if (!k.IsObject()) fail(where + ": a key is not an object");
            SkeletonKey key;
            key.time = number(k, "time", 0, where);
            if (key.time < 0 || key.time > MAX_TIME) fail(where + ": key time out of range");
            readKeyValues(k, timeline, key, where);
            // Bezier curves are played as straight lines; draw-order keys hold until the next.
            const Json* curve = member(k, "curve");
            if ((curve && curve->IsString() && std::string_view(curve->GetString()) == "stepped") ||
                timeline.kind == SkeletonTimeline::Kind::DRAW_ORDER)
                key.curve = SkeletonCurve::STEPPED;
            timeline.keys.push_back(key);
        }
        sortKeys(timeline);
    }

    // Keys are written in order; sorting keeps a hand-edited file from confusing the lookup.
    static void sortKeys(SkeletonTimeline& timeline) {
        // Sorts indices rather than keys, so that one permutation can be applied to all the
        // parallel lists; sorting the keys alone would give them other keys' attachments or
        // deforms. Times 0, 2, 1 give the order 0, 2, 1, so the third key moves to second place
        // along with its entry.
        std::vector<size_t> order(timeline.keys.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Stable, so keys with equal times stay as the file has them.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return timeline.keys[a].time < timeline.keys[b].time; });
        auto reorder = [&order](auto& list) {
            // Lists this kind of timeline does not use are empty and stay so; a list in use has
            // one entry per key, so every index fits.
            if (list.empty()) return;
            std::remove_reference_t<decltype(list)> sorted;
            for (size_t i : order) sorted.push_back(std::move(list[i]));
            list = std::move(sorted);
        };
        reorder(timeline.keys);
        reorder(timeline.attachments);
        reorder(timeline.deforms);
        reorder(timeline.drawOrders);
    }

    // Filled in place and not owned; after a Failure it is left half read, and parse drops it.
    SkeletonData& _data;
    // Applied to positions, lengths, sizes, mesh vertices and deform offsets, never to angles,
    // factors or weights.
    float _scale;
    std::vector<std::string> _setupAttachments;  // per slot
    size_t _keyCount = 0;
    size_t _values = 0;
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
    // Built as a mutable object for the reader and handed out as const, so that it can be shared
    // without being changed afterwards.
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
    // An empty name means no attachment and is not searched for, as a skin in JSON could hold an
    // empty key.
    if (attachmentName.empty()) return -1;
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachmentName) return int(i);
    return -1;
}

const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
    // The pointer is into the vector of animations, which must not grow while it is held; it lasts
    // only as long as the SkeletonData.
    for (const SkeletonAnimationData& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

int SkeletonData::findBone(std::string_view name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

// Slot names are unique once readSlots has run, so there is at most one match.
int SkeletonData::findSlot(std::string_view name) const {
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].name == name) return int(i);
    return -1;
}

}  // namespace engine
