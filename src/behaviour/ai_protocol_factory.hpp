#pragma once

#include "data/data_enums.hpp"
#include "engine/base/ref.hpp"

class AiProtocol;

namespace Quenda {
class Entity;
}

// The protocol of a behaviour class; None and unknown values give none.
class AiProtocolFactory {
public:
    static engine::RefPtr<AiProtocol> create(AiClass aiClass, Quenda::Entity* entity);
};
