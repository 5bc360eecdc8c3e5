/*
 * Finds the component type for a class id, making it on first request with the number of existing
 * types as its index.
 */
#include "quenda/component_type.hpp"

#include <deque>
#include <vector>

namespace Quenda {

namespace {
struct Registry {
    std::deque<ComponentType> types;            // stable addresses
    std::vector<const ComponentType*> byClass;  // indexed by class id
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

const ComponentType& ComponentType::getTypeFor(unsigned classId) {
    Registry& r = registry();
    if (classId < r.byClass.size() && r.byClass[classId]) return *r.byClass[classId];
    // If class 7 is asked for first, the table grows to 8 slots.
    if (classId >= r.byClass.size()) r.byClass.resize(classId + 1, nullptr);
    r.types.emplace_back(classId, static_cast<unsigned>(r.types.size()));
    r.byClass[classId] = &r.types.back();
    return r.types.back();
}

}  // namespace Quenda
