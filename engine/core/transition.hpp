#pragma once

#include "engine/base/color.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

// A scene that stands for two while one gives way to the other. The director runs the hooks of both
// scenes and advances the progress; the transition only holds them and draws the blend.
class TransitionScene : public Scene {
public:
    float getDuration() const { return _duration; }
    Scene* getInScene() const { return _inScene.get(); }
    Scene* getOutScene() const { return _outScene.get(); }
    // 0..1
    float getProgress() const;
    bool isFinished() const { return _elapsed >= _duration; }

    void setOutScene(RefPtr<Scene> out) { _outScene = std::move(out); }
    RefPtr<Scene> takeOutScene() { return std::move(_outScene); }
    void advance(float dt);

protected:
    TransitionScene(float duration, RefPtr<Scene> in);

    float _duration;
    double _elapsed = 0;
    RefPtr<Scene> _inScene, _outScene;
};

// Fades the old scene out to a colour over the first half, and the new one in from it over the second.
class TransitionFade : public TransitionScene {
public:
    static RefPtr<TransitionFade> create(float duration, RefPtr<Scene> in, const Color3B& color = Color3B::BLACK);
    const Color3B& getFadeColor() const { return _fadeColor; }
    void visit(Renderer& renderer, const VisitState& parent) override;

protected:
    TransitionFade(float duration, RefPtr<Scene> in, const Color3B& color)
        : TransitionScene(duration, std::move(in)), _fadeColor(color) {}
    Color3B _fadeColor;
};

}  // namespace engine
