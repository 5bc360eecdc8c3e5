#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The game is paused: resume, restart, capture the screen or go to the level selection. Each action
// is handed the dialog, which its caller closes as it sees fit; the back key resumes.
class PauseLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Paused";
    static constexpr int PULSE_TAG = 7;
    using Action = std::function<void(PauseLayer&)>;

    static engine::RefPtr<PauseLayer> create(Action onRestart, Action onQuit, Action onResume, Action onCapture = {});

    void onEnter() override;

private:
    PauseLayer() : DialogLayer(Z_ORDER) {}
    bool init(Action onRestart, Action onQuit, Action onResume, Action onCapture);
    std::function<void()> bind(Action action, const char* event);
};
