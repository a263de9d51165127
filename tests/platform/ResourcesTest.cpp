// Resource paths come from data files (a layout names its pictures, templates and included
// layouts): one that is absolute or climbs out of the data folder reads nothing, even where a
// file of that name exists.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Resources.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

TEST(Resources, APathThatIsAbsoluteOrClimbsOutOfTheDataFolderReadsNothing) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "assets" / "Config");
    for (const char* file : {"assets/Config/Item.json", "outside.json", "assets/inside.json"})
        std::ofstream(dir / file) << R"({"read": true})";
    Resources resources(dir / "assets");
    ASSERT_TRUE(resources.LoadText("Config/Item").has_value()) << "a path inside reads";

    const std::string outside = (dir / "outside").string();
    for (const std::string& path :
         {outside, std::string("../outside"), std::string("Config/../../outside"),
          std::string("Config/../inside"), std::string("./inside"), std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(resources.LoadText(path).has_value());
        EXPECT_EQ(resources.LoadJson(path), nullptr);
    }
}

}  // namespace
}  // namespace pomora
