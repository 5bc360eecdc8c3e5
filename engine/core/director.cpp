/*
 * Runs the frame and owns what it drives: the stack of scenes, the scene or fade now running, the
 * scheduler, the actions and the event dispatcher. Apart from a first scene started outside a
 * frame, scene requests are only queued, as input is; step delivers the input first and applies
 * the scene changes after the updates. While a transition runs it stands in as the running scene,
 * queued changes wait and input is dropped. The view part turns the frame and design sizes into
 * one transform that drawing and touch conversion share.
 */
#include "engine/core/director.hpp"

#include <algorithm>

#include "engine/actions/action_manager.hpp"
#include "engine/base/log.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/touch.hpp"
#include "engine/core/transition.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

namespace {
// A plain pointer, so nothing is destroyed at program exit unless freeInstance is called.
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::freeInstance() {
    if (!g_director) return;
    // Asked from inside a frame: the frame finishes first.
    if (g_director->_inStep) {
        // Deleting now would destroy the object whose step is still on the call stack; step reads
        // this flag as its last act.
        g_director->_freeAfterStep = true;
        return;
    }
    // Scenes leave while the instance is still reachable: their cleanup talks to it.
    g_director->shutDown();
    delete g_director;
    g_director = nullptr;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()) {
    // Asked again at each dispatch, so the dispatcher sees whichever scene runs then. The
    // notification node comes second, as in drawFrame, which ranks its listeners above those of
    // the scene.
    _eventDispatcher->setRootsProvider([this] {
        std::vector<Node*> roots;
        if (_running) roots.push_back(_running.get());
        if (_notificationNode) roots.push_back(_notificationNode.get());
        return roots;
    });
    updateViewport();
}

Director::~Director() = default;

void Director::shutDown() {
    _changes.clear();
    _input.clear();
    _touches.clear();
    if (_transition) {
        RefPtr<TransitionScene> t = std::move(_transition);
        if (RefPtr<Scene> out = t->takeOutScene()) {
            out->onExit();
            out->cleanup();
        }
        t->onExit();
    }
    // After a cut-off transition _running still points at the transition scene, which has just
    // exited; the test keeps it from exiting twice.
    if (_running && _running->isRunning()) {
        _running->onExitTransitionDidStart();
        _running->onExit();
    }
    // The incoming scene of an unfinished transition is on the stack and has already entered, so
    // it exits here. Scenes covered by a push have exited before and only need their cleanup.
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
        if ((*it)->isRunning()) (*it)->onExit();
        (*it)->cleanup();
    }
    _running = nullptr;
    _stack.clear();
    if (_notificationNode) {
        RefPtr<Node> n = std::move(_notificationNode);
        n->onExitTransitionDidStart();
        n->onExit();
        n->cleanup();
    }
    // Emptied last: the exits and cleanups above may still use these three, and whatever they left
    // behind is dropped here.
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
}

// --- scenes ---

void Director::runWithScene(const RefPtr<Scene>& scene) {
    if (!scene) return;
    if (_stack.empty() && !_running && !_inStep) {
        _stack.push_back(scene);
        switchTo(nullptr, scene, false);
        return;
    }
    replaceScene(scene);
}

void Director::replaceScene(const RefPtr<Scene>& scene) {
    // A fade made by the caller is run like one asked for by duration and colour.
    if (auto* fade = dynamic_cast<TransitionFade*>(scene.get())) {
        // A fade that already runs or has no target is ignored. Otherwise the caller's object is
        // only read: startTransition builds its own fade from these values.
        if (!fade->isRunning() && fade->getInScene())
            replaceScene(RefPtr<Scene>(fade->getInScene()), fade->getDuration(), fade->getFadeColor());
        return;
    }
    if (scene) _changes.push_back({SceneChange::Kind::REPLACE, scene, -1, Color3B::BLACK});
}

void Director::replaceScene(const RefPtr<Scene>& scene, float fadeDuration, const Color3B& fadeColor) {
    // A negative duration marks an immediate switch, so it is raised to zero here: -0.5 gives a
    // fade of length 0, which still goes through a transition.
    if (scene) _changes.push_back({SceneChange::Kind::REPLACE, scene, std::max(0.0f, fadeDuration), fadeColor});
}

void Director::pushScene(const RefPtr<Scene>& scene) {
    if (scene) _changes.push_back({SceneChange::Kind::PUSH, scene, -1, Color3B::BLACK});
}

void Director::popScene() { _changes.push_back({SceneChange::Kind::POP, nullptr, -1, Color3B::BLACK}); }

void Director::applySceneChanges() {
    // A change that starts a transition ends the loop and leaves the rest queued. With a fading
    // replace and then a push, the fade starts now and the push is applied in the frame where the
    // fade finishes.
    while (!_changes.empty() && !_transition) {
        SceneChange change = std::move(_changes.front());
        _changes.pop_front();
        applySceneChange(change);
    }
}

