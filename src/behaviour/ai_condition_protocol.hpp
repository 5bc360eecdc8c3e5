#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"

namespace Quenda {
class Entity;
}

// A yes-or-no test of a behaviour script ("If", "And", "Or"), built from a condition name and a parameter
// map. Like tasks it holds its entity weakly and reads body and node when checked.
class AiConditionProtocol : public engine::Ref {
public:
    // None for an unknown name, or one nested too deep to build.
    static engine::RefPtr<AiConditionProtocol> createFromName(const std::string& name, Quenda::Entity* entity,
                                                              const DataMap& parameters);

    // False once the entity is gone or deleted.
    bool check();

    Quenda::Entity* getEntity() const;

protected:
    explicit AiConditionProtocol(Quenda::Entity* entity);
    virtual bool test(Quenda::Entity& entity) = 0;

private:
    engine::WeakRef<Quenda::Entity> _entity;
};
