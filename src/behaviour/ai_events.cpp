/*
 * Delivers events to an entity's behaviour, at once or through the driver's deferred queue, whose
 * callback ends in raiseAiEvent(), so the entity is checked both when queued and when run.
 */
#include "behaviour/ai_events.hpp"

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_protocol.hpp"
#include "game/driver/game_driver.hpp"
#include "quenda/entity.hpp"

void queueAiEvent(GameDriver& driver, Quenda::Entity* entity, AiEvent event) {
    if (!entity || entity->isDeleted()) return;
    engine::RefPtr<Quenda::Entity> held(entity);
    driver.defer([held, event] { raiseAiEvent(held.get(), event); });
}

void raiseAiEvent(Quenda::Entity* entity, AiEvent event) {
    if (!entity || entity->isDeleted() || !entity->getWorld()) return;
    AiComponent* ai = entity->getComponent<AiComponent>();
    // Held for the whole call, because the event's task may make the component drop this protocol.
    engine::RefPtr<AiProtocol> protocol(ai ? ai->getProtocol() : nullptr);
    if (!protocol) return;
    switch (event) {
        case AiEvent::Shot: protocol->onShot(); return;
        case AiEvent::Stomped: protocol->onStomped(); return;
        case AiEvent::Touched: protocol->onTouched(); return;
        case AiEvent::Caught: protocol->onCaught(); return;
    }
}