void Director::applySceneChange(SceneChange& change) {
    // Held here because the stack may drop its reference below, before the scene has had its exit
    // callbacks.
    RefPtr<Scene> out = _stack.empty() ? nullptr : _stack.back();
    RefPtr<Scene> in;
    bool cleanupOut = true;
    switch (change.kind) {
        case SceneChange::Kind::REPLACE:
            in = change.scene;
            if (_stack.empty()) {
                _stack.push_back(in);
            } else {
                // Only the top changes: replacing with C turns a stack of A, B into A, C.
                _stack.back() = in;
            }
            break;
        case SceneChange::Kind::PUSH:
            in = change.scene;
            _stack.push_back(in);
            // The covered scene stays on the stack and returns on a pop, so it exits without
            // cleanup.
            cleanupOut = false;
            break;
        case SceneChange::Kind::POP:
            if (_stack.size() < 2) {
                logWarning("Director: popScene on the last scene ignored");
                return;
            }
            _stack.pop_back();
            in = _stack.back();
            break;
    }
    // Without this, replacing the top scene with itself would exit it, clean it up and enter it
    // again.
    if (in == out) return;
    if (change.fadeDuration >= 0) {
        startTransition(out, in, cleanupOut, change.fadeDuration, change.fadeColor);
    } else {
        switchTo(std::move(out), in, cleanupOut);
    }
}

void Director::fitScene(Scene& scene) const { scene.setContentSize(_designSize); }

// `out` comes by value so the caller can move its reference in. Once _running is reassigned too,
// clearing it gives up the last hold this class has on a replaced scene; a covered one lives on in
// the stack.
void Director::switchTo(RefPtr<Scene> out, const RefPtr<Scene>& in, bool cleanupOut) {
    if (out) {
        out->onExitTransitionDidStart();
        out->onExit();
        if (cleanupOut) out->cleanup();
    }
    _running = in;
    out = nullptr;  // a replaced scene is destroyed before the next one enters
    // Sized before onEnter, so a scene that lays itself out there already sees the design size.
    fitScene(*in);
    in->onEnter();
    in->onEnterTransitionDidFinish();
}

// Both scenes are entered during the fade: the old one is told it is leaving but exits only in
// finishTransition, and the new one waits until then to hear that its entry is finished.
void Director::startTransition(const RefPtr<Scene>& out, const RefPtr<Scene>& in, bool cleanupOut, float duration,
                               const Color3B& color) {
    RefPtr<TransitionFade> t = TransitionFade::create(duration, in, color);
    t->setOutScene(out);
    fitScene(*t);
    fitScene(*in);
    _transition = t;
    _transitionCleansOut = cleanupOut;
    _running = t;
    t->onEnter();
    if (out) out->onExitTransitionDidStart();
    in->onEnter();
}

void Director::finishTransition() {
    // Taking the member leaves it empty, which lets applySceneChanges go on with waiting changes
    // in the same frame.
    RefPtr<TransitionScene> t = std::move(_transition);
    RefPtr<Scene> in(t->getInScene());
    if (RefPtr<Scene> out = t->takeOutScene()) {
        out->onExit();
        if (_transitionCleansOut) out->cleanup();
        // `out` is released here unless the stack still holds it (a push).
    }
    _running = in;
    t->onExit();
    t.reset();
    in->onEnterTransitionDidFinish();
}

void Director::setNotificationNode(const RefPtr<Node>& node) {
    // Setting the same node again would otherwise make it exit and enter for nothing.
    if (node == _notificationNode) return;
    if (RefPtr<Node> old = std::move(_notificationNode)) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    _notificationNode = node;
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// --- the view ---

void Director::setFrameSize(const Size& pixels) {
    // A zero or negative size keeps the old one, because updateViewport divides by values made
    // from these sizes.
    if (pixels.width > 0 && pixels.height > 0) _frameSize = pixels;
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width > 0 && height > 0) _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateViewport();
}

// For a 1920x1080 frame and a 960x640 design, sx is 2 and sy is 1.6875. SHOW_ALL takes 1.6875 for
// both, NO_BORDER takes 2.
void Director::updateViewport() {
    const float fw = _frameSize.width, fh = _frameSize.height;
    const float dw = _requestedDesignSize.width, dh = _requestedDesignSize.height;
    float sx = fw / dw, sy = fh / dh;
    // Starts from the requested size each time, so a fixed-side policy never builds on its own
    // earlier result.
    _designSize = _requestedDesignSize;
    switch (_policy) {
        case ResolutionPolicy::EXACT_FIT: break;
        case ResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
        case ResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            // In the example above, 1920 / 1.6875 widens the design to about 1138 units, which
            // fills the frame exactly.
            _designSize.width = fw / sx;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            _designSize.height = fh / sy;
            break;
    }
    _scaleX = sx;
    _scaleY = sy;
    // Only cropping hides part of the design area.
    _visibleSize = Size(std::min(_designSize.width, fw / sx), std::min(_designSize.height, fh / sy));
    // In the example, NO_BORDER shows 1080 / 2 = 540 of the 640 units, so the visible part starts
    // at y = 50.
    _visibleOrigin = Vec2((_designSize.width - _visibleSize.width) / 2, (_designSize.height - _visibleSize.height) / 2);
    // The running scene may be a transition, which is not on the stack.
    if (_running) fitScene(*_running);
    for (auto& s : _stack) fitScene(*s);
}

