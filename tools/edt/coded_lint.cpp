/*
 * Tests a prototype against a table of fixed needs, one row per behaviour class. checkPrototype
 * reads init.ai.class, finds its row, then walks the row's lists in turn and hands each mismatch
 * to the problem callback, so one bad field does not hide the next. A class without a row is
 * passed over. Which prototypes exist, and how an inline record is checked, is decided by the
 * callbacks given to the constructor.
 */
#include "tools/edt/coded_lint.hpp"

#include <cmath>
#include <vector>

using engine::Value;
using engine::ValueMap;

namespace edt {

namespace {

// What one coded class needs. Absent projectile names fire nothing by design; written ones must exist.
struct Needs {
    const char* aiClass;
    std::vector<const char*> states;      // animation states it plays
    std::vector<const char*> prototypes;  // prototypes it builds by a fixed name
    std::vector<const char*> named;       // data keys naming a prototype
    std::vector<const char*> inlined;     // data keys holding a prototype record
    std::vector<const char*> seconds;     // data keys that must be positive when written
    std::vector<const char*> pairs;       // data keys of two numbers
};

// Values follow the member order of Needs, so an empty list must stay as a placeholder. A dotted
// key such as "electric.interval" is one key of the data.data map, not a path through nested maps.
const Needs NEEDS[] = {
    {"CryingBoldGuy", {"punch", "cry"}, {}, {}, {}, {}, {}},
    {"Robodog", {"walk"}, {"woof"}, {}, {}, {}, {}},
    {"Electric", {}, {}, {}, {}, {"electric.interval"}, {"electric.size"}},
    {"Tesla", {}, {}, {}, {"tesla.gleam_hor", "tesla.gleam_ver", "tesla.gleam_ball"}, {"tesla.cooldown"}, {}},
    {"Babaship",
     {"attack", "normal"},
     {},
     {"babaship.r1", "babaship.r2"},
     {},
     {"babaship.delayR1", "babaship.delayR2"},
     {"babaship.impulseR2"}},
};

// A missing key and a stored null look the same to callers. The result refers to the map's own
// value, so the map must outlive it.
const Value& field(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

const ValueMap* mapAt(const ValueMap& map, const char* key) {
    const Value& v = field(map, key);
    return v.isMap() ? &v.asValueMap() : nullptr;
}

bool finiteNumber(const Value& v) { return v.isNumber() && std::isfinite(v.asFloat()); }

}  // namespace

void CodedLint::checkPrototype(const ValueMap& proto, const std::string& file, const std::string& at) {
    const ValueMap* init = mapAt(proto, "init");
    const ValueMap* ai = init ? mapAt(*init, "ai") : nullptr;
    const Value& cls = ai ? field(*ai, "class") : Value::Null;
    if (!cls.isString()) return;
    const Needs* needs = nullptr;
    for (const Needs& n : NEEDS)
        if (cls.asString() == n.aiClass) needs = &n;
    if (!needs) return;
    const std::string who = "the " + cls.asString() + " behaviour";

    const ValueMap* animation = mapAt(proto, "animation");
    const ValueMap* states = animation ? mapAt(*animation, "map") : nullptr;
    for (const char* state : needs->states) {
        if (!states || field(*states, state).isNull())
            _problem(file, at + "animation.map." + state, who + " plays \"" + state + "\"; the prototype has none");
    }
    for (const char* name : needs->prototypes)
        if (!_prototype(name))
            _problem(file, at + "ai", who + " builds \"" + name + "\", which is no prototype of the index");

    const ValueMap* data = mapAt(proto, "data");
    const ValueMap* tuning = data ? mapAt(*data, "data") : nullptr;
    // Stands in for absent tuning, so the loops below need no null test. Against it the optional
    // keys pass, while inlined ones still fail: a Tesla without data.data gets three problems, one
    // per gleam record.
    static const ValueMap none;
    const ValueMap& t = tuning ? *tuning : none;
    const std::string prefix = at + "data.data.";
    for (const char* key : needs->named) {
        const Value& v = field(t, key);
        if (v.isNull()) continue;
        if (!v.isString() || v.asString().empty())
            _problem(file, prefix + key, "must name a prototype");
        else if (!_prototype(v.asString()))
            _problem(file, prefix + key, "\"" + v.asString() + "\" is no prototype of the index");
    }
    for (const char* key : needs->inlined) {
        const Value& v = field(t, key);
        // Unlike the other data keys, these are required, so null is a problem here too.
        if (!v.isMap() || v.asValueMap().empty())
            _problem(file, prefix + key, who + " builds from it: it must be a prototype record");
        else if (_inline)
            _inline(v.asValueMap(), file, prefix + key);
    }
    for (const char* key : needs->seconds) {
        const Value& v = field(t, key);
        if (!v.isNull() && !(finiteNumber(v) && v.asFloat() > 0))
            _problem(file, prefix + key, "must be a positive, finite number of seconds");
    }
    for (const char* key : needs->pairs) {
        const Value& v = field(t, key);
        if (v.isNull()) continue;
        // The size test comes first, so the two index reads cannot run past a shorter list.
        const bool pair = v.isVector() && v.asValueVector().size() == 2 && finiteNumber(v.asValueVector()[0]) &&
                          finiteNumber(v.asValueVector()[1]);
        if (!pair) _problem(file, prefix + key, "must be a list of two numbers");
    }
}

}  // namespace edt
