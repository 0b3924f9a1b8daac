#ifndef ASHVALE_SCENES_SPLASHSCENE_H
#define ASHVALE_SCENES_SPLASHSCENE_H

#include <memory>
#include <string>

#include "game/match/MyMultiplayerDelegate.h"
#include "game/scenes/LoadingScene.h"

namespace kite {
class KTObject;
} // namespace kite

namespace ashvale {

// The first scene: the maker's logo on white with a loading line while the program comes up one
// step per frame (text tables, services and configuration, sounds, every sheet, level data and
// the profile); after at least 2.5 s it fades over to the main menu, or to a pending online match.
// The online service is asked for that match once its sign-in has answered, which it does after
// reading the match folder; a sign-in that keeps the splash waiting longer than kSignInWait is
// not waited for.
class SplashScene : public LoadingScene {
public:
    // The shortest time the logo stands, in seconds of summed frame steps.
    static constexpr float kMinimumDuration = 2.5f;
    // How much longer than that the logo waits for the online service's sign-in, at most.
    static constexpr float kSignInWait = 5.0f;
    // Steps of the state counter; 4 is never set.
    enum Step { STEP_START = 0, STEP_TEXT = 1, STEP_SERVICES = 2, STEP_SOUND = 3, STEP_SHEETS = 5, STEP_DATA = 6,
                STEP_LEAVE = 7, STEP_STARTED = 8 };

    static SplashScene* create();

    bool init() override;
    virtual void initLoadingUi();
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void switchBg();

    float getElapsedTime() const { return elapsedTime; }

    // Applies a configuration property list to the profile and the special rewards; anything but
    // a dictionary changes nothing. It uses no scene, so answers may come after the splash is gone.
    static void receiveGameConfigData(kite::KTObject* data);
    // The remote configuration's address: ASHVALE_CONFIG_URL when it is an https address, else none.
    static std::string remoteConfigUrl();

    ~SplashScene() override;

private:
    // Notes the online service's answer to the start-up sign-in.
    struct SignInWatch : public MyMultiplayerDelegate {
        bool answered = false;
        void onLoginSuccess(const std::string&, Participant*) override { answered = true; }
        void onLoginFailed(const std::string&) override { answered = true; }
    };

    SplashScene() = default;

    void loadServices();
    void loadDataAndProfile();
    void leave();

    float elapsedTime = 0.0f;
    std::unique_ptr<SignInWatch> signIn;
};

} // namespace ashvale

#endif
