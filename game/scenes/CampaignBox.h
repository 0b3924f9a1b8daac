#ifndef ASHVALE_SCENES_CAMPAIGNBOX_H
#define ASHVALE_SCENES_CAMPAIGNBOX_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/KTSprite.h"
#include "game/model/CampaignData.h"
#include "game/model/GameMode.h"
#include "game/scenes/LevelPopupBase.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

class AbstractLevelSelectionScene;
class ControlHandler;
class LevelButton;
class MenuButton;
class PlayMoreButton;
class Popup;

// One page of the campaign pager: a plate with the campaign's header, title, picture and
// description and a row of up to five level buttons. A level button opens the level popup on the
// plate; its result continues, starts or restarts the level through the scene. The box decides
// which buttons are locked, which wobble and which plays the unlock animation. The
// cross-promotion box shows one button per entry of the shared cross-promotion list instead.
class CampaignBox : public kite::KTSprite {
public:
    static constexpr size_t kMaxLevelButtons = 5;
    static constexpr float kButtonRowY = 48.0f;
    static constexpr float kLowButtonRowY = 25.0f;

    CampaignBox();
    ~CampaignBox() override;

    static CampaignBox* createWithData(const CampaignData& campaign, AbstractLevelSelectionScene* scene,
                                       int levelToAnimate);
    static CampaignBox* createPlayMore(AbstractLevelSelectionScene* scene);
    bool initWithData(const CampaignData& campaign, AbstractLevelSelectionScene* scene, int levelToAnimate);
    bool initPlayMore(AbstractLevelSelectionScene* scene);

    void onLevelButtonClicked(MenuButton* button);
    void onPopupResult(LevelPopupResult result);
    void onFocusGained(bool fromRight);
    void onFocusLost();
    void startButtonActions();
    void stopButtonActions();
    void startControlHandler();
    void stopControlHandler();
    void startPopupControlHandler(bool fromBox);
    void stopPopupControlHandler();
    void startControlHandlerForPopup();
    void stopControlHandlerForPopup(bool removeSceneDelegate);
    void onMoveUp();
    void onMoveLeft();
    void onMoveRight();
    bool isPopupOpen();
    void closePopup();
    void openFirstPopup();
    void unlockLevelAnimated();
    void onCheatButtonClicked();
    int getCampaignId() const { return campaign.id; }
    void playPlayMoreAnimation(kite::KTObject* button);

    void update(float dt) override;
    void onEnter() override;
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;

    const std::vector<LevelButton*>& getLevelButtons() const { return levelButtons; }
    const std::vector<PlayMoreButton*>& getPlayMoreButtons() const { return playMoreButtons; }
    LevelPopupBase* getLevelPopup() const { return levelPopup; }
    Popup* getConfirmPopup() const { return confirmPopup; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    bool isFocused() const { return focused; }
    int getUnlockIndex() const { return unlockIndex; }
    const CampaignData& getCampaign() const { return campaign; }

    // The campaign's description for its picture: left of the side's mark and within the picture's
    // height, smaller where a language's words are longer.
    static kite::KTLabelTTF* describe(const std::string& textKey, const kite::KTSize& picture);

private:
    bool isCampaignLocked() const;
    bool isLevelLocked(int levelId) const;
    bool shouldWobble(int levelId, bool unlocked, int count) const;
    void addTitle(kite::KTSprite* header, const std::string& titleKey, bool alwaysScroll);
    void createControlHandler();
    void releasePopup();
    void displayConfirmPopup(int levelId);
    void restartCurrentLevel();
    void onConfirmCanceled();
    // The confirmation's suspend callback takes no argument: it removes the scene's delegate,
    // which the confirmation's removal puts back.
    void stopControlHandlerForConfirm();
    bool isControllerConnected() const;

    std::vector<LevelButton*> levelButtons;
    std::vector<PlayMoreButton*> playMoreButtons;
    AbstractLevelSelectionScene* scene = nullptr;
    LevelPopupBase* levelPopup = nullptr;
    CampaignData campaign;
    int32_t confirmLevelId = 0;
    int32_t unlockIndex = -1;
    bool focused = false;
    bool openFromStart = false;
    bool pagedAway = false;
    Popup* confirmPopup = nullptr;
    ControlHandler* controlHandler = nullptr;
};

} // namespace ashvale

#endif
