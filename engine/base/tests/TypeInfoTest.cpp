#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/base/TypeInfo.h"
#include "engine/platform/KTFileUtils.h"

namespace {

TEST(TypeInfoTest, HashesTypeNamesIgnoringCase)
{
    EXPECT_EQ(kite::getHashCodeByString(""), 0u);
    EXPECT_EQ(kite::getHashCodeByString(nullptr), 0u);
    EXPECT_EQ(kite::getHashCodeByString("abc"), 1688251520u);
    EXPECT_EQ(kite::getHashCodeByString("ABC"), kite::getHashCodeByString("abc"));
    EXPECT_NE(kite::getHashCodeByString("abd"), kite::getHashCodeByString("abc"));
}

TEST(TypeInfoTest, FileUtilsReportTheirClassIdentifier)
{
    kite::KTFileUtils* utils = kite::KTFileUtils::sharedFileUtils();
    EXPECT_EQ(utils->getClassTypeInfo(), kite::getHashCodeByString(typeid(kite::KTFileUtils).name()));
    kite::KTFileUtils::purgeFileUtils();
}

} // namespace
