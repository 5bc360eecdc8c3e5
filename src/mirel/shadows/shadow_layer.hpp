#pragma once

#include <array>
#include <cstdint>

#include "engine/scene/node.hpp"
#include "mirel/shadows/shadow_sprite.hpp"

namespace Mirel::Shadow {

// How one depth casts one of its two shadows.
struct ShadowConfig {
    int depth = 1;
    float blurRadius = 0;  // points
    float offset = 0;      // points, downward
    uint8_t opacity = 0;
};

// The soft shadow under a surface floating at a depth from 1 (lowest) to 5 (highest): a tight key
// shadow in front of a wider ambient one, centred on the layer and dropped by the depth's offset.
class ShadowLayer : public engine::Node {
public:
    static constexpr int MIN_DEPTH = 1, MAX_DEPTH = 5;
    static constexpr const char* SHADOW_FRAME = "mirel/shadow.9.png";
    using Configs = std::array<ShadowConfig, MAX_DEPTH>;

    // None when the shadow picture is missing.
    static engine::RefPtr<ShadowLayer> create(const engine::Size& size, int depth);

    // Both tables for a design resolution this wide: smaller screens get tighter shadows.
    static Configs makeConfigs(float designWidth, bool top);
    // The tables in use, indexed by depth - 1; filled from the design resolution the first time a layer
    // is made.
    static const Configs& topShadowConfigs() { return _topShadowConfigs; }
    static const Configs& bottomShadowConfigs() { return _bottomShadowConfigs; }

    virtual bool init(const engine::Size& size, int depth);
    virtual int getDepth() const { return _depth; }
    // Clamped to 1..5. A new depth stops running depth changes and applies at once; the current one
    // changes nothing.
    virtual void setDepth(int depth);
    // The same, animated over `duration` seconds.
    virtual void changeDepth(int depth, float duration);
    void setContentSize(const engine::Size& size) override;

    ShadowSprite* getTopShadow() const { return _top.get(); }
    ShadowSprite* getBottomShadow() const { return _bottom.get(); }

protected:
    ShadowLayer() = default;

private:
    static void readyConfigs();
    float shadowY(const ShadowConfig& config) const { return getContentSize().height / 2 - config.offset; }

    static bool _configReady;
    static Configs _topShadowConfigs, _bottomShadowConfigs;

    int _depth = 0;
    engine::RefPtr<ShadowSprite> _top, _bottom;
};

}  // namespace Mirel::Shadow
