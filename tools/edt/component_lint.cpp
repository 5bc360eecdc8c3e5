/*
 * Checks component records in three settings: prototypes, group files and maps. Prototype checks
 * need just the record itself, while checkMap compares placed objects with the records stored by
 * remember, so those calls must come before it. Enumeration fields go through one table and one
 * template, whether the value sits in a prototype or in an object's override. Problems go to a
 * callback and checking carries on, so one run can report several. The shop needs gathered from
 * power pickups build up across checkPrototype calls.
 */
#include "tools/edt/component_lint.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/tiled/tmx_map_info.hpp"
#include "game/encounters/pickup_rules.hpp"
#include "game/factory/component_registry.hpp"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace edt {

namespace {

// Picks at run time which enumeration type checkEnums passes to the names template. A new entry
// needs a case in that switch as well as its rows in ENUM_FIELDS.
enum class Names { PhysicsTag, PhysicsBit, PortalFace, HazardClass, ButtonClass, CheckPointClass, PickupClass };

// The enumerations the components read by name. `listed` fields are "|"-joined sets; `overridable`
// ones may be replaced by the placing object's "kind_field"; class names of prototypes are checked by
// the pack lint already.
struct EnumField {
    const char* kind;
    const char* field;
    Names names;
    bool listed;
    bool overridable;
};
// Reading two rows: a portal's "in" may be a joined set and an object may replace it with
// "portal_in", whereas "out" takes a single name, so a "|" there would count as part of the name.
// The magnet's "maskBits" is a set that objects cannot override here.
constexpr EnumField ENUM_FIELDS[] = {
    {"conveyor", "tags", Names::PhysicsTag, true, true},   {"hazard", "tags", Names::PhysicsTag, true, true},
    {"hazard", "class", Names::HazardClass, false, true},  {"magnet", "maskBits", Names::PhysicsBit, true, false},
    {"portal", "in", Names::PortalFace, true, true},       {"portal", "out", Names::PortalFace, false, true},
    {"button", "class", Names::ButtonClass, false, true},  {"checkpoint", "class", Names::CheckPointClass, false, true},
    {"pickup", "class", Names::PickupClass, false, false}, {"spawner", "face", Names::PortalFace, false, true},
};
// Data keys naming the particle effects of portals and bombs.
const char* const PARTICLE_KEYS[] = {"portal.fx", "ice.fx", "gold.fx", "vacuum.fx"};
const char* const JOINT_TYPES[] = {"prismatic", "revolute", "distance", "motor"};
const char* const MOVER_NUMBERS[] = {"velocity", "velocityUp", "velocityDown", "delay",
                                     "delayUp",  "delayDown",  "firstDelay",   "offset"};
// A subset of MOVER_NUMBERS: the first list is tested for being numbers, this one for range as
// well. Delays and the offset have no range test.
const char* const MOVER_SPEEDS[] = {"velocity", "velocityUp", "velocityDown"};
// What the mover and move components let through to a body or a node.
constexpr float MAX_SPEED = 1000;

// Missing and null are the same to callers, which lets lookups chain without a separate presence
// test. Where an empty override must differ from an absent one, the code uses count instead. The
// result refers into the map, so the map must outlive it.
const Value& field(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// A number, or text that is one number and nothing else (map properties without a type are text).
bool numeric(const Value& v, float& out) {
    if (v.isNumber()) {
        out = v.asFloat();
        return std::isfinite(out);
    }
    if (!v.isString()) return false;
    const std::string& s = v.asString();
    double d = 0;
    // from_chars stops at the first character it cannot use, so the end pointer must reach the end
    // of the text: "12.5" passes, "12.5s" and "12.5 " do not. It also parses "inf" and "nan",
    // which the isfinite test refuses. The output is written even on failure, so callers must look
    // at the result before using it.
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    out = float(d);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Group "Entities", name "door" and id 12 give "Entities.door #12"; without a name it is
// "Entities.#12". The id keeps unnamed or equally named objects apart in the problem list.
std::string objectLabel(const std::string& group, const ValueMap& o) {
    const std::string name = field(o, "name").asString();
    return group + "." + (name.empty() ? "" : name + " ") + "#" + std::to_string(field(o, "id").asInt());
}

}  // namespace

// Values that are not text, and empty text, pass without a problem; a caller that requires a name
// has to test for that itself.
template <typename E>
void ComponentLint::names(const Value& value, const std::string& file, const std::string& where, bool set) {
    if (!value.isString()) return;
    const std::string text = value.asString();
    const auto& adapter = _enums.adapter<E>();
    size_t start = 0;
    while (!text.empty()) {
        // With a set, "A|B" has its bar at 1: the first piece is "A", start becomes 2, no further
        // bar is found and "B" is the last piece. Without a set the bar is never looked for, so
        // the whole text is one name.
        const size_t bar = set ? text.find('|', start) : std::string::npos;
        const std::string name = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // The name is turned into a value and back, and must return unchanged. This catches an
        // unknown name even if the lookup answers it with some valid value.
        const std::string* back = adapter.getNameByValue(adapter.getValueByName(name));
        if (!back || *back != name) _problem(file, where, "unknown name \"" + name + "\"");
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

// Works in two modes. With a null instance it reads the prototype's own fields; with an instance
// it reads just the object's overrides and leaves `fields` unused, so a bad prototype value is not
// reported again for each object that places it.
void ComponentLint::checkEnums(const ValueMap& fields, const ValueMap* instance, const std::string& kind,
                               const std::string& file, const std::string& at) {
    for (const EnumField& f : ENUM_FIELDS) {
        if (kind != f.kind) continue;
        // Prototypes' classes are the pack lint's; objects may override any overridable field.
        if (!instance && std::string(f.field) == "class") continue;
        if (instance && !f.overridable) continue;
        // For kind "hazard" and field "tags", the prototype key is "tags" and the object key is
        // "hazard_tags". In prototype mode `at` already ends with the kind, so both paths name the
        // component.
        const std::string key = instance ? kind + "_" + f.field : f.field;
        const Value& v = field(instance ? *instance : fields, key);
        const std::string where = instance ? at + "." + key : at + "." + f.field;
        switch (f.names) {
            case Names::PhysicsTag: names<PhysicsTag>(v, file, where, f.listed); break;
            case Names::PhysicsBit: names<PhysicsBit>(v, file, where, f.listed); break;
            case Names::PortalFace: names<PortalFace>(v, file, where, f.listed); break;
            case Names::HazardClass: names<HazardClass>(v, file, where, f.listed); break;
            case Names::ButtonClass: names<ButtonClass>(v, file, where, f.listed); break;
            case Names::CheckPointClass: names<CheckPointClass>(v, file, where, f.listed); break;
            case Names::PickupClass: names<PickupClass>(v, file, where, f.listed); break;
        }
    }
}

void ComponentLint::shopNeed(const std::string& powerClass, const std::string& file, const std::string& where) {
    const auto& powers = _enums.adapter<PowerClass>();
    // Two steps, power class to shop item and item to its name. A power without a shop item leaves
    // nothing behind. Repeated needs are kept, each with its own file and field, so a later report
    // can point at the place that caused it.
    std::optional<PickupClass> item = PickupRules::shopItemFor(powers.getValueByName(powerClass));
    const std::string* name = item ? _enums.adapter<PickupClass>().getNameByValue(*item) : nullptr;
    if (name) _shopNeeds.push_back({file, where, *name});
}

// Absent, empty and non-text values pass, because a prototype name is optional in most of the
// places that call this. checkSpawner, which requires one, reports the missing name itself.
void ComponentLint::checkPrototypeName(const Value& name, const std::string& file, const std::string& where) {
    if (name.isString() && !name.asString().empty() && !_prototype(name.asString()))
        _problem(file, where, "\"" + name.asString() + "\" is no prototype of the index");
}

void ComponentLint::checkEffects(const ValueMap& proto, const std::string& file, const std::string& at) {
    const Value& init = field(proto, "init");
    // Follows init, the kind and "list", giving null as soon as a level has the wrong type. The
    // pointer leads into the prototype, so nothing is copied.
    auto list = [&](const char* kind) -> const ValueVector* {
        const Value& record = init.isMap() ? field(init.asValueMap(), kind) : Value::Null;
        const Value& l = record.isMap() ? field(record.asValueMap(), "list") : Value::Null;
        return l.isVector() ? &l.asValueVector() : nullptr;
    };
    if (const ValueVector* timings = list("timing"))
        for (const Value& t : *timings)
            if (t.isMap())
                names<TimingClass>(field(t.asValueMap(), "class"), file, at + "init.timing.list.class", false);
    // Entries that are not records are skipped here, but the index still counts them, so the
    // reported position matches the list in the file.
    if (const ValueVector* decors = list("decor"))
        for (size_t i = 0; i < decors->size(); ++i)
            if ((*decors)[i].isMap())
                checkDecor((*decors)[i].asValueMap(), file, at + "init.decor.list[" + std::to_string(i) + "]");
    const Value& checkpoint = field(proto, "checkpoint");
    const Value& data = checkpoint.isMap() ? field(checkpoint.asValueMap(), "data") : Value::Null;
    // The name is looked at just for BossMode; another checkpoint class may carry a "bossName"
    // without it being checked.
    if (data.isMap() && field(checkpoint.asValueMap(), "class").asString() == "BossMode")
        checkPrototypeName(field(data.asValueMap(), "bossName"), file, at + "checkpoint.data.bossName");
}

// Shared by the prototype's init.decor list and an object's own decor_list, so both follow the
// same rules; `where` tells them apart in the report.
void ComponentLint::checkDecor(const ValueMap& decor, const std::string& file, const std::string& where) {
    const Value& cls = field(decor, "decor");
    if (!cls.isString()) {
        _problem(file, where + ".decor", "a decoration needs a class name");
        return;
    }
    names<DecorClass>(cls, file, where + ".decor", false);
    // Without a picture lookup the check ends at the class name, so a Zzz without an image is not
    // reported either.
    if (!_frame) return;
    std::string picture;
    if (cls.asString() == "Zzz") {
        picture = field(decor, "image").isString() ? field(decor, "image").asString() : "";
        if (picture.empty()) _problem(file, where + ".image", "a Zzz decoration needs a letter frame");
    } else if (cls.asString() == "CheckPoint") {
        // The flag of a level played outside any world.
        picture = "checkpoint-decor-babyland.png";
    } else if (cls.asString() == "Frozen") {
        picture = "decor-frozen.png";
    }
    // An empty picture means either a class with no picture to test or a Zzz already reported
    // above, so it is not looked up and gives no second problem.
    if (!picture.empty() && !_frame(picture))
        _problem(file, where, "\"" + picture + "\" is in no \"game\" sheet and no file");
}

void ComponentLint::checkCheckPointNames(const ValueMap& checkpoint, const ValueMap& o,
                                         const std::set<std::string>& enames, const std::string& file,
                                         const std::string& where) {
    // An object giving its own data is read when played.
    const Value& data = field(checkpoint, "data");
    // The presence of the key is what counts, not its content: even an empty checkpoint_data on
    // the object switches off the check of the prototype's names.
    if (o.count("checkpoint_data") || !data.isMap()) return;
    for (const char* key : {"e", "bossLocation"}) {
        const std::string name = field(data.asValueMap(), key).asString();
        if (!name.empty() && !enames.count(name))
            _problem(file, where + ".checkpoint.data." + key, "no object of the map is named \"" + name + "\"");
    }
}

void ComponentLint::checkEncounterData(const ValueMap& proto, const std::string& file, const std::string& at) {
    const Value& record = field(proto, "data");
    const Value& data = record.isMap() ? field(record.asValueMap(), "data") : Value::Null;
    // The tuning values sit two levels down, in data.data, and keys such as "portal.fx" are single
    // keys with a dot in them.
    if (data.isMap()) {
        for (const char* key : PARTICLE_KEYS) {
            const Value& name = field(data.asValueMap(), key);
            // The type is tested whether or not a particle lookup was given; the lookup itself
            // runs just when there is one, since calling an empty std::function throws.
            if (!name.isNull() && !name.isString()) {
                _problem(file, at + "data.data." + key, "not the name of a particle description");
            } else if (_particle && name.isString() && !_particle(name.asString())) {
                _problem(file, at + "data.data." + key, "\"" + name.asString() + "\" is not in the index's particles");
            }
        }
        checkPrototypeName(field(data.asValueMap(), "gold.prototype"), file, at + "data.data.gold.prototype");
    }
}

// What a button's value must be for its class: an impulse for Bounce, a component kind to switch
// for Activate and Deactivate.
void ComponentLint::checkButtonValue(const std::string& cls, const Value& value, const std::string& file,
                                     const std::string& where) {
    if (cls == "Bounce") {
        // The size is tested before the elements, so [3, 4] passes, while [3], [3, 4, 5] and a
        // pair holding text or an infinite number fail.
        const bool pair = value.isVector() && value.asValueVector().size() == 2 &&
                          std::all_of(value.asValueVector().begin(), value.asValueVector().end(),
                                      [](const Value& v) { return v.isNumber() && std::isfinite(v.asFloat()); });
        if (!pair) _problem(file, where, "a Bounce button needs two numbers [x, y]");
    } else if ((cls.empty() || cls == "Activate" || cls == "Deactivate") && value.isString() &&
               !value.asString().empty() && !ComponentRegistry::find(value.asString())) {
        _problem(file, where, "\"" + value.asString() + "\" is not a component kind");
    }
}

// The effects and data records cross component boundaries, so they are handled before the loop,
// which looks at one component at a time. The loop also meets keys that are not components; those
// match none of the kind tests and fall through.
void ComponentLint::checkPrototype(const ValueMap& proto, const std::string& file, const std::string& at) {
    checkEffects(proto, file, at);
    checkEncounterData(proto, file, at);
    for (const auto& [kind, value] : proto) {
        if (!value.isMap()) continue;
        const ValueMap& c = value.asValueMap();
        checkEnums(c, nullptr, kind, file, at + kind);
        if (kind == "hazard" || kind == "pickup")
            checkPrototypeName(field(c, "leftover"), file, at + kind + ".leftover");
        if (kind == "pickup") {
            const std::string cls = field(c, "class").asString();
            // Just a Hidden pickup has its item looked up, so an "item" left on a pickup of
            // another class goes unreported.
            if (cls == "Hidden") checkPrototypeName(field(c, "item"), file, at + "pickup.item");
            const Value& power = field(c, "power");
            if (cls == "Power" && !power.isMap())
                _problem(file, at + "pickup.power", "a power pickup needs a power record");
            // The power's class name is checked on any pickup that has the record, but a shop need
            // is recorded just for class Power, the one case where a missing record is a problem
            // too.
            if (power.isMap()) {
                const Value& powerClass = field(power.asValueMap(), "class");
                names<PowerClass>(powerClass, file, at + "pickup.power.class", false);
                if (cls == "Power" && powerClass.isString())
                    shopNeed(powerClass.asString(), file, at + "pickup.power.class");
            }
        }
        if (kind == "button")
            checkButtonValue(field(c, "class").asString(), DataIndexManager::getValueOrMap("value", c, Value::Null),
                             file, at + "button.value");
        if (kind == "spawner") checkSpawner(proto, c, file, at);
        if (kind == "checkpoint" && field(c, "class").asString() == "Execute" && !field(c, "command").isMap())
            _problem(file, at + "checkpoint.command", "an Execute checkpoint needs a command record");
        float number = 0;
        // An absent time is accepted and so is 0; a negative number or text such as "2s" is not.
        if (kind == "autodie" && !field(c, "time").isNull() && !(numeric(field(c, "time"), number) && number >= 0))
            _problem(file, at + "autodie.time", "not a number of seconds");
        // Negative speeds are allowed here, unlike for moving platforms, so the limit applies to
        // the absolute value: -1000 passes and -1000.5 does not. The limits are spelled out in the
        // message and must be changed together with MAX_SPEED.
        for (const char* speed : {"vx", "vy"}) {
            const Value& v = field(c, speed);
            if (kind == "move" && !v.isNull() && !(numeric(v, number) && std::fabs(number) <= MAX_SPEED))
                _problem(file, at + "move." + speed, "not a speed from -1000 to 1000 m/s");
        }
    }
}

// The prototype decides which components exist, and the object supplies the values, with the
// prototype as fallback for some of them. An override for a component the prototype lacks is
// ignored, except decor_list, which is reported.
void ComponentLint::checkNamed(const ValueMap& proto, const ValueMap& o, const std::set<std::string>& enames,
                               const std::string& file, const std::string& where) {
    auto component = [&](const char* kind) -> const ValueMap* {
        const Value& v = field(proto, kind);
        return v.isMap() ? &v.asValueMap() : nullptr;
    };
    if (component("portal")) {
        const Value& init = field(proto, "init");
        const Value& initPortal = init.isMap() ? field(init.asValueMap(), "portal") : Value::Null;
        // The object's destination wins, then init.portal.opposite. An empty text on the object
        // counts as none and falls back too.
        std::string opposite = field(o, "opposite").asString();
        if (opposite.empty() && initPortal.isMap()) opposite = field(initPortal.asValueMap(), "opposite").asString();
        if (opposite.empty()) {
            // The order matters: a portal naming itself would be found in enames, so that case
            // must be tested before the lookup.
            _problem(file, where + ".opposite", "a portal without a destination");
        } else if (opposite == field(o, "ename").asString()) {
            _problem(file, where + ".opposite", "a portal cannot lead to itself");
        } else if (!enames.count(opposite)) {
            _problem(file, where + ".opposite", "no object of the map is named \"" + opposite + "\"");
        }
    }
    if (const ValueMap* button = component("button")) {
        std::string target = field(o, "button_target").asString();
        // Unlike a portal's destination, a target that is present but empty on the object replaces
        // the prototype's, which leaves the button without a target and without a problem.
        if (!o.count("button_target")) target = field(*button, "target").asString();
        if (!target.empty() && !enames.count(target))
            _problem(file, where + ".button_target", "no object of the map is named \"" + target + "\"");
        // An object may give the value ("@" and JSON for an impulse) and the class of its own.
        if (o.count("button_value")) {
            // The value is judged by the class the placed button ends up with. If the prototype
            // says Activate and the object sets button_class to Bounce, the object's value must be
            // two numbers.
            const std::string cls =
                o.count("button_class") ? field(o, "button_class").asString() : field(*button, "class").asString();
            checkButtonValue(cls, DataIndexManager::getValueOrMap("button_value", o, Value::Null), file,
                             where + ".button_value");
        }
    }
    if (component("hazard")) checkPrototypeName(field(o, "hazard_leftover"), file, where + ".hazard_leftover");
    if (const ValueMap* checkpoint = component("checkpoint")) checkCheckPointNames(*checkpoint, o, enames, file, where);
    if (component("spawner")) checkPrototypeName(field(o, "spawner_prototype"), file, where + ".spawner_prototype");
    if (o.count("decor_list")) {
        // Objects give theirs as "@" and a JSON array, which replaces the prototype's list.
        const Value list = DataIndexManager::getValueOrMap("decor_list", o, Value::Null);
        // The missing component is tested first, because the content of the list does not matter
        // when nothing can hold it; one object gets one of these two problems, not both.
        if (!component("decor")) {
            _problem(file, where + ".decor_list", "the prototype has no decor component to hold it");
        } else if (!list.isVector()) {
            _problem(file, where + ".decor_list", "not a list of decorations (\"@\" and a JSON array)");
        } else {
            for (size_t i = 0; i < list.asValueVector().size(); ++i) {
                const Value& d = list.asValueVector()[i];
                const std::string at = where + ".decor_list[" + std::to_string(i) + "]";
                if (d.isMap())
                    checkDecor(d.asValueMap(), file, at);
                else
                    _problem(file, at, "not a decoration record");
            }
        }
    }
    if (component("pickup")) {
        // These two keys have no kind prefix, whereas a hazard's override is "hazard_leftover".
        checkPrototypeName(field(o, "leftover"), file, where + ".leftover");
        checkPrototypeName(field(o, "item"), file, where + ".item");
    }
}

void ComponentLint::checkMap(const engine::TMXMapInfo& map, const std::string& file) {
    // Names are gathered from all groups before anything is checked, because an object may name
    // one that comes later in the map or sits in another group.
    std::set<std::string> enames;
    for (const auto& g : map.objectGroups)
        for (const Value& o : g.objects)
            if (o.isMap() && field(o.asValueMap(), "ename").isString())
                enames.insert(field(o.asValueMap(), "ename").asString());
    for (const auto& g : map.objectGroups) {
        for (const Value& value : g.objects) {
            if (!value.isMap()) continue;
            const ValueMap& o = value.asValueMap();
            const std::string where = objectLabel(g.name, o);
            if (g.name == "MovingPlatforms") {
                float number = 0;
                for (const char* key : MOVER_NUMBERS) {
                    const Value& v = field(o, key);
                    if (!v.isNull() && !numeric(v, number)) _problem(file, where + "." + key, "not a number");
                }
                // Values that are not numbers were reported by the loop above and fail numeric
                // here, so they are not reported twice. An absent key fails it as well. Both 0 and
                // 1000 are accepted.
                for (const char* key : MOVER_SPEEDS) {
                    if (numeric(field(o, key), number) && (number < 0 || number > MAX_SPEED))
                        _problem(file, where + "." + key, "not a speed from 0 to 1000 m/s");
                }
                continue;
            }
            if (g.name != "Entities") continue;
            // Objects whose prototype was not stored by remember are skipped without a problem,
            // since there is no record to compare them with.
            auto record = _records.find(field(o, "prototype").asString());
            if (record == _records.end()) continue;
            // The prototype's components drive the loop, so an object's "hazard_tags" is read just
            // when its prototype has a hazard record.
            for (const auto& [kind, c] : record->second)
                if (c.isMap()) checkEnums(c.asValueMap(), &o, kind, file, where);
            checkNamed(record->second, o, enames, file, where);
        }
    }
}

// A spawner builds beside its own body and node, from a prototype that must exist.
void ComponentLint::checkSpawner(const ValueMap& proto, const ValueMap& c, const std::string& file,
                                 const std::string& at) {
    const Value& name = field(c, "prototype");
    if (!name.isString() || name.asString().empty())
        _problem(file, at + "spawner.prototype", "a spawner needs the name of a prototype to spawn");
    // Runs after a missing name as well, but lets non-text and empty names pass, so a spawner gets
    // one problem about its name at most.
    checkPrototypeName(name, file, at + "spawner.prototype");
    float number = 0;
    const Value& delay = field(c, "delay");
    if (!delay.isNull() && !(numeric(delay, number) && number >= 0))
        _problem(file, at + "spawner.delay", "not a number of seconds");
    // Both records must be in the prototype itself; one problem covers either or both being
    // absent.
    if (!field(proto, "render").isMap() || !field(proto, "physics").isMap())
        _problem(file, at + "spawner", "a spawner needs a render and a physics component");
}

// Members come first, because the leader and the joints are checked against the names gathered
// from them.
void ComponentLint::checkGroup(const ValueMap& group, const std::string& file) {
    std::set<std::string> members;
    const Value& list = field(group, "members");
    // Members without a group record are skipped but still counted, so "members[2]" is the third
    // entry of the file's list. If the value is not a list, the loop does not start.
    for (size_t i = 0; list.isVector() && i < list.asValueVector().size(); ++i) {
        const Value& m = list.asValueVector()[i];
        const Value& g = m.isMap() ? field(m.asValueMap(), "group") : Value::Null;
        if (!g.isMap()) continue;
        const std::string name = field(g.asValueMap(), "name").asString();
        const std::string where = "members[" + std::to_string(i) + "].group.name";
        // An empty name is reported and kept out of the set, and a failed insert shows that the
        // name was taken. The set therefore never holds an empty name, which the joint check below
        // relies on.
        if (name.empty())
            _problem(file, where, "a member needs a name");
        else if (!members.insert(name).second)
            _problem(file, where, "\"" + name + "\" names two members");
    }
    // A group may go without a leader, so an empty name is accepted here.
    const std::string leader = field(group, "leader").asString();
    if (!leader.empty() && !members.count(leader)) _problem(file, "leader", "no member is named \"" + leader + "\"");
    const Value& joints = field(group, "joints");
    for (size_t i = 0; joints.isVector() && i < joints.asValueVector().size(); ++i) {
        const Value& j = joints.asValueVector()[i];
        const std::string where = "joints[" + std::to_string(i) + "]";
        if (!j.isMap()) {
            _problem(file, where, "not a joint record");
            continue;
        }
        const std::string type = field(j.asValueMap(), "type").asString();
        if (std::find(std::begin(JOINT_TYPES), std::end(JOINT_TYPES), type) == std::end(JOINT_TYPES))
            _problem(file, where + ".type", "unknown joint type \"" + type + "\"");
        // Both ends are required: an empty end is never in the set, so it is reported like a wrong
        // name. An unknown type does not stop this check, so one joint can give three problems.
        for (const char* end : {"a", "b"}) {
            const std::string member = field(j.asValueMap(), end).asString();
            if (!members.count(member)) _problem(file, where + "." + end, "no member is named \"" + member + "\"");
        }
    }
}

}  // namespace edt
