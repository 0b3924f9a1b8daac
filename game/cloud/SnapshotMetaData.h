#ifndef ASHVALE_CLOUD_SNAPSHOTMETADATA_H
#define ASHVALE_CLOUD_SNAPSHOTMETADATA_H

#include <cstdint>
#include <string>

namespace qvutil {
class CloudStorageSnapshot;
}

namespace ashvale {

// What one save state of the player is: whose, how far, when, from which device and which
// version. Travels as the description text of a cloud snapshot: nine lines (the line form), or,
// read only, nine fields separated by "/" (the slash form).
class SnapshotMetaData
{
public:
    static SnapshotMetaData createEmpty();
    // The metadata of a snapshot's identifier, modification time, play time and description
    // text; the timestamp of the text holds over the modification time.
    static SnapshotMetaData fromDescription(const std::string& snapshotId, int64_t timestamp, int64_t playtime,
                                            const std::string& description);
    static SnapshotMetaData fromSnapshot(qvutil::CloudStorageSnapshot* snapshot);
    // One side of the snapshot's conflict: the local one or the cloud's. The snapshot carries
    // conflict data.
    static SnapshotMetaData fromConflictSnapshot(qvutil::CloudStorageSnapshot* snapshot, bool local);
    // The state on this device, from the player profile and the framework.
    static SnapshotMetaData fromLocal();

    // The line form of the nine fields, each ending with a line feed. A line feed inside a
    // field becomes a blank, so that every field stays on its own line.
    std::string toDescriptionText() const;

    // The rank as this copy shows it. `rankText` holds the words of the copy that wrote it: a rank
    // text of any shipped language reads as this language's text of the same rank; any other text
    // stays as it is.
    std::string displayedRankText() const;

    // A number as written in the description: leading white space, an optional sign, then
    // digits up to the first other byte; 0 without digits. Values beyond 64 bits are clamped.
    static int64_t readNumber(const std::string& text);
    // The same, clamped to 32 bits.
    static int32_t readNumber32(const std::string& text);

    std::string snapshotId;
    std::string description;
    int64_t timestamp;
    int64_t playtime;
    int32_t cloudVersionId;
    std::string installationId;
    int32_t progress;
    std::string playerName;
    int64_t gold;
    std::string rankText;
    std::string deviceName;
    std::string appVersion;

private:
    SnapshotMetaData();
    void readSlashForm();
    void readLineForm();
};

} // namespace ashvale

#endif
