#include "game/factory/level_context.hpp"

#include "game/factory/entity_factory.hpp"

namespace {
LevelContext* g_current = nullptr;
}

LevelContext* LevelContext::getCurrent() { return g_current; }

void LevelContext::setCurrent(LevelContext* context) {
    g_current = context;
    // A new level reports its own data errors afresh.
    EntityFactory::forgetReportedErrors();
}
