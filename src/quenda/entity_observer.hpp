#pragma once

namespace Quenda {

class Entity;

// The five entity notifications of a world step.
class EntityObserver {
public:
    virtual ~EntityObserver() = default;
    virtual void added(Entity* entity) = 0;
    virtual void changed(Entity* entity) = 0;
    virtual void deleted(Entity* entity) = 0;
    virtual void enabled(Entity* entity) = 0;
    virtual void disabled(Entity* entity) = 0;
};

}  // namespace Quenda
