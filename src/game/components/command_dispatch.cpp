/*
 * Finds an entity's component by its kind name and passes it a command, through the class id the
 * registry holds for that kind.
 */
#include "game/components/command_dispatch.hpp"

#include "game/components/command_listener_protocol.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/component.hpp"
#include "quenda/entity.hpp"

bool dispatchCommand(Quenda::Entity* entity, const std::string& kind, const std::string& command,
                     const DataMap& parameters) {
    if (!entity) return false;
    const ComponentRegistry::Kind* registered = ComponentRegistry::find(kind);
    if (!registered || registered->classId == 0) return false;
    // Held: a handler may detach its own component or delete the entity.
    engine::RefPtr<Quenda::Entity> heldEntity(entity);
    engine::RefPtr<Quenda::Component> component(entity->getComponentByClass(registered->classId));
    if (!component || component->getOwner() != entity) return false;
    auto* listener = dynamic_cast<CommandListenerProtocol*>(component.get());
    // True means that a handler was found and run, not that it changed anything.
    return listener && listener->runCommand(command, parameters);
}
