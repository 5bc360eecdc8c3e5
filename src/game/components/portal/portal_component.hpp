#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "game/driver/post_init_runnable.hpp"
#include "quenda/component.hpp"

// A door to another portal of the level: the sides the hero may enter by, the side he leaves by when
// this is the destination, and the destination, found by name once every entity of the level exists.
class PortalComponent : public Quenda::Component, public PostInitRunnable {
    QUENDA_CLASS_NAME(PortalComponent)
public:
    static constexpr const char* KIND = "portal";

    // Entry faces: a mask of PortalFace values.
    static engine::RefPtr<PortalComponent> create(int entryFaces = 0, PortalFace exitFace = PortalFace::None,
                                                  bool blocked = false);
    bool init(int entryFaces, PortalFace exitFace, bool blocked);
    void onIntoPool() override;

    // From the prototype's "portal" record; "portal_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // The destination's name ("opposite" of the instance, else of the init record); the portal then
    // waits for the level's start to find it.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // Finds the destination among the level's named entities: a live entity with a portal of its own,
    // not this one; else none. Shows the "normal" animation.
    void onPostInit() override;

    int getEntryFaces() const { return _entryFaces; }
    bool isEntryFace(PortalFace face) const { return (_entryFaces & static_cast<int>(face)) != 0; }
    PortalFace getExitFace() const { return _exitFace; }
    bool isBlocked() const { return _blocked; }
    void setBlocked(bool blocked) { _blocked = blocked; }
    const std::string& getOpposite() const { return _opposite; }
    void setOpposite(const std::string& name) { _opposite = name; }
    // None when unresolved, or when the destination was deleted or lost its portal since.
    Quenda::Entity* getTarget() const;

private:
    friend class Quenda::Component;
    PortalComponent() = default;

    int _entryFaces = 0;
    PortalFace _exitFace = PortalFace::None;
    bool _blocked = false;
    std::string _opposite;
    // Weak: two portals naming each other would otherwise keep each other's entities for ever.
    engine::WeakRef<Quenda::Entity> _target;
    // The entity the portal was set up for; a pooled portal that went on to another does not resolve.
    engine::WeakRef<Quenda::Entity> _entity;
};
