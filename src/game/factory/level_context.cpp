/*
 * Holds the pointer to the level that entities are built in and gives default record lookups
 * through the data index, which a context may override.
 */
#include "game/factory/level_context.hpp"

#include "data/data_index_manager.hpp"
#include "game/factory/entity_factory.hpp"

namespace {
// Not owned: whoever sets a context must clear it before destroying it.
LevelContext* g_current = nullptr;
}

const engine::ValueMap* LevelContext::findPrototype(const std::string& name) {
    return DataIndexManager::getInstance().findPrototype(name);
}

const engine::ValueMap* LevelContext::findGroupPrototype(const std::string& name) {
    return DataIndexManager::getInstance().findGroup(name);
}

LevelContext* LevelContext::getCurrent() { return g_current; }

void LevelContext::setCurrent(LevelContext* context) {
    g_current = context;
    // A new level reports its own data errors afresh.
    EntityFactory::forgetReportedErrors();
}