AffineTransform Director::getDesignToFrameTransform() const {
    // The offsets centre the design area. In the example SHOW_ALL leaves 1920 - 1620 = 300 pixels,
    // 150 on each side; when NO_BORDER crops, the offset is negative, here -100 vertically.
    float ox = (_frameSize.width - _designSize.width * _scaleX) / 2;
    float oy = (_frameSize.height - _designSize.height * _scaleY) / 2;
    return AffineTransform{_scaleX, 0, 0, _scaleY, ox, oy};
}

Vec2 Director::convertFramePixelToDesign(const Vec2& pixel) const {
    // Flipped before the inverse, since the transform works with y up: pixel row 0 becomes the
    // frame's full height.
    Vec2 yUp(pixel.x, _frameSize.height - pixel.y);
    return getDesignToFrameTransform().inverse().apply(yUp);
}

Vec2 Director::convertDesignToFramePixel(const Vec2& design) const {
    Vec2 yUp = getDesignToFrameTransform().apply(design);
    return Vec2(yUp.x, _frameSize.height - yUp.y);
}

// --- the frame ---

void Director::step(float dt) {
    if (_inStep) return;  // a callback asked for a frame inside a frame
    // Written as a negated test so that NaN, like a negative step, becomes 0.
    if (!(dt >= 0)) dt = 0;
    _inStep = true;
    // 1. queued input
    deliverInput();
    // 2. per-frame updates, then timers
    _scheduler->update(dt);
    // 3. actions of running targets
    _actionManager->update(dt);
    // 4. work posted from other threads
    _scheduler->runFunctionsQueuedForMainThread();
    // 5. the transition, then scene changes; never inside a dispatch
    if (_transition) {
        _transition->advance(dt);
        if (_transition->isFinished()) finishTransition();
    }
    applySceneChanges();
    // 6. drawing
    drawFrame();
    ++_totalFrames;
    // Must be cleared before the call below, or freeInstance would only postpone itself again.
    _inStep = false;
    if (_freeAfterStep) freeInstance();  // nothing of this object may be touched after this
}

void Director::queueTouches(EventTouch::Code code, const std::vector<TouchPoint>& touches) {
    if (!touches.empty()) _input.push_back({false, code, touches, KeyCode::NONE, false});
}

void Director::queueTouchesInFrame(EventTouch::Code code, const std::vector<TouchPoint>& pixels) {
    std::vector<TouchPoint> design;
    // Converted with the fit that holds now; a resize before delivery does not move these points.
    for (const auto& p : pixels) design.push_back({p.id, convertFramePixelToDesign(p.location)});
    queueTouches(code, design);
}

void Director::queueKey(KeyCode key, bool pressed) {
    _input.push_back({true, EventTouch::Code::BEGAN, {}, key, pressed});
}

void Director::deliverInput() {
    std::vector<Input> input;
    // Swapping first means input queued by a callback waits for the next frame, and input met by a
    // transition is discarded, not delivered late.
    input.swap(_input);
    if (_transition) return;
    for (const Input& in : input) {
        if (in.isKey) {
            EventKeyboard event(in.key, in.pressed);
            _eventDispatcher->dispatchEvent(event);
        } else {
            deliverTouches(in.code, in.touches);
        }
    }
}

void Director::deliverTouches(EventTouch::Code code, const std::vector<TouchPoint>& points) {
    std::vector<RefPtr<Touch>> touches;  // alive for the dispatch even once lifted
    for (const TouchPoint& p : points) {
        if (code == EventTouch::Code::BEGAN) {
            auto t = Touch::create(p.id, p.location);
            // Replaces any earlier touch of this id whose end was dropped during a transition.
            _touches[p.id] = t;
            touches.push_back(t);
            continue;
        }
        auto it = _touches.find(p.id);
        if (it == _touches.end()) continue;  // a finger we never saw go down
        it->second->moveTo(p.location);
        touches.push_back(it->second);
        // ENDED and CANCELLED both lift the finger, so its id is free for a new touch.
        if (code != EventTouch::Code::MOVED) _touches.erase(it);
    }
    if (touches.empty()) return;
    std::vector<Touch*> raw;
    for (auto& t : touches) raw.push_back(t.get());
    EventTouch event(code, std::move(raw));
    _eventDispatcher->dispatchEvent(event);
}

void Director::drawFrame() {
    // Without a renderer the frame still runs its updates and is counted; only the drawing is
    // skipped.
    if (!_renderer) return;
    _renderer->beginFrame(getDesignToFrameTransform(), _clearColor);
    VisitState root;
    if (_running) _running->visit(*_renderer, root);
    if (_notificationNode) _notificationNode->visit(*_renderer, root);
    _renderer->endFrame();
}

}  // namespace engine
