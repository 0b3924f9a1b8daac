#pragma once

#include <string>
#include <vector>

namespace kite {
class KTNode;
class KTSprite;
class KTTexture2D;
}  // namespace kite

namespace qvinternal {

// The picture containers shared by players and quests: a container shows a placeholder and a
// loading sprite (tag 1) until the picture arrives, then the picture fitted to its size.
namespace SocialGamingImageNodes {

constexpr int kLoadingTag = 1;

// A new autoreleased container with the placeholder centred in it, when one is given.
kite::KTNode* createContainer(kite::KTSprite* placeholder);
// Replaces the container's children with the texture as a sprite, centred and fitted to the
// container's size (unscaled when the container has no size).
void showTexture(kite::KTNode* container, kite::KTTexture2D* texture);
// Centres the loading sprite in the container with tag 1, when one is given.
void addLoadingSprite(kite::KTNode* container, kite::KTSprite* loadingSprite);
// A failed delivery: the loading sprite leaves every container; the placeholders stay.
void removeLoadingSprites(const std::vector<kite::KTNode*>& containers);

}  // namespace SocialGamingImageNodes

}  // namespace qvinternal
