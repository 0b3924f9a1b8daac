#pragma once

namespace qvinternal {

// The framework's file-utility hooks. The engine's own file utilities serve this platform as they
// are, so both hooks leave them in force.
void installQvFileUtils();
void disableFileUtilsDefaultResourcePath();

}  // namespace qvinternal
