/*
 * Builds the help content for the controls: the pad's picture on top, a heading below it and two
 * columns of key descriptions at the bottom. The rows come from keyRows(), which names keys
 * through keyName() and takes its texts from the current language. initHelp() then stacks
 * everything from the bottom upwards and sets the node's size to match. The texts are read once,
 * so a language change needs a new node.
 */
#include "game/hud/ControlsHelpNode.h"

#include <algorithm>
#include <cctype>

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/hud/ControllerPopupNode.h"
#include "game/match/GameScene.h"

namespace ashvale {

namespace {

std::string text(const char* key)
{
    return qvutil::Language::getString(key);
}


} // namespace

ControlsHelpNode* ControlsHelpNode::create()
{
    auto* node = new ControlsHelpNode();
    if (!node->initHelp()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

std::string ControlsHelpNode::keyName(kite::ktKeypadCode key)
{
    switch (key) {
    case kite::kKTKeyTab:
        return "Tab";
    case kite::kKTKeyReturn:
        return "Enter";
    case kite::kKTKeyEscape:
        return "Esc";
    case ' ':
        return text("T_KEYS_SPACE");
    default:
        // The mask keeps the value within 0 to 127, a range toupper accepts: 'e' becomes "E". Keys
        // without a printable letter need a case of their own above.
        return std::string(1, static_cast<char>(std::toupper(key & 0x7f)));
    }
}

// The order decides the layout, as initHelp() fills the first column before the second: of these
// 11 rows the first six stand on the left.
std::vector<std::string> ControlsHelpNode::keyRows()
{
    const std::string separator = ": ";
    return {
        text("T_KEYS_ARROWS") + separator + text("T_CONTROLLER_MOVE_CURSOR"),
        keyName(kite::kKTKeyReturn) + separator + text("T_CONTROLLER_CONFIRM1") + "/" + text("T_CONTROLLER_CONFIRM2"),
        keyName(GameScene::kKeyActions) + separator + text("T_CONTROLLER_SPECIAL_ABILITY"),
        keyName(kite::kKTKeyEscape) + separator + text("T_CONTROLLER_DESELECT1") + "/" + text("T_CONTROLLER_MENU"),
        keyName(GameScene::kKeyEndTurn) + separator + text("T_CONTROLLER_END_TURN"),
        keyName(GameScene::kKeyNextUnit) + separator + text("T_CONTROLLER_NEXT_UNIT"),
        keyName(GameScene::kKeyNextBase) + separator + text("T_CONTROLLER_NEXT_BASE"),
        "F11" + separator + text("T_KEYS_FULLSCREEN"),
        "+/-, " + text("T_KEYS_WHEEL") + separator + text("T_CONTROLLER_ZOOM"),
        text("T_KEYS_DRAG") + separator + text("T_CONTROLLER_MOVE_CAMERA"),
        text("T_KEYS_CLICK") + separator + text("T_CONTROLLER_CONFIRM1") + "/" + text("T_CONTROLLER_CONFIRM2"),
    };
}

bool ControlsHelpNode::initHelp()
{
    if (!KTNode::init()) {
        return false;
    }
    // Created first because its width sets the width of the whole layout. The member is a plain
    // pointer; the picture lives on as a child of this node once it is added below.
    padPicture = ControllerPopupNode::create();
    if (padPicture == nullptr) {
        return false;
    }
    const float width = padPicture->getContentSize().width;
    // Two columns and one gap fill the picture's width: 206 points give two columns of 100.
    const float columnWidth = (width - kGap) / 2.0f;
    kite::KTLabelTTF* heading =
        ControllerPopupNode::createLabel(text("T_KEYS_TITLE"), kite::kKTTextAlignmentCenter, width);
    std::vector<kite::KTLabelTTF*> rows;
    float rowHeight = 0.0f;
    for (const std::string& row : keyRows()) {
        rows.push_back(ControllerPopupNode::createLabel(row, kite::kKTTextAlignmentLeft, columnWidth));
        // The tallest row sets the height of all, so the lines of both columns stay level.
        rowHeight = std::max(rowHeight, rows.back()->getContentSize().height);
    }
    // From the bottom: the rows, the heading, the picture. The first column holds the odd row.
    const size_t rowsPerColumn = (rows.size() + 1) / 2;
    const float rowsHeight = rowHeight * float(rowsPerColumn);
    for (size_t index = 0; index < rows.size(); ++index) {
        const size_t line = index % rowsPerColumn;
        const float x = index < rowsPerColumn ? 0.0f : columnWidth + kGap;
        rows[index]->setPosition(kite::KTPoint(x, rowsHeight - (float(line) + 0.5f) * rowHeight));
        addChild(rows[index]);
    }
    const float headingHeight = heading->getContentSize().height;
    heading->setPosition(kite::KTPoint(width / 2.0f, rowsHeight + kLineGap + headingHeight / 2.0f));
    addChild(heading);
    const float pictureBottom = rowsHeight + kLineGap + headingHeight + kLineGap;
    padPicture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    padPicture->setPosition(kite::KTPoint(0.0f, pictureBottom));
    addChild(padPicture);
    // The parent sees the full extent only through this size; adding children does not enlarge a
    // node.
    setContentSize(kite::KTSize(width, pictureBottom + padPicture->getContentSize().height));
    return true;
}

} // namespace ashvale
