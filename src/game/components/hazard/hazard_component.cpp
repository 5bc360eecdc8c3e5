/*
 * Turns a prototype's hazard record, with the instance's overrides, into a component that answers
 * what it hurts and how. inflate() passes the class and the tags through create(), whose init()
 * sets defaults for the rest, and then writes the two flags and the leftover over those defaults.
 * The leftover is looked up while the component is built, so a wrong name is reported then and
 * reads as none from there on.
 */
#include "game/components/hazard/hazard_component.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/level_context.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// A current level has the last word: a name it does not find counts as missing, and the index is
// not asked as a second try. The index answers only while there is no current level.
bool prototypeExists(const std::string& name) {
    if (LevelContext* level = LevelContext::getCurrent()) return level->findPrototype(name) != nullptr;
    return DataIndexManager::getInstance().findPrototype(name) != nullptr;
}

}  // namespace

engine::RefPtr<HazardComponent> HazardComponent::create(HazardClass hazardClass, std::set<PhysicsTag> tags) {
    return createPooled<HazardComponent>(hazardClass, std::move(tags));
}

// Sets every field, since a pooled object can come back with the values of its last use and
// onIntoPool() clears only the tags and the leftover. A field added to the class needs its reset
// here too.
bool HazardComponent::init(HazardClass hazardClass, std::set<PhysicsTag> tags) {
    _class = hazardClass;
    _tags = std::move(tags);
    _persistent = true;
    _fromMonster = false;
    _leftover.clear();
    return true;
}

void HazardComponent::onIntoPool() {
    _tags.clear();
    _leftover.clear();
}

engine::RefPtr<Quenda::Component> HazardComponent::inflate(const DataMap& record, const DataMap* instance) {
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    const DataIndexManager& index = DataIndexManager::getInstance();
    std::set<PhysicsTag> tags;
    index.readEnumValueSet<PhysicsTag>(ValueMapUtils::tryGetString("tags", record, key("tags"), instance, ""), tags);
    // Unknown names read as None, which no fixture carries.
    tags.erase(PhysicsTag::None);
    const std::string className = ValueMapUtils::tryGetString("class", record, key("class"), instance, "");
    engine::RefPtr<HazardComponent> c = create(index.getClass<HazardClass>(className), std::move(tags));
    if (!c) return nullptr;
    c->_persistent = ValueMapUtils::tryGetBool("persistent", record, key("persistent"), instance, true);
    c->_fromMonster = ValueMapUtils::tryGetBool("fromMonster", record, key("fromMonster"), instance, false);
    c->_leftover = ValueMapUtils::tryGetString("leftover", record, key("leftover"), instance, "");
    // An empty name is the normal way to say that nothing is left behind, so it is neither looked
    // up nor reported.
    if (!c->_leftover.empty() && !prototypeExists(c->_leftover)) {
        reportDataError("prototype hazard", "leftover", "names no prototype: " + c->_leftover);
        c->_leftover.clear();
    }
    return c;
}

void HazardComponent::initPrototype(Quenda::Component*, const DataMap&, const DataMap*) {}

void HazardComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &HazardComponent::inflate, &HazardComponent::initPrototype);
}
