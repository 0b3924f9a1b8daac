/*
 * Connects an expansion-file module to its platform backend through plain C functions. The
 * constructor hands the base class a table of the lifecycle functions; the check itself is not in
 * that table and is called directly.
 */
#include "framework/services/expansion/ExpansionFileConnectorObjC.h"

#include "framework/services/expansion/ExpansionFileManager.h"
#include "framework/services/expansion/platform/ExpansionFileManager.h"

namespace qvinternal {

namespace {
// A free function, because the base constructor needs the table before this object's own part
// exists.
PlatformData bridge()
{
    PlatformData data;
    data.kind = PlatformData::kKindObjC;
    data.configure = ExpansionFileManager_configure;
    data.createModule = ExpansionFileManager_createModule;
    data.initModule = ExpansionFileManager_initModule;
    data.disposeModule = ExpansionFileManager_disposeModule;
    return data;
}
}  // namespace

ExpansionFileConnectorObjC::ExpansionFileConnectorObjC(const std::string& moduleIdentifier,
                                                       const std::string& backendType, const std::string& platformClass)
    : ExpansionFileConnector(moduleIdentifier, backendType, platformClass, bridge())
{
}

void ExpansionFileConnectorObjC::checkForExpansionFiles()
{
    ExpansionFileManager_checkForExpansionFiles(moduleIdentifier.c_str());
}

}  // namespace qvinternal
