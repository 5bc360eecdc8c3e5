/*
 * Turns the screens' service requests into named host messages and passes them to
 * NativeMessageUtils::sendMessage(). The functions return without waiting for the host, and those
 * that take a done callback answer it within the call. The only state kept here is the
 * world-unlock hook, which the setter and the notifier reach through one accessor.
 */
#include "services/game_services.hpp"

#include "data/profile_manager.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

namespace {
std::function<void(const std::string&)>& unlockHook() {
    // Built on first use, so the hook can be set whatever the order of static initialisation; the
    // reference lets the setter replace it.
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

namespace GameServices {

void logView(const std::string& view) {
    NativeMessageUtils::sendMessage(NativeMessages::LOG_APP_VIEW, DataValue(DataMap{{"view", DataValue(view)}}));
}

void logEvent(const std::string& event) {
    NativeMessageUtils::sendMessage(NativeMessages::LOG_FLURRY_EVENT, DataValue(DataMap{{"event", DataValue(event)}}));
}

bool showInterstitialIfAds() {
    if (!ProfileManager::getInstance()->getAds()) return false;
    NativeMessageUtils::sendMessage(NativeMessages::SHOW_INTERSTITIAL_AD, DataValue());
    return true;
}

void setBannerVisible(bool) {}

void shareTwitter() { NativeMessageUtils::sendMessage(NativeMessages::SHARE_TWITTER, DataValue()); }

void shareApp(const std::function<void(bool)>& done) {
    NativeMessageUtils::sendMessage(NativeMessages::FACEBOOK_SHARE_APP,
                                    DataValue(DataMap{{"description", DataValue(std::string())}}));
    // Runs before shareApp() returns, so callers must have their own state ready before they call.
    if (done) done(false);
}

void postScore(const std::string& imagePath, const std::function<void(bool)>& done) {
    NativeMessageUtils::sendMessage(NativeMessages::FACEBOOK_POST_SCORE,
                                    DataValue(DataMap{{"image", DataValue(imagePath)}}));
    if (done) done(false);
}

void showLeaderboard() { NativeMessageUtils::sendMessage(NativeMessages::GOOGLE_GAMES_SHOW_LEADERBOARD, DataValue()); }

// Replaces any earlier hook; passing an empty function switches the notification off.
void setWorldUnlockHook(std::function<void(const std::string&)> hook) { unlockHook() = std::move(hook); }

void notifyWorldUnlocked(const std::string& world) {
    if (unlockHook()) unlockHook()(world);
}

}  // namespace GameServices
