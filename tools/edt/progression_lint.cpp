/*
 * Checks the worlds, levels, missions, shop items and achievements of a content pack against each
 * other and against the names the game's enums know. ProgressionLint makes one pass: it first
 * collects monster and animation names, then reads the shop, the worlds with their levels, and the
 * achievements. Each stage fills sets of names that later stages look up, so their order matters.
 * Files and pictures are found through the functions of the ProgressionPack, which also receives
 * every problem, with the file and the field it belongs to.
 */
#include "tools/edt/progression_lint.hpp"

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "data/data_utils.hpp"
#include "engine/assets/file_utils.hpp"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace edt {

namespace {

constexpr const char* WORLDS_FILE = "worlds.edt";
constexpr const char* SHOP_FILE = "shopitems.edt";
constexpr const char* ACHIEVEMENTS_FILE = "achievements.edt";
// The level selection shows a pin in each of these states.
const char* const PIN_STATES[] = {"-normal.png", "-visited.png", "-active.png"};
// Both the report and the loop in missions() use this limit; the report spells the number out as a
// word, so change the two together.
constexpr size_t MAX_MISSIONS = 3;

// A missing member reads as a shared null value, so callers can test its type at once without a
// lookup first. The reference points into `map` otherwise, and the map must stay alive while it is
// used.
const Value& field(const ValueMap& map, const std::string& key) {
    static const Value null;
    auto it = map.find(key);
    return it == map.end() ? null : it->second;
}

// Absent, null and non-string members all read as an empty string, so callers cannot tell them
// apart here.
std::string text(const ValueMap& map, const std::string& key) {
    const Value& v = field(map, key);
    return v.isString() ? v.asString() : std::string();
}

// Builds the field path of a report: ("worlds", 2) gives "worlds[2]", and an empty list name gives
// "[2]" for a file whose root is the list.
std::string at(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Level keys are pasted into file names (key + ".mis", "Maps/" + key + ".tmx"), so a separator or
// ".." would make them point to another folder.
bool namesPath(const std::string& key) {
    return key.find('/') != std::string::npos || key.find('\\') != std::string::npos ||
           key.find("..") != std::string::npos;
}

// Holds the name sets of one run. The pack is kept by reference and must outlive the object.
class ProgressionLint {
public:
    explicit ProgressionLint(const ProgressionPack& pack) : _p(pack) {}

    void run() {
        // The order is a requirement. Missions look up the monsters and animations gathered here,
        // shop needs and rewards look up the classes found by shopItems(), and "Unlock"
        // achievements look up the world ids collected by worlds(). Run earlier, those checks
        // would find empty sets and report good names.
        gatherNames();
        shopItems();
        for (const ShopNeed& need : _p.shopNeeds)
            if (!_shopClasses.count(need.itemClass))
                _p.problem(need.file, need.where,
                           "uses the shop item of class \"" + need.itemClass + "\", which the shop has not");
        worlds();
        achievements();
    }

private:
    // Looks the name up and turns the value back into a name. Only an exact round trip counts, so
    // a name that is given some fallback value is refused, and so is the enum's None.
    template <typename E>
    bool known(const std::string& name) const {
        const auto& adapter = _p.enums.adapter<E>();
        const std::string* back = adapter.getNameByValue(adapter.getValueByName(name));
        return back && *back == name && adapter.getValueByName(name) != E::None;
    }

    // A file decoded without a word: the pack lint reports the broken ones already.
    std::optional<Value> quiet(const std::string& name) const {
        auto path = _p.locate(name);
        if (!path) return std::nullopt;
        std::ifstream in(*path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Value out;
        // A file that cannot be decoded counts as absent, and so its names are missing from the
        // sets. Without a readable animations.edt, for instance, every egg a level names is
        // reported.
        if (Lirana::DataUtils::decode(_p.key, bytes.data(), bytes.size(), out) != Lirana::DataUtils::DecodeStatus::OK)
            return std::nullopt;
        return out;
    }

    // Monster names as kills report them, and the animations an egg may name.
    void gatherNames() {
        if (auto index = quiet("index.edt"); index && index->isMap()) {
            const Value& protos = field(index->asValueMap(), "prototypes");
            // The conditional yields a map of its own, empty when there are no prototypes, and the
            // range-for keeps it alive for the whole loop.
            for (auto& [name, base] : protos.isMap() ? protos.asValueMap() : ValueMap()) {
                // The index gives each prototype's file without its extension: the value "a/b" is
                // read from "a/b.edt".
                auto proto = base.isString() ? quiet(base.asString() + ".edt") : std::nullopt;
                if (!proto || !proto->isMap()) continue;
                const Value& monster = field(proto->asValueMap(), "monster");
                if (monster.isMap() && !text(monster.asValueMap(), "name").empty())
                    _monsters.insert(text(monster.asValueMap(), "name"));
            }
        }
        if (auto anims = quiet("animations.edt"); anims && anims->isMap())
            for (auto& [name, record] : anims->asValueMap()) _animations.insert(name);
    }

    // An empty `key` means the root of the file is the list itself, as in the shop file; otherwise
    // the list is a member of the root object. None tells the caller to skip the catalogue.
    std::optional<ValueVector> list(const char* file, const std::string& key) {
        auto root = _p.read(file, "(game)", "progression catalogue");
        if (!root) return std::nullopt;
        // Points into `root`, which ends with this function; the list is therefore returned as a
        // copy.
        const Value* l = &*root;
        if (!key.empty()) l = root->isMap() ? &field(root->asValueMap(), key) : nullptr;
        if (!l || !l->isVector()) {
            _p.problem(file, key.empty() ? "(root)" : key, "no list of records");
            return std::nullopt;
        }
        return l->asValueVector();
    }

    // `scope` names the kind of sheet the picture must be in, so the same picture can pass for one
    // screen and fail for another.
    void picture(const std::string& name, const std::string& scope, const std::string& file, const std::string& where) {
        if (name.empty())
            _p.problem(file, where, "names no picture");
        else if (!_p.frame(name, scope))
            _p.problem(file, where, "\"" + name + "\" is in no \"" + scope + "\" sheet and no file");
    }

    // An id that must be there and be the only one of its kind.
    bool id(const std::string& value, std::set<std::string>& seen, const std::string& file, const std::string& where) {
        if (value.empty()) {
            _p.problem(file, where, "empty id: the record is skipped");
            return false;
        }
        // Inserting tells in one step whether the value was there already. The caller owns `seen`
        // and so decides how far uniqueness reaches: one file's records, or the levels of all
        // worlds together.
        if (!seen.insert(value).second) {
            _p.problem(file, where, "a second \"" + value + "\": it is skipped");
            return false;
        }
        return true;
    }

    void shopItems() {
        auto items = list(SHOP_FILE, "");
        std::set<std::string> ids;
        // When the list could not be had, `items` is empty and the loop does not start.
        for (size_t i = 0; items && i < items->size(); ++i) {
            const std::string where = at("", i);
            if (!(*items)[i].isMap()) {
                _p.problem(SHOP_FILE, where, "not an object");
                continue;
            }
            const ValueMap& item = (*items)[i].asValueMap();
            // The result is not used: a record with an empty or repeated id still gets its class
            // and pictures checked, so one run shows all its problems.
            id(text(item, "id"), ids, SHOP_FILE, where + ".id");
            const std::string type = text(item, "type");
            if (known<PickupClass>(type))
                _shopClasses.insert(type);
            else
                _p.problem(SHOP_FILE, where + ".type", "unknown item class \"" + type + "\"");
            // The shop shows it, and so does the level's item button.
            for (const char* scope : {"ui", "game"}) picture(text(item, "image"), scope, SHOP_FILE, where + ".image");
        }
    }

    // An item name a mission or achievement counts ("None" and absent: any).
    void item(const ValueMap& record, const std::string& file, const std::string& where) {
        // An absent member comes back as null and passes. Any other value that is not a string is
        // reported as an unknown item with an empty name.
        const Value& v = field(record, "item");
        if (v.isNull() || (v.isString() && v.asString() == "None")) return;
        if (!v.isString() || !known<PickupClass>(v.asString()))
            _p.problem(file, where + ".item", "unknown item \"" + (v.isString() ? v.asString() : "") + "\"");
    }

    // Coins and gems go to the balances; any other reward is granted as the shop item of its class.
    void reward(const ValueMap& record, const char* amountKey, const std::string& file, const std::string& where) {
        const std::string name = text(record, "reward");
        // The three cases run from general to special: the name must be in the enum, "Coin" and
        // "Gem" then need nothing more, and any other class must have been collected by
        // shopItems().
        if (!name.empty() && name != "None") {
            if (!known<PickupClass>(name))
                _p.problem(file, where + ".reward", "unknown reward \"" + name + "\"");
            else if (name != "Coin" && name != "Gem" && !_shopClasses.count(name))
                _p.problem(file, where + ".reward", "no shop item of class \"" + name + "\" to grant");
        }
        // Checked even when no reward is named. `amountKey` is also the field name in the report.
        const Value& amount = field(record, amountKey);
        if (amount.isNumber() && amount.asInt() < 0) _p.problem(file, where + "." + amountKey, "negative: it reads 0");
    }

    void worlds() {
        auto entries = list(WORLDS_FILE, "worlds");
        if (!entries) return;
        std::set<std::string> ids, levels;
        // All ids are collected before any world is checked, because a world's "unlock" list may
        // name one that comes later in the file.
        for (const Value& w : *entries)
            if (w.isMap() && !text(w.asValueMap(), "id").empty()) _worlds.insert(text(w.asValueMap(), "id"));
        for (size_t i = 0; i < entries->size(); ++i) {
            const std::string where = at("worlds", i);
            if (!(*entries)[i].isMap()) {
                _p.problem(WORLDS_FILE, where, "not an object");
                continue;
            }
            const ValueMap& w = (*entries)[i].asValueMap();
            // A repeated or empty id ends the check of this world, so its levels do not enter
            // `levels` and cannot make a later world's levels look repeated.
            if (!id(text(w, "id"), ids, WORLDS_FILE, where + ".id")) continue;
            world(w, where, levels);
        }
    }

    void world(const ValueMap& w, const std::string& where, std::set<std::string>& levels) {
        picture(text(w, "icon") + ".png", "ui", WORLDS_FILE, where + ".icon");
        picture(text(w, "planet") + ".png", "ui", WORLDS_FILE, where + ".planet");
        // One field stands for three files: the pin "p" needs "p-normal.png", "p-visited.png" and
        // "p-active.png". Up to three problems can thus name the same field.
        for (const char* state : PIN_STATES)
            picture(text(w, "levelpin") + state, "ui", WORLDS_FILE, where + ".levelpin");
        const std::string bgm = text(w, "bgm");
        // Music is optional, and the name is given without its extension.
        if (!bgm.empty() && !_p.locate(bgm + ".ogg"))
            _p.problem(WORLDS_FILE, where + ".bgm", "\"" + bgm + ".ogg\" is missing");
        background(text(w, "bg"), WORLDS_FILE, where + ".bg");
        const Value& unlock = field(w, "unlock");
        // The type test in the loop condition guards the list access; an absent list simply gives
        // no rounds.
        for (size_t i = 0; unlock.isVector() && i < unlock.asValueVector().size(); ++i) {
            const Value& other = unlock.asValueVector()[i];
            if (!other.isString() || !_worlds.count(other.asString()))
                _p.problem(WORLDS_FILE, at(where + ".unlock", i), "names no world of the catalogue");
        }
        const Value& keys = field(w, "levels");
        for (size_t i = 0; keys.isVector() && i < keys.asValueVector().size(); ++i) {
            const Value& key = keys.asValueVector()[i];
            const std::string here = at(where + ".levels", i);
            if (!key.isString() || namesPath(key.asString())) {
                _p.problem(WORLDS_FILE, here, "not a level key (a name without a path)");
                continue;
            }
            // `levels` is shared by all worlds, so a key used in two of them is reported at its
            // second place, and the level record behind it is checked once.
            if (id(key.asString(), levels, WORLDS_FILE, here)) level(key.asString(), w, here);
        }
    }

    void background(const std::string& prefix, const std::string& file, const std::string& where) {
        // A level or world may have no background. The prefix is joined as it stands, so a folder
        // must bring its own slash: "a/b/" leads to "a/b/details.txt".
        if (prefix.empty()) return;
        if (!_p.locate(prefix + "details.txt"))
            _p.problem(file, where, "\"" + prefix + "details.txt\" is missing");
        else
            _p.background(prefix, file);
    }

    // The level record: its ".mis" file when there is one, else the defaults.
    void level(const std::string& key, const ValueMap& world, const std::string& where) {
        const std::string mis = key + ".mis";
        // Stays empty when there is no ".mis" file or it holds no object. The lookups below then
        // read empty strings and take the defaults, so such a level still has its map checked.
        ValueMap record;
        if (_p.locate(mis)) {
            auto v = _p.read(mis, WORLDS_FILE, where);
            if (v && !v->isMap()) _p.problem(mis, "(root)", "not an object: the level gets the default record");
            if (v && v->isMap()) record = v->asValueMap();
        }
        std::string map = text(record, "filename");
        // The default map follows the level key: "w1" becomes "Maps/w1.tmx".
        if (map.empty()) map = "Maps/" + key + ".tmx";
        std::error_code ec;
        // The name is tested before it is joined to the root, so a refused one is never looked up
        // on disk and is reported as missing. The file test takes an error code so that a failing
        // lookup gives false instead of throwing.
        const bool found = engine::FileUtils::isSafeRelativeName(map) &&
                           (std::filesystem::is_regular_file(_p.root / map, ec) || _p.locate(map));
        if (!found) _p.problem(mis, "filename", "map \"" + map + "\" is missing");
        // The world's own background was checked in world(), so a level that repeats it is not
        // checked again. A level without one passes an empty prefix, which background() accepts.
        if (text(record, "bg") != text(world, "bg")) background(text(record, "bg"), mis, "bg");
        const std::string egg = text(record, "egg");
        if (!egg.empty() && !_animations.count(egg)) _p.problem(mis, "egg", "\"" + egg + "\" is not in animations.edt");
        missions(record, mis);
    }

    void missions(const ValueMap& record, const std::string& mis) {
        const Value& list = field(record, "missions");
        // A level without missions is fine, but a member of another type than a list is reported.
        if (list.isNull()) return;
        if (!list.isVector()) return _p.problem(mis, "missions", "not a list");
        const ValueVector& entries = list.asValueVector();
        if (entries.size() > MAX_MISSIONS)
            _p.problem(mis, "missions", "more than three missions: the later ones are dropped");
        // Missions beyond the limit have been reported as a group above and are not checked one by
        // one.
        for (size_t i = 0; i < entries.size() && i < MAX_MISSIONS; ++i) {
            const std::string where = at("missions", i);
            if (!entries[i].isMap()) {
                _p.problem(mis, where, "not an object");
                continue;
            }
            const ValueMap& m = entries[i].asValueMap();
            const std::string cls = text(m, "class");
            // An unknown class does not end the check; the mission's reward and parameters are
            // still looked at.
            if (!known<MissionClass>(cls)) _p.problem(mis, where + ".class", "unknown mission class \"" + cls + "\"");
            reward(m, "rewardAmount", mis, where);
            const Value& params = field(m, "parameters");
            if (!params.isMap()) continue;
            item(params.asValueMap(), mis, where + ".parameters");
            const std::string monster = text(params.asValueMap(), "name");
            // The name is matched against the monsters only for the class "Kill", and an empty
            // name or "None" is left unchecked. The set holds the "name" inside each prototype's
            // "monster" object, not the prototype's key in the index.
            if (cls == "Kill" && !monster.empty() && monster != "None" && !_monsters.count(monster))
                _p.problem(mis, where + ".parameters.name", "no prototype's monster is named \"" + monster + "\"");
        }
    }

    void achievements() {
        auto entries = list(ACHIEVEMENTS_FILE, "achievements");
        std::set<std::string> ids;
        for (size_t i = 0; entries && i < entries->size(); ++i) {
            const std::string where = at("achievements", i);
            if (!(*entries)[i].isMap()) {
                _p.problem(ACHIEVEMENTS_FILE, where, "not an object");
                continue;
            }
            const ValueMap& a = (*entries)[i].asValueMap();
            id(text(a, "id"), ids, ACHIEVEMENTS_FILE, where + ".id");
            const std::string cls = text(a, "class");
            if (!known<AchievementClass>(cls))
                _p.problem(ACHIEVEMENTS_FILE, where + ".class", "unknown achievement class \"" + cls + "\"");
            // An empty name fails too, because worlds() never stores an empty id. With no readable
            // worlds list, every "Unlock" achievement is reported here.
            if (cls == "Unlock" && !_worlds.count(text(a, "name")))
                _p.problem(ACHIEVEMENTS_FILE, where + ".name", "\"" + text(a, "name") + "\" is no world's id");
            item(a, ACHIEVEMENTS_FILE, where);
            tiers(field(a, "levels"), where);
        }
    }

    void tiers(const Value& levels, const std::string& where) {
        // Unlike a level's missions, the tiers are required: an absent list is reported just like
        // one of the wrong type.
        if (!levels.isVector()) return _p.problem(ACHIEVEMENTS_FILE, where + ".levels", "no list of tiers");
        for (size_t i = 0; i < levels.asValueVector().size(); ++i) {
            const Value& tier = levels.asValueVector()[i];
            const std::string here = at(where + ".levels", i);
            if (!tier.isMap()) {
                _p.problem(ACHIEVEMENTS_FILE, here, "not an object");
                continue;
            }
            // Tiers and missions share the reward rules, so shopItems() must have run before this
            // as well.
            reward(tier.asValueMap(), "rewardAmount", ACHIEVEMENTS_FILE, here);
            const Value& amount = field(tier.asValueMap(), "amount");
            if (amount.isNumber() && amount.asInt() < 0)
                _p.problem(ACHIEVEMENTS_FILE, here + ".amount", "negative: it reads 0");
        }
    }

    const ProgressionPack& _p;
    // Each set is filled by one stage of run() and read by the later ones.
    std::set<std::string> _monsters, _animations, _shopClasses, _worlds;
};

}  // namespace

// The checker is a temporary made for this call, so names gathered from one pack never carry over
// to the next.
void lintProgression(const ProgressionPack& pack) { ProgressionLint(pack).run(); }

}  // namespace edt
