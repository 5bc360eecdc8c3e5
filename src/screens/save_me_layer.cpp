#include "screens/save_me_layer.hpp"

engine::RefPtr<SaveMeLayer> SaveMeLayer::create(Result result) {
    engine::RefPtr<SaveMeLayer> layer(new SaveMeLayer());
    if (!layer->init(std::move(result))) return nullptr;
    return layer;
}

bool SaveMeLayer::init(Result result) {
    if (!initDialog(TITLE, 128)) return false;
    addLine("note", "Out of lives");
    _result = std::move(result);
    return true;
}

void SaveMeLayer::onEnter() {
    DialogLayer::onEnter();
    // A frame later, never inside the call that showed the dialog.
    if (!_answered) scheduleOnce([this](float) { decline(); }, 0, DECLINE_KEY);
}

void SaveMeLayer::onExit() {
    unschedule(DECLINE_KEY);
    DialogLayer::onExit();
}

void SaveMeLayer::decline() {
    if (_answered) return;
    _answered = true;
    engine::RefPtr<SaveMeLayer> self(this);
    Result result = std::move(_result);
    _result = nullptr;
    removeFromParent();
    if (result) result(false);
}
