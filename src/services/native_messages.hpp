/*
 * Keeps the channel's message names in one place, grouped by the direction they travel. Senders
 * pass them to NativeMessageUtils::sendMessage(), and screens register callbacks under the reply
 * names. Replies are looked up by exact text, so a reply name that differs from the host's by one
 * letter finds no callback and is dropped.
 */
#pragma once

#include "host/message_text.hpp"

// Every message name that crosses the host channel.
namespace NativeMessages {

// Library to host.
inline constexpr const char* VIBRATE_DEVICE = "vibrateDevice";
inline constexpr const char* OPEN_URL = "openUrl";
inline constexpr const char* OPEN_RATE_URL = "openRateUrl";
inline constexpr const char* SHOW_TAPJOY_OFFERS = "showTapjoyOffers";
inline constexpr const char* GET_TAPJOY_POINTS = "getTapjoyPoints";
// Capitals are not uniform across the names: this one and the log names start with a capital, most
// others do not. Keep each spelling as it is.
inline constexpr const char* SHARE_TWITTER = "ShareTwitter";
inline constexpr const char* OPEN_FB_PAGE = "OpenFbPage";
inline constexpr const char* SHOW_INTERSTITIAL_AD = "showInterstitialAd";
inline constexpr const char* LOG_APP_VIEW = "LogAppView";
inline constexpr const char* LOG_APP_EVENT = "LogAppEvent";
inline constexpr const char* LOG_FLURRY_EVENT = "LogFlurryEvent";
// The "on" prefix does not tell the direction: this request goes to the host, while
// "onFacebookCallback" comes from it.
inline constexpr const char* FACEBOOK_SIGN_IN = "onFacebookSignIn";
inline constexpr const char* FACEBOOK_SHARE_APP = "onFacebookShareApp";
inline constexpr const char* FACEBOOK_POST_SCORE = "onFacebookPostScore";
inline constexpr const char* GOOGLE_GAMES_SIGNIN_CHECK = "onGoogleGamesSigninCheck";
inline constexpr const char* GOOGLE_GAMES_SIGN_IN = "onGoogleGamesSignIn";
inline constexpr const char* GOOGLE_GAMES_LOAD_SCORE = "onGoogleGamesLoadScore";
inline constexpr const char* GOOGLE_GAMES_SUBMIT_SCORE = "onGoogleGamesSubmitScore";
inline constexpr const char* GOOGLE_GAMES_SHOW_LEADERBOARD = "onGoogleGamesShowLeaderboard";
// Taken from the host's own header, as is the matching reply, so the text is not written twice and
// cannot drift apart.
inline constexpr const char* PACKAGE_ID_REQUEST = host::PACKAGE_ID_REQUEST;

// Host to library.
inline constexpr const char* FACEBOOK_CALLBACK = "onFacebookCallback";
inline constexpr const char* GOOGLE_GAMES_CALLBACK = "onGoogleGamesCallback";
inline constexpr const char* TAPJOY_CALLBACK = "onTapjoyCallback";
inline constexpr const char* TWITTER_SHARE_CALLBACK = "onTwitterShareCallback";
inline constexpr const char* PACKAGE_ID_REPLY = host::PACKAGE_ID_REPLY;

}  // namespace NativeMessages
