#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The game is paused: resume, restart or quit. Each action is handed the dialog, which its caller
// closes as it sees fit; the back key resumes.
class PauseLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Paused";
    using Action = std::function<void(PauseLayer&)>;

    static engine::RefPtr<PauseLayer> create(Action onRestart, Action onQuit, Action onResume);

private:
    PauseLayer() : DialogLayer(Z_ORDER) {}
    bool init(Action onRestart, Action onQuit, Action onResume);
    std::function<void()> bind(Action action);
};
