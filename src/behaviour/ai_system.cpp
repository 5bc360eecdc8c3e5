/*
 * Drives behaviour protocols frame by frame: begin stores the world's delta, and process hands it
 * to the protocol of each entity.
 */
#include "behaviour/ai_system.hpp"

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_protocol.hpp"

AiSystem::AiSystem() : EntityProcessingSystem(Quenda::Aspect::getAspectForAll({AiComponent::classId(), 0})) {}

void AiSystem::initialize() { _ai = Quenda::ComponentMapper<AiComponent>(getWorld()); }

void AiSystem::begin() { _delta = getWorld()->getDelta(); }

void AiSystem::process(Quenda::Entity* entity) {
    AiComponent* ai = _ai.get(entity);
    if (!ai || !ai->isActive()) return;
    // Held for the whole call, since a task may make the component let go of its protocol.
    engine::RefPtr<AiProtocol> protocol(ai->getProtocol());
    if (!protocol) return;
    // Runs started by this frame's tasks begin counting at the next frame.
    protocol->advanceDelayedRuns(_delta);
    // A delayed run may just have removed the entity.
    if (protocol->isBound()) protocol->update(_delta);
}
