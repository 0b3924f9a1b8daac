#pragma once

#include <functional>
#include <string>

#include "game/hud/GlobalHud.h"

namespace kite {
class KTActionInterval;
class KTNode;
class KTSprite;
class KTSpriteFrame;
} // namespace kite

namespace ashvale {

class PlayerProfile;

// What the files of the global HUD share: layout constants and small sprite and border helpers.
namespace globalhud {

// GL_DST_COLOR and GL_ONE_MINUS_SRC_ALPHA: the replay layer tints what lies below it.
inline constexpr unsigned int kBlendDstColor = 0x0306;
inline constexpr unsigned int kBlendOneMinusSrcAlpha = 0x0303;

inline constexpr float kMoveTime = 0.5f;
inline constexpr float kCutsceneBarHeight = 40.0f;
inline constexpr float kReplayFlicker[4] = {0.0f, 0.3f, 1.0f, 0.7f};
inline const char* const kFactionNames[3] = {"Neutral", "German", "Soviet"};
inline const char* const kRewardModule = "UnityAdsRewardedInterstitial";
inline constexpr int kFrameMiddle = 0;
inline constexpr int kFrameEdge = 1;
inline constexpr int kFrameThird = 2;

GlobalHud::Advertising& advertising();
std::function<void()>& cutsceneSkipper();
kite::KTSize bannerSize();
PlayerProfile* profile();
kite::KTSize buttonBorder();
float borderLR();
float borderUD();
kite::KTSpriteFrame* frameNamed(const std::string& name);
kite::KTSprite* spriteOf(kite::KTSpriteFrame* frame);
kite::KTSprite* spriteNamed(const char* name);
void setFrame(kite::KTSprite* sprite, kite::KTSpriteFrame* frame);
kite::KTActionInterval* easedMove(float duration, const kite::KTPoint& to);
float scaledWidth(kite::KTNode* node);
// Between a bar and the name beside it.
inline constexpr float kBarCaptionGap = 4.0f;
void retainFrame(kite::KTSpriteFrame*& slot, const std::string& name);

} // namespace globalhud

} // namespace ashvale
