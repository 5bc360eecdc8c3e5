#pragma once

#include <functional>
#include <string>

// The narrow way screens reach the host's services: analytics, ads, sharing and the leaderboard. Each
// call sends its host message; what the host cannot complete here (posting, signing in) answers at
// once as unavailable, so a screen never waits on a reply that will not come.
namespace GameServices {

// "LogAppView".
void logView(const std::string& view);
// "LogFlurryEvent" with the event name.
void logEvent(const std::string& event);
// "showInterstitialAd", only while the profile's "ads" flag is set; answers whether it was sent.
bool showInterstitialIfAds();
// The banner ad; none on this host.
void setBannerVisible(bool visible);
// "ShareTwitter".
void shareTwitter();
// "onFacebookShareApp"; `done(false)`: no social network answers here.
void shareApp(const std::function<void(bool shared)>& done);
// "onFacebookPostScore" with the picture's full path; `done(false)` at once, as nothing posts here.
void postScore(const std::string& imagePath, const std::function<void(bool posted)>& done);
// "onGoogleGamesShowLeaderboard".
void showLeaderboard();

// A world just unlocked, for the achievements to hear; no hook, nothing happens.
void setWorldUnlockHook(std::function<void(const std::string& world)> hook);
void notifyWorldUnlocked(const std::string& world);

}  // namespace GameServices
