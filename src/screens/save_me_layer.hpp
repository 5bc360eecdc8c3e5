#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The offer to continue after the last life. No offer can be paid for yet, so it declines by itself
// on the frame after it enters the scene.
class SaveMeLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 10;
    static constexpr const char* TITLE = "SAVE ME!";
    static constexpr const char* DECLINE_KEY = "saveme";
    using Result = std::function<void(bool saved)>;

    static engine::RefPtr<SaveMeLayer> create(Result result);

    void onEnter() override;
    void onExit() override;

private:
    SaveMeLayer() : DialogLayer(Z_ORDER) {}
    bool init(Result result);
    void decline();

    Result _result;
    bool _answered = false;
};
