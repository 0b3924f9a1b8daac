/*
 * Fills the shared menu code's store with this product's frame names, text keys and font sizes.
 * Each record is built in a local variable and handed over whole, so it must be complete before
 * its setter is called. ShellApplication runs this ahead of the first match or the splash scene.
 */
#include "game/scenes/ProductData.h"

#include "game/core/LanguageConfig.h"
#include "game/ui/SharedData.h"

namespace ashvale {

void ProductData::fillSharedData()
{
    valeshare::SharedData* shared = valeshare::SharedData::sharedInstance();

    // No other titles to promote: the empty list keeps the cross-promotion page hidden.
    valeshare::PlayMoreData playMore;
    playMore.plateFrame = "PlayMoreVales_plate";
    playMore.headlineFrame = "PlayMoreVales_plate_headline";
    playMore.headlineTextKey = "T_PLAY_OTHER_VALES";
    shared->setPlayMoreData(playMore);

    valeshare::FactionData factions;
    factions.leftNameKey = "T_MULTIPLAYER_ARMYNAME_SOVIETS";
    factions.rightNameKey = "T_MULTIPLAYER_ARMYNAME_GERMANY";
    factions.tutorialNameKey = "T_CAMPAIGN_TUTORIAL_NAME";
    factions.leftFactionFrame = "FactionSoviet";
    factions.rightFactionFrame = "FactionGerman";
    factions.factionFontSize = LanguageConfig::getFontSize(1);
    factions.tutorialFontSize = LanguageConfig::getFontSize(1);
    shared->setFactionData(factions);

    valeshare::PopupData popup;
    // Both side buttons share one set of frames; only the right one is flagged as flipped, so one
    // picture serves both directions.
    popup.leftNormalFrame = popup.rightNormalFrame = "ButtonRight1Front";
    popup.leftPressedFrame = popup.rightPressedFrame = "ButtonRightPressed1Front";
    popup.leftSelectedFrame = popup.rightSelectedFrame = "ButtonRight1SelectFront";
    popup.flipLeft = false;
    popup.flipRight = true;
    shared->setPopupData(popup);
}

} // namespace ashvale
