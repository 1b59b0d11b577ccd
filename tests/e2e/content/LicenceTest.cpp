// The notices the content's sources ask for travel with the content.

#include "tests/e2e/content/ContentTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ContentLicences, TheFontNoticeLiesBesideThePack)
{
    namespace fs = std::filesystem;
    const fs::path source = ContentTest::SourceData() / "Licences" / "DejaVu.txt";
    const fs::path shipped = fs::path(FJT_BINARY_DIR) / "DataCommon" / "Licences" / "DejaVu.txt";
    ASSERT_TRUE(fs::exists(fs::path(FJT_BINARY_DIR) / "DataCommon" / "Base.pak"));
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    const std::string notice = ContentTest::ReadFile(source);
    EXPECT_EQ(ContentTest::ReadFile(shipped), notice);
    // The copyright and the permission notice the licence asks to keep in every copy.
    EXPECT_NE(notice.find("Copyright (c) 2003 by Bitstream, Inc."), std::string::npos);
    EXPECT_NE(notice.find("The above copyright and trademark notices and this permission notice shall"),
              std::string::npos);
}
