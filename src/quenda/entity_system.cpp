/*
 * Keeps a system's member set in step with its aspect and runs the system over that set. The
 * entity's bit at the system index mirrors membership in _actives, so the two change together.
 */
#include "quenda/entity_system.hpp"

#include <unordered_map>

namespace Quenda {

unsigned EntitySystem::SystemIndexManager::getIndexFor(unsigned classId) {
    static std::unordered_map<unsigned, unsigned> indices;
    auto it = indices.find(classId);
    if (it != indices.end()) return it->second;
    const unsigned index = static_cast<unsigned>(indices.size());
    indices.emplace(classId, index);
    return index;
}

// An aspect with neither an all set nor a one set makes a dummy, even with exclusions, and check
// then admits nobody.
EntitySystem::EntitySystem(const Aspect& aspect)
    : _aspect(aspect),
      _allSet(aspect.getAllSet()),
      _exclusionSet(aspect.getExclusionSet()),
      _oneSet(aspect.getOneSet()),
      _dummy(_allSet.none() && _oneSet.none()) {}

void EntitySystem::process() {
    if (!checkProcessing()) return;
    begin();
    processEntities(_actives);
    end();
}

void EntitySystem::check(Entity* entity) {
    if (_dummy) return;
    const BitSet& components = entity->getComponentBits();
    // With all {1, 2} and exclusion {4}, components {1, 2, 3} match and {1, 2, 4} do not; an empty
    // one set demands nothing.
    const bool interested = components.containsAll(_allSet) && !components.intersects(_exclusionSet) &&
                            (_oneSet.none() || components.intersects(_oneSet));
    const bool member = entity->getSystemBits().check(_systemIndex);
    if (interested && !member)
        insertMember(entity);
    else if (!interested && member)
        removeMember(entity);
}

void EntitySystem::removeIfMember(Entity* entity) {
    if (entity->getSystemBits().check(_systemIndex)) removeMember(entity);
}

void EntitySystem::insertMember(Entity* entity) {
    _actives.add(entity);
    entity->getSystemBits().set(_systemIndex);
    inserted(entity);
}

void EntitySystem::removeMember(Entity* entity) {
    // The set may hold the last reference, and the entity is still needed below.
    engine::RefPtr<Entity> keep(entity);
    _actives.remove(entity);
    entity->getSystemBits().clear(_systemIndex);
    removed(entity);
}

}  // namespace Quenda
