#include "support/Uuid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmo {
namespace {

TEST(Uuid, WritesUpperCaseAndReadsEitherCase) {
    const auto id = Uuid::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), id);
    EXPECT_EQ(Uuid::parse("3F2504e0-4f89-11D3-9A0C-0305e82c3301"), id);
}

TEST(Uuid, RefusesTextThatIsNotAUuid) {
    for (std::string_view bad : {"", "3F2504E0-4F89-11D3-9A0C-0305E82C330", "3F2504E0-4F89-11D3-9A0C-0305E82C33011",
                                 "3F2504E0 4F89-11D3-9A0C-0305E82C3301", "3F2504E0-4F89-11D3-9A0C-0305E82C33G1",
                                 "{3F2504E0-4F89-11D3-9A0C-0305E82C33}", "3F2504E04F8911D39A0C0305E82C330100"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    // An embedded terminator must not cut the text short.
    EXPECT_FALSE(Uuid::parse(std::string_view("3F2504E0-4F89-11D3-9A0C-0305E82C330\0", 36)));
}

TEST(Uuid, MakesDistinctIdentifiersThatRoundTrip) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = Uuid::make();
        EXPECT_FALSE(id.null());
        EXPECT_EQ(Uuid::parse(id.text()), id);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

} // namespace
} // namespace velmo
