#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The offer to continue after the last life: pay the attempt's next save-me price in gems before the
// countdown runs out. The result is given once: saved (the gems are taken and saved at once) or not.
class SaveMeLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 10;
    static constexpr const char* TITLE = "SAVE ME!";
    static constexpr const char* COUNTDOWN_KEY = "saveme";
    using Result = std::function<void(bool saved)>;

    // Counts this offer in the attempt's save-me count, which sets its price.
    static engine::RefPtr<SaveMeLayer> create(Result result);

    int getPrice() const { return _price; }
    int getRemaining() const { return _remaining; }
    bool isCountingDown() const { return _counting; }

    void onEnter() override;
    void onExit() override;

private:
    SaveMeLayer() : DialogLayer(Z_ORDER) {}
    bool init(Result result);
    void layoutOffer(engine::Node& panel);
    void tick();
    void stopCountdown();
    void accept();
    void decline();

    Result _result;
    int _price = 0;
    int _remaining = 0;
    bool _counting = false;
    engine::RefPtr<engine::Label> _countdown;
    engine::RefPtr<engine::Label> _gems;
};
