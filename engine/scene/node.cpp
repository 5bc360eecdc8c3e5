/*
 * Keeps a tree of nodes in which parents own their children and children point back with plain
 * pointers. Setters store a value and mark it dirty; getNodeToParentTransform rebuilds the matrix
 * when next asked, and visit combines it with the state handed down, then draws. Additions go
 * through insertChild and single removals through detachChild, which keep parent pointers, enter
 * and exit hooks and the global revision in step. Sorting by z waits until the next visit or a
 * direct call of sortAllChildren.
 */
#include "engine/scene/node.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {
// Shared by all nodes and never reused, so no two insertions or reorderings get the same number
// and ties in z always resolve one way.
uint64_t g_nextOrderOfArrival = 1;
uint64_t g_graphRevision = 0;

// 255 leaves a channel unchanged and the division truncates: 128 * 128 / 255 gives 64. The
// products are computed as int, so they do not wrap at 8 bits.
Color3B multiplyColors(Color3B a, Color3B b) {
    return Color3B(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                   static_cast<uint8_t>(a.b * b.b / 255));
}
}  // namespace

RefPtr<Node> Node::create() {
    RefPtr<Node> node(new Node());
    return node->init() ? node : nullptr;
}

Node::Node() = default;

Node::~Node() {
    // A child may outlive this node through another reference; its plain back pointer must not
    // dangle.
    for (auto& child : _children) child->_parent = nullptr;
}

void Node::setPosition(const Vec2& p) {
    if (p == _position) return;
    _position = p;
    // Two flags, because a transform query clears the first before the node is drawn. The second
    // lasts until visit, so the move is still reported to the subtree.
    _transformDirty = _visitDirty = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    if (a == _anchorPoint) return;
    _anchorPoint = a;
    _transformDirty = _visitDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    _transformDirty = _visitDirty = true;
}

void Node::setContentSize(const Size& s) {
    if (s == _contentSize) return;
    _contentSize = s;
    _transformDirty = _visitDirty = true;
}

void Node::setScale(float s) { setScale(s, s); }
void Node::setScale(float sx, float sy) {
    // Goes through the virtual per-axis setters, so a subclass that overrides them also sees a
    // uniform scale.
    setScaleX(sx);
    setScaleY(sy);
}
void Node::setScaleX(float sx) {
    _scaleX = sx;
    _transformDirty = _visitDirty = true;
}
void Node::setScaleY(float sy) {
    _scaleY = sy;
    _transformDirty = _visitDirty = true;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    _transformDirty = _visitDirty = true;
}

