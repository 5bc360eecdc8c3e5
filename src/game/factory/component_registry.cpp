/*
 * Keeps one table with a row per component kind: a fixed name and flags, plus the class id and
 * functions that modules fill in at run time. Lookups scan the rows by name, and registration
 * writes into the row it finds, so it can change a kind but never add one. Each accepted
 * registration, and each reset, moves a counter on, which ComponentUtils compares to tell whether
 * its own lookup is stale.
 */
#include "game/factory/component_registry.hpp"

#include "quenda/component.hpp"

namespace {

std::vector<ComponentRegistry::Kind> makeTable() {
    struct Row {
        const char* name;
        bool declarable, initPhase;
    };
    // Row order is behaviour: the init phase walks it, so "animation" is set up before "physics".
    // "power" has both flags off, so a registration for it can carry neither function.
    static const Row rows[] = {
        {"render", true, false},   {"animation", true, true}, {"physics", true, true},     {"mover", true, false},
        {"conveyor", true, false}, {"ai", true, true},        {"move", true, false},       {"autodie", true, false},
        {"monster", true, false},  {"bullet", true, true},    {"checkpoint", true, false}, {"pickup", true, false},
        {"power", false, false},   {"magnet", true, false},   {"portal", true, true},      {"button", true, false},
        {"speech", true, true},    {"hazard", true, true},    {"decor", true, true},       {"spawner", true, true},
        {"timing", true, true},    {"data", true, false},     {"group", true, false},
    };
    std::vector<ComponentRegistry::Kind> kinds;
    for (const Row& row : rows) {
        ComponentRegistry::Kind kind;
        kind.name = row.name;
        kind.declarable = row.declarable;
        kind.initPhase = row.initPhase;
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

std::vector<ComponentRegistry::Kind>& table() {
    // Built on first use, so a registration made during static initialisation already finds the
    // rows.
    static std::vector<ComponentRegistry::Kind> kinds = makeTable();
    return kinds;
}

unsigned g_generation = 0;

ComponentRegistry::Kind* findMutable(std::string_view name) {
    for (auto& kind : table())
        if (name == kind.name) return &kind;
    return nullptr;
}

}  // namespace

const std::vector<ComponentRegistry::Kind>& ComponentRegistry::kinds() { return table(); }

const ComponentRegistry::Kind* ComponentRegistry::find(std::string_view name) { return findMutable(name); }

bool ComponentRegistry::registerKind(std::string_view name, unsigned classId, Inflate inflate,
                                     InitPrototype initPrototype) {
    Kind* kind = findMutable(name);
    // Id 0 is refused because it marks a kind as unregistered. A refused call leaves both the row
    // and the counter as they were.
    if (!kind || classId == 0) return false;
    if ((inflate && !kind->declarable) || (initPrototype && !kind->initPhase)) return false;
    ++g_generation;
    kind->classId = classId;
    // Both functions are replaced even when the new ones are empty; nodeOf is left alone.
    kind->inflate = std::move(inflate);
    kind->initPrototype = std::move(initPrototype);
    return true;
}

bool ComponentRegistry::registerNodeOf(std::string_view name, NodeOf nodeOf) {
    Kind* kind = findMutable(name);
    if (!kind) return false;
    ++g_generation;
    kind->nodeOf = std::move(nodeOf);
    return true;
}

void ComponentRegistry::resetRegistrations() {
    ++g_generation;
    // Replaces the rows themselves, so a pointer from find() must not be kept across this call.
    table() = makeTable();
}

unsigned ComponentRegistry::generation() { return g_generation; }
