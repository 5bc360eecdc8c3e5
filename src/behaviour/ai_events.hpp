#pragma once

class GameDriver;

namespace Quenda {
class Entity;
}

// What happened to an entity that its behaviour may answer with an event task.
enum class AiEvent { Shot, Stomped, Touched, Caught };

// Contacts arrive inside the physics step: the event waits in the driver's deferred queue, holding the
// entity, and runs before the next step only if the entity is still live and still has a behaviour
// (pools hand components to other entities).
void queueAiEvent(GameDriver& driver, Quenda::Entity* entity, AiEvent event);

// Runs the entity's event task now; nothing for a deleted entity or one without a behaviour.
void raiseAiEvent(Quenda::Entity* entity, AiEvent event);
