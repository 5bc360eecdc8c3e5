#include "behaviour/ai_protocol_factory.hpp"

#include "behaviour/script_protocols.hpp"
#include "lirana/object_factory.hpp"

engine::RefPtr<AiProtocol> AiProtocolFactory::create(AiClass aiClass, Quenda::Entity* entity) {
    if (!entity) return nullptr;
    switch (aiClass) {
        case AiClass::Empty: return Lirana::ObjectFactory::create<AiEmpty>(entity);
        case AiClass::WalkingDoll: return Lirana::ObjectFactory::create<AiWalkingDoll>(entity);
        case AiClass::JumpingDevil: return Lirana::ObjectFactory::create<AiJumpingDevil>(entity);
        // Coded behaviours; until they exist such an entity has no behaviour at all.
        case AiClass::CryingBoldGuy:
        case AiClass::Robodog:
        case AiClass::Electric:
        case AiClass::Tesla:
        case AiClass::Babaship:
        case AiClass::None: return nullptr;
    }
    return nullptr;
}
