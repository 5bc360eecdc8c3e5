#pragma once

#include <initializer_list>

#include "quenda/bit_set.hpp"

namespace Quenda {

// The component types a system wants: all of the all-set, none of the exclusion set and, when
// the one-set is not empty, at least one of it. Lists of class ids stop at a 0.
class Aspect {
public:
    static Aspect getAspectForAll(std::initializer_list<unsigned> classIds);
    static Aspect getAspectForOne(std::initializer_list<unsigned> classIds);
    static Aspect getEmpty() { return Aspect(); }

    Aspect& allAspects(std::initializer_list<unsigned> classIds);
    Aspect& oneAspect(std::initializer_list<unsigned> classIds);
    Aspect& excludeAspects(std::initializer_list<unsigned> classIds);

    const BitSet& getAllSet() const { return _all; }
    const BitSet& getExclusionSet() const { return _exclusion; }
    const BitSet& getOneSet() const { return _one; }

private:
    static void addTo(BitSet& set, std::initializer_list<unsigned> classIds);
    BitSet _all, _exclusion, _one;
};

}  // namespace Quenda
