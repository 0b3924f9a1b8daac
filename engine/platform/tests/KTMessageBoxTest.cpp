/*
 * Check that message boxes are printed to stdout as title, then text, with null arguments shown as
 * empty, and that repeated DPI queries both return 163.
 */
#include "engine/platform/KTDevice.h"
#include "engine/platform/KTMessageBox.h"

#include <gtest/gtest.h>

namespace kite {
namespace {

TEST(KTMessageBoxTest, HeadlessAlertIsLoggedAndReturns)
{
    ::testing::internal::CaptureStdout();
    KTMessageBox("Saved", "Cloud");
    KTMessageBox(nullptr, nullptr);
    EXPECT_EQ("Kite: Cloud: Saved\nKite: : \n", ::testing::internal::GetCapturedStdout());
}

TEST(KTDeviceTest, DensityIsThePhoneDensityAndStaysTheSame)
{
    int dpi = KTDevice::getDPI();
    EXPECT_EQ(163, dpi);
    EXPECT_EQ(dpi, KTDevice::getDPI());
}

}  // namespace
}  // namespace kite
