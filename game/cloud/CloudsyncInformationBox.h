#ifndef ASHVALE_CLOUD_CLOUDSYNCINFORMATIONBOX_H
#define ASHVALE_CLOUD_CLOUDSYNCINFORMATIONBOX_H

#include "engine/base/KTNodeRGBA.h"
#include "game/cloud/SnapshotMetaData.h"

#include <cstdint>
#include <string>

namespace ostrevia {
class StretchBox;
}

namespace ashvale {

class MenuButtonSpriteWithLabel;

enum InfoBoxState : int32_t {
    INFO_BOX_STATE_NONE = 0,
    INFO_BOX_STATE_INFORMATION = 1,
    INFO_BOX_STATE_SYNCING = 2,
    INFO_BOX_STATE_EMPTY = 3
};

// One side of a cloud popup: a title, a translucent frame showing a save's details, a spinner or
// nothing, and the side's action button below. Content changes shrink the old node away and grow
// the new one in.
class CloudsyncInformationBox : public kite::KTNodeRGBA
{
public:
    static CloudsyncInformationBox* create(MenuButtonSpriteWithLabel* button, std::string title);

    CloudsyncInformationBox() = default;
    ~CloudsyncInformationBox() override;

    bool init(MenuButtonSpriteWithLabel* button, std::string title);
    ostrevia::StretchBox* createBackground();

    void showInformation(SnapshotMetaData meta);
    void showSyncing();
    void showEmpty();
    void showSuccess();

    void replaceContentNodeStart(kite::KTNodeRGBA* node);
    void replaceContentNodeFinish();

    void disableButton();
    void enableButton();

    InfoBoxState getState() const { return state; }
    void setState(InfoBoxState value) { state = value; }

    kite::KTNode* getContent() const { return content; }
    kite::KTNode* getOutgoing() const { return outgoing; }
    MenuButtonSpriteWithLabel* getButton() const { return button; }

    // Adds the two sides of a save to `node`, each box showing its metadata. While no cloud save
    // is known the cloud box spins (or stays blank with cloud saving off) and both buttons are off.
    static void showPair(kite::KTNode* node, CloudsyncInformationBox* localBox, const SnapshotMetaData& local,
                         CloudsyncInformationBox* cloudBox, const SnapshotMetaData& cloud);
    // Puts two boxes into `node`, the left one's right edge against the right one's left edge in
    // the middle, tops aligned, with 10 points to spare at either side; sizes the node to fit.
    static void placeSideBySide(kite::KTNode* node, CloudsyncInformationBox* left, CloudsyncInformationBox* right);

    // Hours and minutes of a play time in seconds, at least two digits of hours: 3725 -> "01:02".
    static std::string formatPlaytime(int32_t seconds);
    // The local date of seconds since the epoch in the language's form, then the time as "%R".
    static std::string formatDate(int64_t timestamp);

private:
    void setButtonColors(const kite::ktColor3B& label, const kite::ktColor3B& frame);

    kite::KTNode* content = nullptr;
    kite::KTNode* outgoing = nullptr;
    ostrevia::StretchBox* background = nullptr;
    kite::KTSize size;
    MenuButtonSpriteWithLabel* button = nullptr;
    InfoBoxState state = INFO_BOX_STATE_NONE;
};

} // namespace ashvale

#endif
