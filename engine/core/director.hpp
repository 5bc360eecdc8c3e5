#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "engine/core/event.hpp"
#include "engine/core/key_code.hpp"

namespace engine {

class ActionManager;
class EventDispatcher;
class Touch;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

// How the design area is fitted to the frame (the screen, in pixels).
enum class ResolutionPolicy {
    EXACT_FIT,     // stretch both ways
    NO_BORDER,     // fill the frame, cropping the longer side
    SHOW_ALL,      // show the whole design area, letter-boxed
    FIXED_HEIGHT,  // keep the design height; the design width follows the frame's shape
    FIXED_WIDTH,   // keep the design width; the design height follows the frame's shape
};

// Runs the frame: the scene stack and its transitions, the scheduler, the action manager, the
// notification node and the fit of the design area to the frame. One instance, freed and made again
// by tests.
class Director {
public:
    static Director* getInstance();
    // The instance if one exists; never creates one.
    static Director* peekInstance();
    // From inside a frame, the instance goes when the frame ends.
    static void freeInstance();

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

    // --- scenes ---
    // Starts the first scene at once (outside a frame); later calls act like replaceScene.
    void runWithScene(const RefPtr<Scene>& scene);
    // Changes take effect at the next frame boundary, in the order asked; one asked while a transition
    // runs waits for its end. A TransitionFade given here runs as the fade it describes.
    void replaceScene(const RefPtr<Scene>& scene);
    void replaceScene(const RefPtr<Scene>& scene, float fadeDuration, const Color3B& fadeColor = Color3B::BLACK);
    void pushScene(const RefPtr<Scene>& scene);
    // The scene below comes back; popping the last scene does nothing.
    void popScene();
    // The transition while one runs.
    Scene* getRunningScene() const { return _running.get(); }
    bool isInTransition() const { return _transition != nullptr; }
    size_t getSceneStackSize() const { return _stack.size(); }

    // A node outside the scenes, drawn over them; it runs (actions, timers, listeners) whatever scene runs.
    void setNotificationNode(const RefPtr<Node>& node);
    Node* getNotificationNode() const { return _notificationNode.get(); }

    // --- the view ---
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (fixed width or height change one side).
    const Size& getWinSize() const { return _designSize; }
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Vec2 getVisibleOrigin() const { return _visibleOrigin; }
    Size getVisibleSize() const { return _visibleSize; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Design units to frame pixels (origin bottom-left, y up).
    AffineTransform getDesignToFrameTransform() const;
    // A frame pixel as windows report it (origin top-left, y down) in design units.
    Vec2 convertFramePixelToDesign(const Vec2& pixel) const;
    Vec2 convertDesignToFramePixel(const Vec2& design) const;

    // --- input: queued, and delivered at the start of the next frame (dropped while a transition runs) ---
    struct TouchPoint {
        int id;
        Vec2 location;
    };
    // Locations in design units.
    void queueTouches(EventTouch::Code code, const std::vector<TouchPoint>& touches);
    // Locations in frame pixels as windows report them (origin top-left, y down).
    void queueTouchesInFrame(EventTouch::Code code, const std::vector<TouchPoint>& pixels);
    void queueKey(KeyCode key, bool pressed);

    // --- the frame ---
    void setAnimationInterval(double seconds) { _animationInterval = seconds > 0 ? seconds : _animationInterval; }
    double getAnimationInterval() const { return _animationInterval; }
    // The loop checks this; the background stops it.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    void setClearColor(const Color4B& color) { _clearColor = color; }
    // One whole frame; see the order in the implementation.
    void step(float dt);
    uint64_t getTotalFrames() const { return _totalFrames; }
    bool isInStep() const { return _inStep; }

    ~Director();

private:
    Director();
    struct SceneChange {
        enum class Kind { REPLACE, PUSH, POP } kind;
        RefPtr<Scene> scene;
        float fadeDuration = -1;  // negative: immediate
        Color3B fadeColor;
    };

    void applySceneChanges();
    void applySceneChange(SceneChange& change);
    void switchTo(RefPtr<Scene> out, const RefPtr<Scene>& in, bool cleanupOut);
    void startTransition(const RefPtr<Scene>& out, const RefPtr<Scene>& in, bool cleanupOut, float duration,
                         const Color3B& color);
    void finishTransition();
    void updateViewport();
    void fitScene(Scene& scene) const;
    void drawFrame();
    void shutDown();
    void deliverInput();
    void deliverTouches(EventTouch::Code code, const std::vector<TouchPoint>& points);

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;

    std::vector<RefPtr<Scene>> _stack;
    RefPtr<Scene> _running;
    RefPtr<TransitionScene> _transition;
    bool _transitionCleansOut = false;
    std::deque<SceneChange> _changes;
    RefPtr<Node> _notificationNode;

    Size _frameSize{960, 640};
    Size _requestedDesignSize{960, 640};
    Size _designSize{960, 640};
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    float _scaleX = 1, _scaleY = 1;
    Vec2 _visibleOrigin;
    Size _visibleSize{960, 640};

    double _animationInterval = 1.0 / 60;
    bool _animating = true;
    Renderer* _renderer = nullptr;
    Color4B _clearColor = Color4B::BLACK;
    struct Input {
        bool isKey;
        EventTouch::Code code;
        std::vector<TouchPoint> touches;
        KeyCode key;
        bool pressed;
    };
    std::vector<Input> _input;
    std::unordered_map<int, RefPtr<Touch>> _touches;  // fingers down, by id

    uint64_t _totalFrames = 0;
    bool _inStep = false;
    bool _freeAfterStep = false;
};

}  // namespace engine
