#include "screens/pause_layer.hpp"

engine::RefPtr<PauseLayer> PauseLayer::create(Action onRestart, Action onQuit, Action onResume) {
    engine::RefPtr<PauseLayer> layer(new PauseLayer());
    if (!layer->init(std::move(onRestart), std::move(onQuit), std::move(onResume))) return nullptr;
    return layer;
}

std::function<void()> PauseLayer::bind(Action action) {
    // Weak: the dialog owns its buttons, which must not keep it alive.
    engine::WeakRef<PauseLayer> weak(this);
    return [weak, action] {
        if (PauseLayer* layer = weak.get(); layer && action) action(*layer);
    };
}

bool PauseLayer::init(Action onRestart, Action onQuit, Action onResume) {
    if (!initDialog(TITLE, 160)) return false;
    std::function<void()> resume = bind(std::move(onResume));
    addButton("resume", "Resume", engine::KeyCode::ENTER, resume);
    addButton("restart", "Restart", engine::KeyCode::R, bind(std::move(onRestart)));
    addButton("quit", "Quit", engine::KeyCode::Q, bind(std::move(onQuit)));
    setBackAction(resume);
    return true;
}
