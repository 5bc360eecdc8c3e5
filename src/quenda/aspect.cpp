/*
 * Turns lists of class ids into bits indexed by component type, in a new aspect or added to an
 * existing one, so chained calls accumulate.
 */
#include "quenda/aspect.hpp"

#include "quenda/component_type.hpp"

namespace Quenda {

void Aspect::addTo(BitSet& set, std::initializer_list<unsigned> classIds) {
    for (unsigned id : classIds) {
        // A 0 ends the list even when ids follow: {3, 0, 5} sets only the bit for 3.
        if (id == 0) break;
        set.set(ComponentType::getIndexFor(id));
    }
}

Aspect Aspect::getAspectForAll(std::initializer_list<unsigned> classIds) {
    Aspect a;
    addTo(a._all, classIds);
    return a;
}

Aspect Aspect::getAspectForOne(std::initializer_list<unsigned> classIds) {
    Aspect a;
    addTo(a._one, classIds);
    return a;
}

Aspect& Aspect::allAspects(std::initializer_list<unsigned> classIds) {
    addTo(_all, classIds);
    return *this;
}

Aspect& Aspect::oneAspect(std::initializer_list<unsigned> classIds) {
    addTo(_one, classIds);
    return *this;
}

Aspect& Aspect::excludeAspects(std::initializer_list<unsigned> classIds) {
    addTo(_exclusion, classIds);
    return *this;
}

}  // namespace Quenda
