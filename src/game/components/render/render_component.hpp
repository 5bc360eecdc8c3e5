#pragma once

#include <vector>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"
#include "game/components/command_listener_protocol.hpp"
#include "quenda/component.hpp"

namespace engine {
class Sprite;
}

// The entity's display node, built from data. Command: "changeImage" with a node description.
class RenderComponent : public Quenda::Component, public CommandListenerProtocol {
    QUENDA_CLASS_NAME(RenderComponent)
public:
    static constexpr const char* KIND = "render";

    // None without a node.
    static engine::RefPtr<RenderComponent> create(const engine::RefPtr<engine::Node>& node);
    bool init(const engine::RefPtr<engine::Node>& node);
    void onIntoPool() override;

    // The node of the prototype's "render" record, with the instance's "render_" overrides.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Registers the "render" kind and how the factory finds its node.
    static void registerKind();

    engine::Node* getNode() const { return _node.get(); }
    // The node when it is a sprite (frames can be shown on it), else null.
    engine::Sprite* getSprite() const { return _sprite; }
    // The node is one image sprite: the flips act only then.
    bool isImage() const { return _isImage; }

    bool isFlippedX() const;
    void flipX();
    void flipX(bool flipped);
    bool isFlippedY() const;
    void flipY();
    void flipY(bool flipped);

    // The "changeImage" command: a node from the description takes the old one's place (see the .cpp).
    void changeImage(const DataMap& description);

private:
    friend class Quenda::Component;
    RenderComponent() = default;
    void setNode(const engine::RefPtr<engine::Node>& node, bool describedAsImage);
    static bool isPart(const std::vector<engine::WeakRef<engine::Node>>& parts, const engine::Node* child);

    engine::RefPtr<engine::Node> _node;
    engine::Sprite* _sprite = nullptr;  // _node as a sprite, found once
    bool _isImage = false;
    // The node's children when it was built (tiles, nested nodes), as opposed to ones added since.
    std::vector<engine::WeakRef<engine::Node>> _parts;
};
