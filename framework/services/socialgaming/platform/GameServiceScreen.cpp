/*
 * Builds and runs a paged two-column list as an overlay. create() makes the screen, initWithRows()
 * lays out the fixed parts, and showPage() rebuilds the row layer for each page. The page buttons
 * lead back into showPage(), while Done goes through finishScreen() to the finish function, which
 * is expected to call dismiss().
 */
#include "framework/services/socialgaming/platform/GameServiceScreen.h"

#include "engine/base/KTDirector.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"

#include <algorithm>

namespace qvplatform {

namespace {

// Points kept free between a row's name and its value.
constexpr float kColumnGap = 8.0f;

// The anchor decides the side from which the text grows: 0 puts its left end at the position, 1
// its right end. Names and values can so line up at opposite edges whatever their length.
kite::KTLabelTTF* addAnchoredLabel(kite::KTNode* parent, const std::string& text, float size, kite::KTPoint position,
                                   float anchorX)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), GameServiceScreen::kFontName, size);
    label->setAnchorPoint(kite::KTPoint(anchorX, 0.5f));
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

}  // namespace

GameServiceScreen* GameServiceScreen::create(const std::string& title, const std::vector<Row>& rows, Finish finish,
                                             const std::string& emptyText)
{
    if (kite::KTDirector::sharedDirector()->getOpenGLView() == nullptr) {
        qvutil::logError("No window to show the game service's " + title + " screen in");
        return nullptr;
    }
    // Until autorelease() the screen belongs to this function, which is why a failed init deletes
    // it directly. Afterwards the caller gets it unowned and has to present or retain it.
    auto* screen = new GameServiceScreen();
    if (!screen->initWithRows(title, rows, std::move(finish), emptyText)) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

bool GameServiceScreen::initWithRows(const std::string& title, const std::vector<Row>& list, Finish done,
                                     const std::string& emptyText)
{
    if (!initOverlay(kite::ktColor4B{20, 24, 30, 235})) {
        return false;
    }
    rows = list;
    finish = std::move(done);
    const kite::KTSize& size = getContentSize();
    addLabel(this, title, 20.0f, kite::KTPoint(size.width / 2, size.height - 24.0f));
    rowLayer = kite::KTNode::create();
    addChild(rowLayer);
    if (rows.empty() && !emptyText.empty()) {
        // Wrapped within the page: a sentence in German or Russian is wider than a small window.
        emptyLabel = kite::KTLabelTTF::create(emptyText.c_str(), kFontName, 16.0f,
                                              kite::KTSize(size.width - 80.0f, 0.0f), kite::kKTTextAlignmentCenter);
        emptyLabel->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
        addChild(emptyLabel);
    }
    // Done first: it has the focus, so A closes the screen as B does.
    doneButton = addButton(this, qvutil::Language::getString("T_GAMESERVICE_DONE"), 18.0f,
                           kite::KTPoint(size.width - 40.0f, size.height - 24.0f));
    previousButton = addButton(this, "<", 22.0f, kite::KTPoint(size.width * 0.4f, 18.0f));
    nextButton = addButton(this, ">", 22.0f, kite::KTPoint(size.width * 0.6f, 18.0f));
    // Comes last because showPage() uses the row layer and both page buttons.
    showPage(0);
    return true;
}

int GameServiceScreen::getPageCount() const
{
    // Rounds up: 23 rows at 10 a page give (23 + 9) / 10 = 3 pages, 10 rows give 1. An empty list
    // still counts as one page, which keeps the clamp in showPage() valid.
    return std::max<int>(1, (static_cast<int>(rows.size()) + kRowsPerPage - 1) / kRowsPerPage);
}

void GameServiceScreen::showPage(int index)
{
    page = std::clamp(index, 0, getPageCount() - 1);
    rowLayer->removeAllChildrenWithCleanup(true);
    const kite::KTSize& size = getContentSize();
    // For a height of 320 the first row is at 264 and the step is 22.4, so the tenth row is at
    // 62.4, above the page buttons.
    const float top = size.height - 56.0f;
    const float step = (top - 40.0f) / kRowsPerPage;
    const size_t first = static_cast<size_t>(page) * kRowsPerPage;
    for (size_t i = first; i < rows.size() && i < first + kRowsPerPage; ++i) {
        const float y = top - static_cast<float>(i - first) * step;
        kite::KTLabelTTF* name = addAnchoredLabel(rowLayer, rows[i].first, 12.0f, kite::KTPoint(20.0f, y), 0.0f);
        kite::KTLabelTTF* value =
            addAnchoredLabel(rowLayer, rows[i].second, 12.0f, kite::KTPoint(size.width - 20.0f, y), 1.0f);
        // A long name (a Russian achievement's) narrows to end before its row's value.
        const float room = size.width - 20.0f - value->getContentSize().width - kColumnGap - 20.0f;
        // With a width of 480 and a value 60 wide, the room is 372. A name 465 wide is scaled by
        // 0.8 and ends at 392, 8 points before the value. If the value leaves no room, the name
        // keeps its width.
        const float width = name->getContentSize().width;
        if (width > room && room > 0.0f) {
            name->setScaleX(room / width);
        }
    }
    previousButton->setVisible(page > 0);
    nextButton->setVisible(page + 1 < getPageCount());
    // Follows the visibility changes, since the focused page button may just have been hidden.
    refreshFocus();
}

std::vector<std::string> GameServiceScreen::getShownRows() const
{
    std::vector<std::string> shown;
    const size_t first = static_cast<size_t>(page) * kRowsPerPage;
    for (size_t i = first; i < rows.size() && i < first + kRowsPerPage; ++i) {
        shown.push_back(rows[i].first + "|" + rows[i].second);
    }
    return shown;
}

void GameServiceScreen::finishScreen()
{
    // Taking the function out of the member first makes a second call, even one from inside the
    // finish function, return without effect.
    Finish done = std::move(finish);
    finish = nullptr;
    if (!done) {
        return;
    }
    // Kept alive until the finish function has run: dismissing drops the last reference.
    retain();
    done(this);
    release();
}

void GameServiceScreen::dismiss()
{
    removeFromParentAndCleanup(true);
}

void GameServiceScreen::buttonPressed(kite::KTLabelTTF* button)
{
    if (button == doneButton) {
        finishScreen();
    } else {
        // A button that is neither Done nor next counts as previous; showPage() clamps the index
        // at both ends.
        showPage(page + (button == nextButton ? 1 : -1));
    }
}

}  // namespace qvplatform
