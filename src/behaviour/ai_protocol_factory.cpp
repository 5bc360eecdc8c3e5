/*
 * Turns a behaviour class into a newly made protocol for one entity. Every path that has no
 * protocol to offer gives a null reference, so callers must test the result.
 */
#include "behaviour/ai_protocol_factory.hpp"

#include "behaviour/coded/babaship.hpp"
#include "behaviour/coded/crying_bold_guy.hpp"
#include "behaviour/coded/electric.hpp"
#include "behaviour/coded/robodog.hpp"
#include "behaviour/coded/tesla.hpp"
#include "behaviour/script_protocols.hpp"
#include "lirana/object_factory.hpp"

engine::RefPtr<AiProtocol> AiProtocolFactory::create(AiClass aiClass, Quenda::Entity* entity) {
    if (!entity) return nullptr;
    // There is no default label, so a compiler can warn when an enumerator is added without a case
    // here.
    switch (aiClass) {
        case AiClass::Empty: return Lirana::ObjectFactory::create<AiEmpty>(entity);
        case AiClass::WalkingDoll: return Lirana::ObjectFactory::create<AiWalkingDoll>(entity);
        case AiClass::JumpingDevil: return Lirana::ObjectFactory::create<AiJumpingDevil>(entity);
        case AiClass::CryingBoldGuy: return Lirana::ObjectFactory::create<AiCryingBoldGuy>(entity);
        case AiClass::Robodog: return Lirana::ObjectFactory::create<AiRobodog>(entity);
        case AiClass::Electric: return Lirana::ObjectFactory::create<AiElectric>(entity);
        case AiClass::Tesla: return Lirana::ObjectFactory::create<AiTesla>(entity);
        case AiClass::Babaship: return Lirana::ObjectFactory::create<AiBabaship>(entity);
        case AiClass::None: return nullptr;
    }
    // Reached by a value outside the listed enumerators, such as one cast from an integer.
    return nullptr;
}
