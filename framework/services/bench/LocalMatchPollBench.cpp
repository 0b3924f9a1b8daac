/*
 * Times repeated polls of a folder whose match files stay the same. The files are written to a new
 * temporary folder, a local backend is pointed at it and logged in, and the folder is deleted
 * afterwards.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "framework/core/Framework.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

namespace qvplatform {
namespace {

// The look at the shared match folder that a signed-in copy makes every second: 100 match files of
// its player, none changed since the last look.
void BM_LocalMatchPollOfUnchangedFiles(benchmark::State& state)
{
    qvutil::Framework::startup();
    std::string pattern = (std::filesystem::temp_directory_path() / "qvmatchbench-XXXXXX").string();
    // mkdtemp() overwrites the six X characters in place, so it needs a writable string.
    const std::string folder = std::string(mkdtemp(&pattern[0])) + "/";
    const int matches = static_cast<int>(state.range(0));
    for (int index = 0; index < matches; ++index) {
        LocalMatchFile match;
        match.matchId = "bench" + std::to_string(index);
        match.revision = 3;
        match.status = LocalMatchFile::STATUS_ACTIVE;
        // "L:me" is also the identity set on the backend below, which makes each file a match of
        // the signed-in player.
        match.participants = {{"p0", "L:me", "Me", 1, 2}, {"p1", "L:other", "Other", 2, 2}};
        match.data.assign(20000, 'x');
        match.write(folder);
    }
    MultiplayerBackendLocal backend;
    backend.initWithModuleIdentifier("Bench", {});
    backend.setMatchFolder(folder);
    backend.setIdentity({"L:me", "Me"});
    backend.login();
    // The first poll meets the files as new, so it stays outside the timed loop.
    backend.poll();
    for (auto _ : state) {
        backend.poll();
    }
    backend.dispose();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LocalMatchPollOfUnchangedFiles)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvplatform
