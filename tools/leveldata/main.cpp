// Writes the level, tile, unit and animation data files from the readable sources.
//   ashvale_leveldata CONTENT_FOLDER OUTPUT_FOLDER
//   ashvale_leveldata --frames CONTENT_FOLDER     (lists every sprite frame the data names)
//   ashvale_leveldata --maps CONTENT_FOLDER       (draws every level as text, for review)
//   ashvale_leveldata --keys CONTENT_FOLDER       (lists the text keys the data names)
//   ashvale_leveldata --scripts CONTENT_FOLDER    (lists the mission scripts and their trigger functions)
#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelChecker.h"

#include <cstring>
#include <iostream>

namespace {

// Top row first, odd rows indented half a tile; units show as their player's number ('n' for
// nobody's).
void drawLevels(const ashvale::tools::ContentSet& content)
{
    const ashvale::tools::LevelChecker checker(content.tiles, content.units);
    for (const ashvale::tools::CampaignSource& campaign : content.campaigns) {
        for (const ashvale::tools::LevelSource& level : campaign.levels) {
            std::cout << "level " << level.id << " (campaign " << campaign.id << ") " << level.width << "x"
                      << level.height << ", strength " << checker.strength(level, 0) << " + " << level.moneyDefault
                      << " gold against " << checker.strength(level, 1) << ", sides meet after "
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

} // namespace

int main(int argc, char** argv)
{
    ashvale::tools::ContentSet content;
    if (argc == 3 && std::strcmp(argv[1], "--maps") == 0) {
        if (!content.load(argv[2])) {
            return 1;
        }
        drawLevels(content);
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
        std::cerr << "usage: " << argv[0] << " CONTENT_FOLDER OUTPUT_FOLDER | --frames|--keys|--scripts|--maps CONTENT_FOLDER" << std::endl;
        return 2;
    }
    return content.load(argv[1]) && content.write(argv[2]) ? 0 : 1;
}
