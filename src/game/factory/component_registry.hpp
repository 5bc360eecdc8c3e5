#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/base/value.hpp"

namespace engine {
class Node;
}
namespace Quenda {
class Component;
}

// The component kinds a prototype may name, in their fixed order, and what each kind's module
// registered for it: its class, `inflate`, `initPrototype` and, for "render", its display node.
class ComponentRegistry {
public:
    // (component record, instance record or null) -> new component, or none.
    using Inflate = std::function<engine::RefPtr<Quenda::Component>(const engine::ValueMap&, const engine::ValueMap*)>;
    // (component, init record, instance record or null); runs once all the entity's components exist.
    using InitPrototype = std::function<void(Quenda::Component*, const engine::ValueMap&, const engine::ValueMap*)>;
    using NodeOf = std::function<engine::Node*(Quenda::Component*)>;

    struct Kind {
        const char* name = "";
        bool declarable = false;  // may appear in a prototype record
        bool initPhase = false;   // takes part in the "init" record
        unsigned classId = 0;     // 0 until the kind's module registers
        Inflate inflate;
        InitPrototype initPrototype;
        NodeOf nodeOf;
    };

    static constexpr const char* RENDER = "render";
    static constexpr const char* GROUP = "group";
    static constexpr const char* INIT = "init";

    // Every kind in table order; the init phase follows this order.
    static const std::vector<Kind>& kinds();
    // None for a name outside the table.
    static const Kind* find(std::string_view name);

    // Called by each component's module. Answers false for a name outside the table, or for an
    // inflate or init-phase function the kind does not take.
    static bool registerKind(std::string_view name, unsigned classId, Inflate inflate = {},
                             InitPrototype initPrototype = {});
    static bool registerNodeOf(std::string_view name, NodeOf nodeOf);
    // Forgets every registration (tests).
    static void resetRegistrations();
    // Changes with every registration, so lookups built from the table know when to rebuild.
    static unsigned generation();
};
