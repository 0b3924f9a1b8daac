/*
 * Both hooks have empty bodies, so calling them changes nothing.
 */
#include "framework/core/FileUtilsHooks.h"

namespace qvinternal {

void installQvFileUtils() {}

void disableFileUtilsDefaultResourcePath() {}

}  // namespace qvinternal