void Node::setRotation3D(const Vec3& r) {
    _rotationX = r.x;
    _rotationY = r.y;
    _rotation = r.z;
    _transformDirty = _visitDirty = true;
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;
    // An x or y rotation seen head-on projects the node: a Y rotation of 180 mirrors it.
    float sx = _scaleX, sy = _scaleY;
    if (_rotationY != 0) sx *= std::cos(degreesToRadians(_rotationY));
    if (_rotationX != 0) sy *= std::cos(degreesToRadians(_rotationX));
    float c = 1, s = 0;
    if (_rotation != 0) {
        float rad = degreesToRadians(_rotation);
        c = std::cos(rad);
        s = std::sin(rad);
    }
    // Clockwise rotation: (1, 0) turns to (cos, -sin).
    AffineTransform t{c * sx, -s * sx, s * sy, c * sy, 0, 0};
    Vec2 pivot = getAnchorPointInPoints();
    Vec2 at = _ignoreAnchorPointForPosition ? _position + pivot : _position;
    // The translation puts the transformed pivot on the target point. With size 100x50, anchor
    // (0.5, 0.5), scale 2 and position (200, 100), the pivot (50, 25) moves to (100, 50), so the
    // translation is (100, 50) and the pivot lands on (200, 100).
    Vec2 moved = t.applyVector(pivot);
    t.tx = at.x - moved.x;
    t.ty = at.y - moved.y;
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Only local matrices are cached, so the cost grows with depth. Each parent's matrix goes on
    // the left: the child's applies first.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = _opacity;
    // The walk ends at the first ancestor that does not cascade, even if those above it do. With
    // 128 here and 128 on a cascading parent the result is 64.
    for (const Node* p = _parent; p && p->_cascadeOpacity; p = p->_parent) o = o * p->_opacity / 255;
    return static_cast<uint8_t>(o);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = _color.r, g = _color.g, b = _color.b;
    for (const Node* p = _parent; p && p->_cascadeColor; p = p->_parent) {
        r = r * p->_color.r / 255;
        g = g * p->_color.g / 255;
        b = b * p->_color.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

void Node::addChild(const RefPtr<Node>& child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(const RefPtr<Node>& child, int z) { insertChild(child, z); }

void Node::addChild(const RefPtr<Node>& child, int z, int tag) {
    if (!child) return;
    // Set before insertion, so the child's onEnter can already read it.
    child->_tag = tag;
    insertChild(child, z);
}

void Node::addChild(const RefPtr<Node>& child, int z, const std::string& name) {
    if (!child) return;
    child->_name = name;
    insertChild(child, z);
}

void Node::insertChild(const RefPtr<Node>& child, int z) {
    if (!child) return;
    // A node cannot hold itself or an ancestor: every walk of the tree would loop for ever.
    for (const Node* p = this; p; p = p->_parent) {
        if (p == child.get()) {
            logError("Node: a node cannot be added below itself; ignored");
            return;
        }
    }
    if (child->_parent) {
        // Adding a child again leaves its z and place as they are; reorderChild changes those.
        if (child->_parent == this) return;
        child->removeFromParentAndCleanup(false);  // reparenting keeps actions and timers
    }
    child->_localZOrder = z;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    // The parent and the list are complete before the hooks run, so onEnter may use getParent or
    // remove the child.
    child->_parent = this;
    child->_visitDirty = true;
    _children.push_back(child);
    _reorderChildDirty = true;
    ++g_graphRevision;
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : _children)
        if (c->_tag == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> keep = _children[index];  // alive until the hooks have run
    // The parent pointer is still set while the exit hooks and cleanup run, so they can reach the
    // parent.
    if (_running) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    if (cleanup) keep->cleanup();
    // A hook may have changed the children; find the child again.
    auto it = std::find(_children.begin(), _children.end(), keep);
    if (it != _children.end()) _children.erase(it);
    keep->_parent = nullptr;
    ++g_graphRevision;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> children;
    // The list is emptied first: a hook that removes its own node finds nothing to detach and
    // cannot trigger a second exit, and children added by a hook go into the new list and stay.
    children.swap(_children);
    ++g_graphRevision;
    for (auto& c : children) {
        if (_running) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->_parent = nullptr;
    }
}

void Node::setLocalZOrder(int z) {
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        // Kept for later: addChild without a z uses this value.
        _localZOrder = z;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = z;
    // A fresh number puts the child last among equals, even when z is unchanged: A, B, C at z 0
    // become B, C, A after reordering A to 0.
    child->_orderOfArrival = g_nextOrderOfArrival++;
    _reorderChildDirty = true;
    ++g_graphRevision;
}

uint64_t Node::getGraphRevision() { return g_graphRevision; }

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // std::sort is not stable, so insertion order among equal z values depends on the arrival
    // number.
    std::sort(_children.begin(), _children.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
}

// Hooks iterate over a copy: a child may remove itself or a sibling from inside its hook.
void Node::onEnter() {
    // Set before the children enter: a child added by a hook is entered by insertChild and, being
    // absent from the copy, is not entered twice.
    _running = true;
    auto children = _children;
    for (auto& c : children)
        if (c->_parent == this) c->onEnter();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    auto children = _children;
    for (auto& c : children)
        if (c->_parent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto children = _children;
    for (auto& c : children)
        if (c->_parent == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their hooks is not entered.
    _running = false;
    auto children = _children;
    for (auto& c : children)
        if (c->_parent == this) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    auto children = _children;
    for (auto& c : children) c->cleanup();
}

// Most nodes are leaves with full opacity and white colour; the path for them stays short.
void Node::visit(Renderer& renderer, const VisitState& parent) {
    if (!_visible) return;
    // Read before getNodeToParentTransform clears _transformDirty. That flag is tested too because
    // markTransformDirty sets it alone.
    const bool dirty = parent.dirty | _visitDirty | _transformDirty;
    if (_visitDirty) _visitDirty = false;
    VisitState state{parent.transform.concat(getNodeToParentTransform()), parent.opacity, parent.color, dirty};
    if (_opacity != 255 || _color != Color3B::WHITE) [[unlikely]] {
        state.opacity *= static_cast<float>(_opacity) / 255.0f;
        state.color = multiplyColors(parent.color, _color);
    }
    if (_children.empty()) {
        draw(renderer, state);
    } else if (_cascadeOpacity && _cascadeColor) {
        visitChildren(renderer, state, state);
    } else {
        VisitState forChildren = state;
        // Children start afresh rather than inherit the grandparent's value, matching
        // getDisplayedOpacity. At opacity 128 without cascading, this node draws at about 0.5 of
        // its parent's opacity and its children start from 1.
        if (!_cascadeOpacity) forChildren.opacity = 1.0f;
        if (!_cascadeColor) forChildren.color = Color3B::WHITE;
        visitChildren(renderer, state, forChildren);
    }
}

void Node::visitChildren(Renderer& renderer, const VisitState& state, const VisitState& forChildren) {
    if (_reorderChildDirty) sortAllChildren();
    // The live size bounds the walk: a draw that rebuilds its children must not read past their end.
    size_t i = 0;
    // Relies on the sort above: negative z values come first, so the loop stops at the first child
    // that belongs in front of this node.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, forChildren);
    draw(renderer, state);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, forChildren);
}

void Node::draw(Renderer&, const VisitState&) {}

}  // namespace engine
