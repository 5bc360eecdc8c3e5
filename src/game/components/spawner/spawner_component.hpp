#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "game/components/command_listener_protocol.hpp"
#include "game/decor/decor_protocol.hpp"
#include "quenda/component.hpp"

// Makes entities of a prototype beside its own body (kind "spawner"): every `delay` seconds unless it
// is passive, and on the command "spawn" ("prototype", "x", "y").
class SpawnerComponent : public Quenda::Component, public CommandListenerProtocol {
    QUENDA_CLASS_NAME(SpawnerComponent)
public:
    static constexpr const char* KIND = "spawner";
    static constexpr float TILE = 48.0f;
    // Spawned render nodes go in front of the spawner's siblings.
    static constexpr int SPAWN_Z_ORDER = 5;
    // The node tag of the Progress decoration, which shows how far the next spawn is.
    static constexpr int PROGRESS_TAG = 824336;

    // A delay below 0 or not a number reads 0.
    static engine::RefPtr<SpawnerComponent> create(const std::string& prototype, float delay, PortalFace face,
                                                   bool passive);
    bool init(const std::string& prototype, float delay, PortalFace face, bool passive);
    void onIntoPool() override;

    // "prototype", "delay", "face", "passive" (instance keys "spawner_..." win) and the plain "width",
    // "height" in pixels.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Finds the entity's Progress decoration.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // The timing system's spawner step for one entity; nothing without a spawner.
    static void step(Quenda::Entity* entity, float dt);
    // Counts dt (below 0 or not finite: 0) and spawns at the face's offset once the delay is reached.
    void update(float dt);
    // One entity of the prototype (dx, dy) metres from the body; while the physics world is locked
    // it is made once the step is over. False when nothing was made (or it was deferred).
    bool spawn(const std::string& prototype, float dx, float dy);

    const std::string& getPrototype() const { return _prototype; }
    float getDelay() const { return _delay; }
    PortalFace getFace() const { return _face; }
    bool isPassive() const { return _passive; }
    // Metres.
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    float getElapsed() const { return _elapsed; }
    // Entities made since the spawner was built.
    int getSpawnCount() const { return _spawned; }
    // What the Progress decoration shows: elapsed / delay at the last update.
    float getProgress() const { return _progressValue; }
    DecorProtocol* getProgressDecor() const { return _progress.get(); }
    // The (dx, dy) of a face for a spawner of (w, h) metres.
    static void faceOffset(PortalFace face, float w, float h, float& dx, float& dy);

private:
    friend class Quenda::Component;
    SpawnerComponent() = default;
    void clear();
    void registerCommands();
    bool spawnNow(const std::string& prototype, float dx, float dy);
    void showProgress(float value);
    // Once per spawner: a spawner that cannot spawn would say so every frame.
    void reportOnce(const std::string& field, const std::string& reason);

    std::string _prototype;
    float _delay = 0;
    PortalFace _face = PortalFace::None;
    bool _passive = false;
    float _width = 0, _height = 0;
    float _elapsed = 0;
    float _progressValue = 0;
    int _spawned = 0;
    bool _reported = false;
    engine::RefPtr<DecorProtocol> _progress;
    // Changes whenever the component is pooled, so a spawn deferred for its previous life is dropped.
    unsigned _generation = 0;
};
