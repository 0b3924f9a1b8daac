#pragma once

#include "framework/platform/ServiceOverlay.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvplatform {

// The local game service's own screen, over every scene: a title, a list of rows of two columns
// (a name and its progress or score) shown a page at a time, the page buttons and Done. It takes
// every touch while it is up; Escape and B are Done, the keyboard and the pad move the focus over
// the buttons. Done calls the finish function once (its delegate dismisses it). A screen without
// rows says so in its empty text, so it never shows as a blank page.
class GameServiceScreen : public ServiceOverlay {
public:
    using Row = std::pair<std::string, std::string>;
    using Finish = std::function<void(GameServiceScreen* screen)>;

    static constexpr int kRowsPerPage = 10;

    static GameServiceScreen* create(const std::string& title, const std::vector<Row>& rows, Finish finish,
                                     const std::string& emptyText = "");
    // Shows a screen whose Done goes to the delegate's gameCenterViewControllerDidFinish while the
    // delegate lives (the screen closes itself otherwise). False when it cannot be shown.
    template <class Delegate>
    static bool presentWithDelegate(const std::string& title, const std::vector<Row>& rows,
                                    const std::weak_ptr<Delegate>& delegate, const std::string& emptyText = "")
    {
        GameServiceScreen* screen = create(
            title, rows,
            [delegate](GameServiceScreen* shown) {
                if (auto alive = delegate.lock()) {
                    alive->gameCenterViewControllerDidFinish(shown);
                } else {
                    shown->dismiss();
                }
            },
            emptyText);
        if (screen != nullptr) {
            screen->present();
        }
        return screen != nullptr;
    }
    bool initWithRows(const std::string& title, const std::vector<Row>& rows, Finish finish,
                      const std::string& emptyText = "");

    // Done: the finish function, which dismisses the screen.
    void finishScreen();
    void dismiss();

    int getPage() const { return page; }
    int getPageCount() const;
    void showPage(int index);
    // The texts of the rows on the page shown, each as "name|value".
    std::vector<std::string> getShownRows() const;
    // The line shown in place of the rows when there are none; null otherwise.
    kite::KTLabelTTF* getEmptyLabel() const { return emptyLabel; }
    kite::KTLabelTTF* getDoneButton() const { return doneButton; }
    kite::KTLabelTTF* getNextButton() const { return nextButton; }
    kite::KTLabelTTF* getPreviousButton() const { return previousButton; }

protected:
    void buttonPressed(kite::KTLabelTTF* button) override;
    kite::KTLabelTTF* backButton() const override { return doneButton; }

private:
    std::vector<Row> rows;
    Finish finish;
    int page = 0;
    kite::KTNode* rowLayer = nullptr;
    kite::KTLabelTTF* emptyLabel = nullptr;
    kite::KTLabelTTF* doneButton = nullptr;
    kite::KTLabelTTF* nextButton = nullptr;
    kite::KTLabelTTF* previousButton = nullptr;
};

}  // namespace qvplatform
