#pragma once

#include "behaviour/ai_protocol.hpp"

// The behaviour classes that add nothing to the data script; their names only tell content apart.
class AiEmpty : public AiProtocol {
public:
    using AiProtocol::AiProtocol;
};

class AiWalkingDoll : public AiProtocol {
public:
    using AiProtocol::AiProtocol;
};

class AiJumpingDevil : public AiProtocol {
public:
    using AiProtocol::AiProtocol;
};
