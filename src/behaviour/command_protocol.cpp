/*
 * Turns a data map into a tree of commands and runs it on an entity. createFromData picks a
 * builder by the "cmd" string, and the list builder calls back into it for its elements, so
 * records can nest. execute is the way in from outside: it checks the entity, then performs at
 * once or hands the work to the physics world. From there lists call perform on their elements
 * directly, so the choice to wait is made once for a whole tree.
 */
#include "behaviour/command_protocol.hpp"

#include "behaviour/behaviour_support.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/components/command_dispatch.hpp"
#include "game/physics/physics_world.hpp"
#include "lirana/object_factory.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

bool isLive(const Quenda::Entity* entity) { return entity && !entity->isDeleted() && entity->getWorld(); }

// A missing "component" or "function" becomes an empty string, and "parameters" that are not a map
// become an empty one, so the record is still built.
engine::RefPtr<CommandProtocol> buildCall(const DataMap& d) {
    const DataValue* parameters = ValueMapUtils::find("parameters", d);
    return Lirana::ObjectFactory::create<CmdCall>(
        ValueMapUtils::tryGetString("component", d, ""), ValueMapUtils::tryGetString("function", d, ""),
        parameters && parameters->isMap() ? parameters->asValueMap() : DataMap());
}

engine::RefPtr<CommandProtocol> buildList(const DataMap& d) {
    std::vector<engine::RefPtr<CommandProtocol>> list;
    const DataValue* elements = ValueMapUtils::find("list", d);
    if (elements && elements->isVector()) {
        for (const DataValue& element : elements->asValueVector()) {
            if (!element.isMap()) continue;
            if (auto command = CommandProtocol::createFromData(element.asValueMap())) list.push_back(command);
        }
    }
    return Lirana::ObjectFactory::create<CmdList>(std::move(list));
}

}  // namespace

engine::RefPtr<CommandProtocol> CommandProtocol::createFromData(const DataMap& description) {
    // Nested lists recurse through here, so the limit keeps deeply nested data from exhausting the
    // stack.
    if (behaviour::BuildDepth<CommandProtocol>::full()) return nullptr;
    const DataValue* name = ValueMapUtils::find("cmd", description);
    if (!name || !name->isString()) return nullptr;
    behaviour::BuildDepth<CommandProtocol> depth;
    switch (DataIndexManager::getInstance().getClass<CommandClass>(name->asString())) {
        case CommandClass::Call: return buildCall(description);
        case CommandClass::List: return buildList(description);
        case CommandClass::None: return nullptr;
    }
    return nullptr;
}

void CommandProtocol::execute(Quenda::Entity* entity) {
    if (!isLive(entity)) return;
    PhysicsWorld* world = PhysicsWorld::getCurrent();
    if (world && world->isLocked()) {
        // A command may build or move bodies, which Box2D refuses inside its step.
        engine::RefPtr<CommandProtocol> self(this);
        // Both references are captured by the closure, so neither object can be freed before the
        // deferred call runs.
        engine::RefPtr<Quenda::Entity> held(entity);
        world->defer([self, held] {
            if (isLive(held.get())) self->perform(*held);
        });
        return;
    }
    // Keeps this command alive until perform returns, even if the dispatched call drops the last
    // other reference to it.
    engine::RefPtr<CommandProtocol> self(this);
    perform(*entity);
}

CmdCall::CmdCall(std::string component, std::string function, DataMap parameters)
    : _component(std::move(component)), _function(std::move(function)), _parameters(std::move(parameters)) {}

void CmdCall::perform(Quenda::Entity& entity) { dispatchCommand(&entity, _component, _function, _parameters); }

void CmdList::perform(Quenda::Entity& entity) {
    for (const auto& command : _list) {
        // An earlier command may have removed the entity.
        if (!isLive(&entity)) return;
        command->perform(entity);
    }
}
