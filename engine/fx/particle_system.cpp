/*
 * Ties a particle simulation to the scene graph: it loads a description and its texture, steps the
 * simulation from the node's update and draws living particles as one quad each. The create
 * functions all pass through initWithDescription(), and entering or leaving the scene switches the
 * updates on or off. currentOrigin() and draw() must measure the origin in the same space for each
 * position type, because draw() subtracts the present origin from the one stored at birth.
 */
#include "engine/fx/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/plist_reader.hpp"
#include "engine/base/log.hpp"
#include "engine/fx/particle_texture.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

// Beyond this a particle cannot be on any screen; skipping it keeps pixel arithmetic in range.
constexpr float FAR_AWAY = 1e7f;

uint8_t scaled(float unitValue, float factor) { return unitToByte(std::clamp(unitValue, 0.0f, 1.0f) * factor); }

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    PlistReader::Result read = PlistReader::readFile(plistFile);
    if (!read.ok() || !read.value.isMap()) {
        logf(LogLevel::WARNING, "particles: cannot read '%s': %s", plistFile.c_str(),
             read.ok() ? "not a dictionary" : read.error.c_str());
        return nullptr;
    }
    // The slash is kept so that a texture name can simply be appended: "fx/fire.plist" gives
    // "fx/", and a bare file name gives an empty directory.
    size_t slash = plistFile.find_last_of('/');
    std::string directory = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    return createWithDictionary(read.value.asValueMap(), directory);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDictionary(const ValueMap& description, const std::string& directory) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    if (!system->initWithDescription(ParticleDescription::fromValueMap(description), directory)) return nullptr;
    return system;
}

RefPtr<ParticleSystem> ParticleSystem::createWithDescription(const ParticleDescription& description) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    if (!system->initWithDescription(description)) return nullptr;
    return system;
}

bool ParticleSystem::initWithDescription(const ParticleDescription& description, const std::string& directory) {
    _simulation = ParticleSimulation(description);
    // Position and texture are taken from the simulation's copy because that one has been clamped.
    setPosition(_simulation.getDescription().sourcePosition);
    // A null texture is no failure; draw() then produces plain squares.
    _texture = loadParticleTexture(_simulation.getDescription(), directory);
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

Vec2 ParticleSystem::currentOrigin() const {
    switch (getPositionType()) {
        case PositionType::FREE: return getNodeToWorldTransform().apply(Vec2::ZERO);
        case PositionType::RELATIVE: return getPosition();
        // Grouped particles need no origin, as draw() ignores startPos for them.
        case PositionType::GROUPED: break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::update(float dt) {
    _simulation.update(dt, currentOrigin());
    // Tested after the step, so the node leaves its parent in the same update in which the last
    // particle dies.
    if (_autoRemoveOnFinish && _simulation.isFinished() && getParent()) {
        RefPtr<Node> keepAlive(this);  // the parent may hold the last reference
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& renderer, const VisitState& state) {
    const auto& particles = _simulation.getParticles();
    if (particles.empty()) return;

    // Free and relative particles were born at a remembered origin; map the emitter's move since
    // then back into its own space so they stay behind.
    Vec2 origin;
    AffineTransform back = AffineTransform::IDENTITY;
    PositionType type = getPositionType();
    if (type == PositionType::FREE) {
        origin = state.transform.apply(Vec2::ZERO);
        back = state.transform.inverse();
    } else if (type == PositionType::RELATIVE) {
        origin = getPosition();
        back = getNodeToParentTransform().inverse();
    }

    // One command serves all particles; only the vertices and the colour change inside the loop.
    QuadCommand quad;
    if (_texture) {
        quad.texture = _texture.get();
        quad.textureRect = Rect(Vec2::ZERO, _texture->getContentSize());
    }
    quad.blend = getBlendMode();
    quad.node = this;
    float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    for (const Particle& p : particles) {
        if (p.size <= 0) continue;
        Vec2 center = p.pos;
        // If the emitter has merely moved from x = 100 at birth to x = 130 now, the difference is
        // -30, which cancels the move and leaves the particle where it was.
        if (type != PositionType::GROUPED) center += back.applyVector(p.startPos - origin);
        float half = p.size * 0.5f;
        float rad = degreesToRadians(p.rotation);
        float c = std::cos(rad), s = std::sin(rad);
        // Clockwise rotation of the corner offsets.
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        bool onScreenRange = true;
        for (int i = 0; i < 4; ++i) {
            Vec2 k = corners[i];
            // At 90 degrees c is 0 and s is 1, so the lower right corner (half, -half) lands on
            // the lower left (-half, -half), a clockwise turn with y pointing up.
            Vec2 local = center + Vec2(k.x * c + k.y * s, -k.x * s + k.y * c);
            quad.vertices[i] = state.transform.apply(local);
            // The negated test also catches NaN, whose comparisons are false. One such corner
            // drops the whole quad.
            if (!(std::fabs(quad.vertices[i].x) < FAR_AWAY && std::fabs(quad.vertices[i].y) < FAR_AWAY))
                onScreenRange = false;
        }
        if (!onScreenRange) continue;
        // The node's colour tints red, green and blue, while its opacity scales only alpha: a
        // particle alpha of 0.5 under an opacity of 0.5 is drawn at 0.25.
        quad.color = Color4B(scaled(p.color.r, state.color.r / 255.0f), scaled(p.color.g, state.color.g / 255.0f),
                             scaled(p.color.b, state.color.b / 255.0f), scaled(p.color.a, opacity));
        renderer.drawQuad(quad);
    }
}

void ParticleSystem::setPositionType(PositionType type) {
    // Like the setters below, this edits a copy and hands it back through setDescription(), so the
    // result is clamped again.
    changeDescription([type](ParticleDescription& d) { d.positionType = type; });
}

void ParticleSystem::setDuration(float seconds) {
    // A negative value means no end. A duration that has already passed ends emission at the next
    // update, but a longer one does not restart an emitter that has stopped.
    changeDescription([seconds](ParticleDescription& d) { d.duration = seconds; });
}

void ParticleSystem::setEmissionRate(float perSecond) {
    // A rate of 0 emits nothing here, whereas in a description map it asks for the derived rate.
    // Infinity selects the burst.
    changeDescription([perSecond](ParticleDescription& d) { d.emissionRate = perSecond; });
}

void ParticleSystem::setTotalParticles(int total) {
    // Lowering the total drops surplus particles at once. The emission rate is not derived anew
    // from the new total.
    changeDescription([total](ParticleDescription& d) { d.totalParticles = total; });
}

void ParticleSystem::setBlendMode(BlendMode blend) {
    changeDescription([blend](ParticleDescription& d) { d.blend = blend; });
}

}  // namespace engine
