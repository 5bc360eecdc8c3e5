#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace engine {

class Action;
class Renderer;

// What a parent hands down while the tree is drawn.
struct VisitState {
    AffineTransform transform;  // node to world
    float opacity = 1.0f;       // displayed opacity of the parent, 0..1, if it cascades
    Color3B color = Color3B::WHITE;
    bool dirty = true;  // an ancestor's transform changed since the last visit
};

// The scene-graph node: a transform, children ordered by z then insertion, life-cycle hooks,
// actions and scheduled callbacks. Coordinates are design units, y up; rotation in degrees, clockwise.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static RefPtr<Node> create();
    ~Node() override;

    virtual bool init() { return true; }

    // --- transform ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    // Scenes and layers place their origin, not their anchor, at their position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    // x and y rotations project the node (a Y rotation of 180 mirrors it horizontally); z is the rotation.
    virtual void setRotation3D(const Vec3& degrees);
    Vec3 getRotation3D() const { return {_rotationX, _rotationY, _rotation}; }

    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    // The same relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const {
        return convertToWorldSpace(local + getAnchorPointInPoints());
    }
    // The content rectangle transformed into the parent's space; children are not included.
    virtual Rect getBoundingBox() const;

    // --- appearance ---
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    virtual void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { _cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // --- identity ---
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserObject(RefPtr<Ref> object) { _userObject = std::move(object); }
    Ref* getUserObject() const { return _userObject.get(); }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // --- tree ---
    virtual void addChild(const RefPtr<Node>& child);
    virtual void addChild(const RefPtr<Node>& child, int localZOrder);
    virtual void addChild(const RefPtr<Node>& child, int localZOrder, int tag);
    virtual void addChild(const RefPtr<Node>& child, int localZOrder, const std::string& name);
    Node* getParent() const { return _parent; }
    const std::vector<RefPtr<Node>>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    // Removing with cleanup stops the removed subtree's actions and scheduled callbacks.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();
    // Moves on with every change of shape or order of any tree (a child added, removed or reordered):
    // whatever caches a draw order compares it.
    static uint64_t getGraphRevision();

    // --- life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- drawing ---
    // Walks the subtree in draw order: children with negative z, this node, the others.
    virtual void visit(Renderer& renderer, const VisitState& parent);
    // Draws this node alone; `state` holds its world transform and displayed opacity and colour.
    virtual void draw(Renderer& renderer, const VisitState& state);

    // --- actions (run by the director's action manager) ---
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- scheduling (the director's scheduler) ---
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Keyed timers: repeat counts extra runs after the first (0 once); `REPEAT_FOREVER` never stops.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes this node's actions and scheduled callbacks (not its children's).
    void pause();
    void resume();

protected:
    Node();
    // Applies to nodes whose anchor defaults differ (sprites and labels centre theirs).
    void markTransformDirty() { _transformDirty = true; }

private:
    void insertChild(const RefPtr<Node>& child, int z);
    void visitChildren(Renderer& renderer, const VisitState& state, const VisitState& forChildren);
    void detachChild(size_t index, bool cleanup);

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0, _rotationX = 0, _rotationY = 0;
    bool _ignoreAnchorPointForPosition = false;
    mutable bool _transformDirty = true;
    mutable AffineTransform _transform;
    bool _visitDirty = true;  // local transform changed since the last visit

    bool _visible = true;
    bool _cascadeOpacity = true, _cascadeColor = true;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;

    int _tag = INVALID_TAG;
    std::string _name;
    RefPtr<Ref> _userObject;
    void* _userData = nullptr;

    Node* _parent = nullptr;
    std::vector<RefPtr<Node>> _children;
    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    bool _reorderChildDirty = false;
    bool _running = false;
};

}  // namespace engine
