#pragma once

#include "data/data_enums.hpp"
#include "engine/base/ref.hpp"

class AiProtocol;

namespace Quenda {
class Entity;
}

// The protocol of a behaviour class. The classes that only run the data script are built here; None,
// unknown values and the coded classes (still to come) give none.
class AiProtocolFactory {
public:
    static engine::RefPtr<AiProtocol> create(AiClass aiClass, Quenda::Entity* entity);
};
