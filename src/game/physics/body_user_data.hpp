#pragma once

#include <cstdint>

class b2Body;
class b2Fixture;

namespace Quenda {
class Entity;
}

// What a body stands for: a platform tag, an entity, or nothing (anchor bodies).
// Stored in Box2D's pointer-sized slot with the kind in the low bits, so a reader never has to guess.
class BodyUserData {
public:
    enum class Kind : uint8_t { NONE, TAG, ENTITY };

    BodyUserData() = default;
    static BodyUserData none() { return {}; }
    static BodyUserData fromTag(int tag);
    static BodyUserData fromEntity(Quenda::Entity* entity);

    Kind getKind() const { return _kind; }
    // 0 unless the record holds a tag.
    int getTag() const { return _kind == Kind::TAG ? _tag : 0; }
    // Null unless the record holds an entity.
    Quenda::Entity* getEntity() const { return _kind == Kind::ENTITY ? _entity : nullptr; }

    void applyTo(b2Body* body) const;
    static BodyUserData of(const b2Body* body);

    bool operator==(const BodyUserData& o) const { return _kind == o._kind && _tag == o._tag && _entity == o._entity; }

private:
    Kind _kind = Kind::NONE;
    int _tag = 0;
    Quenda::Entity* _entity = nullptr;
};

// A fixture's user data is its physics tag as an integer (0 = ignored by every contact rule).
void setFixtureTag(b2Fixture* fixture, int tag);
int getFixtureTag(const b2Fixture* fixture);
