#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "data/data_index_manager.hpp"
#include "engine/base/value.hpp"
#include "tools/edt/progression_lint.hpp"

namespace engine {
struct TMXMapInfo;
}

namespace edt {

// What the level's plain components read from prototypes and from the map objects that place them:
// enumeration names, the prototypes they name, the entities they find by name, and the numbers that
// reach bodies.
class ComponentLint {
public:
    // (file, field, what is wrong)
    using Problem = std::function<void(const std::string&, const std::string&, const std::string&)>;
    using Known = std::function<bool(const std::string&)>;

    // `frame` answers whether a picture of the game's sheets or files resolves, `particle` whether the
    // index has a particle description; without them pictures and particles are not checked.
    ComponentLint(Problem problem, Known prototype, const DataIndexManager::EnumHelper& enums, Known frame = {},
                  Known particle = {})
        : _problem(std::move(problem)),
          _prototype(std::move(prototype)),
          _enums(enums),
          _frame(std::move(frame)),
          _particle(std::move(particle)) {}

    // The components of one prototype record (`at` prefixes its fields).
    void checkPrototype(const engine::ValueMap& proto, const std::string& file, const std::string& at);
    // Keeps the record, so the map objects that place it can be checked against it.
    void remember(const std::string& name, const engine::ValueMap& proto) { _records[name] = proto; }
    // A group file: member names, the leader, the joints' types and members.
    void checkGroup(const engine::ValueMap& group, const std::string& file);
    // The map's moving platforms and the instance overrides and names of its placed entities.
    void checkMap(const engine::TMXMapInfo& map, const std::string& file);
    // The shop items the prototypes checked so far use.
    const std::vector<ShopNeed>& shopNeeds() const { return _shopNeeds; }

private:
    void checkEnums(const engine::ValueMap& fields, const engine::ValueMap* instance, const std::string& kind,
                    const std::string& file, const std::string& at);
    void checkNamed(const engine::ValueMap& proto, const engine::ValueMap& o, const std::set<std::string>& names,
                    const std::string& file, const std::string& where);
    void checkPrototypeName(const engine::Value& name, const std::string& file, const std::string& where);
    // Keeps the shop item a Power pickup of that power class uses, for the shop check.
    void shopNeed(const std::string& powerClass, const std::string& file, const std::string& where);
    void checkSpawner(const engine::ValueMap& proto, const engine::ValueMap& spawner, const std::string& file,
                      const std::string& at);
    // Timed effects and decorations of the "init" record; a boss checkpoint's prototype.
    void checkEffects(const engine::ValueMap& proto, const std::string& file, const std::string& at);
    // The entities a checkpoint names ("e", "bossLocation").
    void checkCheckPointNames(const engine::ValueMap& checkpoint, const engine::ValueMap& o,
                              const std::set<std::string>& names, const std::string& file, const std::string& where);
    // The effects and prototypes named in the data record (portals, bombs) and a Bounce button's value.
    void checkEncounterData(const engine::ValueMap& proto, const std::string& file, const std::string& at);
    void checkButtonValue(const std::string& cls, const engine::Value& value, const std::string& file,
                          const std::string& where);
    // A decoration's class and the pictures it shows.
    void checkDecor(const engine::ValueMap& decor, const std::string& file, const std::string& where);
    template <typename E>
    void names(const engine::Value& value, const std::string& file, const std::string& where, bool set);

    Problem _problem;
    Known _prototype;
    const DataIndexManager::EnumHelper& _enums;
    Known _frame;
    Known _particle;
    std::map<std::string, engine::ValueMap> _records;
    std::vector<ShopNeed> _shopNeeds;
};

}  // namespace edt
