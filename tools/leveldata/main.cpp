// Writes the level, tile, unit and animation data files from the readable sources.
//   ashvale_leveldata CONTENT_FOLDER OUTPUT_FOLDER
//   ashvale_leveldata --frames CONTENT_FOLDER     (lists every sprite frame the data names)
//   ashvale_leveldata --maps CONTENT_FOLDER [LEVEL]  (draws every level, or one, as text, for review)
//   ashvale_leveldata --picture LEVEL FILE.png CONTENT_FOLDER RESOURCES_FOLDER
//   ashvale_leveldata --picture all FOLDER CONTENT_FOLDER RESOURCES_FOLDER
//                                                 (an overview picture of a level, or of every level
//                                                 as FOLDER/level-ID.png, drawn with the sheets of a
//                                                 built bundle)
//   ashvale_leveldata --keys CONTENT_FOLDER       (lists the text keys the data names)
//   ashvale_leveldata --scripts CONTENT_FOLDER    (lists the mission scripts and their trigger functions)
#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelChecker.h"
#include "tools/leveldata/LevelPicture.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Top row first, odd rows indented half a tile; units show as their player's number ('n' for
// nobody's).
void drawLevels(const ashvale::tools::ContentSet& content, int only)
{
    const ashvale::tools::LevelChecker checker(content.tiles, content.units);
    for (const ashvale::tools::CampaignSource& campaign : content.campaigns) {
        for (const ashvale::tools::LevelSource& level : campaign.levels) {
            if (only != 0 && level.id != only) {
                continue;
            }
            std::cout << "level " << level.id << " (campaign " << campaign.id << ") " << level.width << "x"
                      << level.height << ", strength " << checker.strength(level, 0) << " against "
                      << checker.strength(level, 1)
                      << (campaign.multiplayer ? ", each side with " + std::to_string(level.moneyDefault) + " gold"
                                               : std::string())
                      << ", sides meet after "
                      << checker.meetingDistance(level, 0, 1) << " tiles\n";
            for (int y = level.height - 1; y >= 0; --y) {
                std::string row = (y & 1) ? " " : "";
                for (int x = 0; x < level.width; ++x) {
                    char symbol = content.tiles[static_cast<size_t>(level.tiles[x][y])].symbol;
                    for (const ashvale::LevelDataUnit& unit : level.units) {
                        if (unit.x == x && unit.y == y) {
                            symbol = unit.player < 0 ? 'n' : static_cast<char>('0' + unit.player);
                        }
                    }
                    row += symbol;
                    row += ' ';
                }
                std::cout << row << "\n";
            }
        }
    }
}

const ashvale::tools::LevelSource* findLevel(const ashvale::tools::ContentSet& content, int id)
{
    for (const ashvale::tools::CampaignSource& campaign : content.campaigns) {
        for (const ashvale::tools::LevelSource& level : campaign.levels) {
            if (level.id == id) {
                return &level;
            }
        }
    }
    std::cerr << "there is no level " << id << std::endl;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    ashvale::tools::ContentSet content;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--maps") == 0) {
        const int only = argc == 4 ? std::atoi(argv[3]) : 0;
        if (!content.load(argv[2]) || (only != 0 && findLevel(content, only) == nullptr)) {
            return 1;
        }
        drawLevels(content, only);
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "--picture") == 0) {
        ashvale::tools::LevelPicture picture;
        if (!content.load(argv[4]) || !picture.loadSheets(argv[5])) {
            return 1;
        }
        if (std::strcmp(argv[2], "all") != 0) {
            const ashvale::tools::LevelSource* level = findLevel(content, std::atoi(argv[2]));
            return level != nullptr && picture.draw(content, *level, argv[3]) ? 0 : 1;
        }
        for (const ashvale::tools::CampaignSource& campaign : content.campaigns) {
            for (const ashvale::tools::LevelSource& level : campaign.levels) {
                if (!picture.draw(content, level, std::string(argv[3]) + "/level-" + std::to_string(level.id) + ".png")) {
                    return 1;
                }
            }
        }
        return 0;
    }
    if (argc == 3 && argv[1][0] == '-') {
        const std::string option = argv[1];
        if (option != "--frames" && option != "--keys" && option != "--scripts") {
            std::cerr << "unknown option " << option << std::endl;
            return 2;
        }
        if (!content.load(argv[2])) {
            return 1;
        }
        const std::vector<std::string> lines = option == "--frames" ? content.frameNames()
                                               : option == "--keys" ? content.textKeys()
                                                                    : content.scriptFunctions();
        for (const std::string& line : lines) {
            std::cout << line << "\n";
        }
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " CONTENT_FOLDER OUTPUT_FOLDER | --frames|--keys|--scripts|--maps CONTENT_FOLDER"
                  << " | --picture LEVEL|all FILE.png|FOLDER CONTENT_FOLDER RESOURCES_FOLDER" << std::endl;
        return 2;
    }
    return content.load(argv[1]) && content.write(argv[2]) ? 0 : 1;
}
