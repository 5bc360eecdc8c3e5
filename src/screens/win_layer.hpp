#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The level is won: the attempt's score, then restart, the level selection or the next level. Each
// button closes the dialog before its action runs; the back key goes to the level selection.
class WinLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Level complete";
    using Action = std::function<void()>;

    static engine::RefPtr<WinLayer> create(Action onRestart, Action onLevels, Action onNext);

private:
    WinLayer() : DialogLayer(Z_ORDER) {}
    bool init(Action onRestart, Action onLevels, Action onNext);
    std::function<void()> closingWith(Action action);
};
