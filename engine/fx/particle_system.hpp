#pragma once

#include <string>

#include "engine/assets/texture_2d.hpp"
#include "engine/fx/particle_simulation.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// A particle emitter node: emits from its own position, updates every frame while it is in the
// running scene, and draws each particle as a textured (or plain) square through the renderer.
class ParticleSystem : public Node {
public:
    using PositionType = ParticleDescription::PositionType;

    // From a property-list file in the particle-designer format, through the search paths. Empty when the file
    // is missing or not a description.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    // From a description map; the texture file it names resolves beside `directory` first.
    static RefPtr<ParticleSystem> createWithDictionary(const ValueMap& description, const std::string& directory = "");
    static RefPtr<ParticleSystem> createWithDescription(const ParticleDescription& description);

    bool initWithDescription(const ParticleDescription& description, const std::string& directory = "");

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const VisitState& state) override;

    void stopSystem() { _simulation.stop(); }
    void resetSystem() { _simulation.reset(); }
    bool isActive() const { return _simulation.isActive(); }
    bool isFull() const { return _simulation.isFull(); }
    size_t getParticleCount() const { return _simulation.getParticleCount(); }
    const ParticleSimulation& getSimulation() const { return _simulation; }
    const ParticleDescription& getDescription() const { return _simulation.getDescription(); }
    // Any other change of the emitter: the copy is clamped; living particles keep their state.
    void setDescription(const ParticleDescription& description) { _simulation.setDescription(description); }

    // Removed from its parent once it has stopped and the last particle is gone.
    void setAutoRemoveOnFinish(bool autoRemove) { _autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    // Free: particles stay where they were born in the world. Relative: they follow the parent but not the
    // emitter's own moves. Grouped: they move with the emitter.
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return getDescription().positionType; }

    void setDuration(float seconds);
    float getDuration() const { return getDescription().duration; }
    void setEmissionRate(float perSecond);
    float getEmissionRate() const { return getDescription().emissionRate; }
    void setTotalParticles(int total);
    int getTotalParticles() const { return getDescription().totalParticles; }
    void setBlendMode(BlendMode blend);
    BlendMode getBlendMode() const { return getDescription().blend; }

    // Each particle shows the whole texture; without one it is a plain square.
    void setTexture(const RefPtr<Texture2D>& texture) { _texture = texture; }
    Texture2D* getTexture() const { return _texture.get(); }

protected:
    ParticleSystem() = default;

private:
    template <typename F>
    void changeDescription(F&& change) {
        ParticleDescription d = _simulation.getDescription();
        change(d);
        _simulation.setDescription(d);
    }
    // Where newborn particles start, in the space the position type tracks.
    Vec2 currentOrigin() const;

    ParticleSimulation _simulation;
    RefPtr<Texture2D> _texture;
    bool _autoRemoveOnFinish = false;
};

}  // namespace engine
