// Resource lookup: types compare without regard to case, ids exactly, empty entries are absent.
#include <gtest/gtest.h>

#include "base/Resources.h"

TEST(Resources, FindsByCaseInsensitiveTypeAndExactId) {
    static const std::uint8_t directory[] = "<resource/>";
    static const std::uint8_t bank[] = {'C', 'c', 'n', 'K'};
    const ResourceEntry table[] = {
        {"xRes", 101, directory, sizeof directory},
        {"xDat", 103, bank, sizeof bank},
        {"xDat", 102, bank, 0},  // an archive nobody built yet
    };
    installResources(table, 3);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(findResource("XDAT", 103, &data, &size));
    EXPECT_EQ(data, bank);
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(findResource("xres", 101, &data, &size));
    EXPECT_FALSE(findResource("xDat", 101, &data, &size));
    EXPECT_FALSE(findResource("xDa", 103, &data, &size));
    EXPECT_FALSE(findResource("xDat", 102, &data, &size));
    installResources(nullptr, 0);
    EXPECT_FALSE(findResource("xDat", 103, &data, &size));
}
