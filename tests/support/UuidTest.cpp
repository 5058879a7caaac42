/*
 * Checks the text form of identifiers in both directions: parsing accepts either case and yields
 * nothing for bad text, writing uses upper case, and comparing values agrees with comparing texts.
 */
#include "support/Uuid.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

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
    // Covers empty, short, long, a space for a hyphen, a non-hex digit, braces and missing
    // hyphens. The braced text has exactly 36 characters, so a length check alone would accept it.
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
        // insert() reports false for a duplicate.
        EXPECT_TRUE(seen.insert(id).second);
    }
}

// The document writes its corner table in identifier order and promises the order of the texts.
TEST(Uuid, OrdersLikeItsText) {
    // Single set bits in different groups expose a wrong byte order, and the values starting with
    // 80 and FF would sort first if compared as signed.
    std::vector<Uuid> ids;
    for (const char* text : {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0100-000000000000",
                             "00000001-0000-0000-0000-000000000000", "80000000-0000-0000-0000-000000000000",
                             "FF000000-0000-0000-0000-000000000000"})
        ids.push_back(*Uuid::parse(text));
    for (int i = 0; i < 200; ++i)
        ids.push_back(Uuid::make());
    // Every ordered pair is compared, each identifier with itself included.
    for (const Uuid& a : ids)
        for (const Uuid& b : ids) {
            EXPECT_EQ(a < b, a.text() < b.text());
            EXPECT_EQ(a == b, a.text() == b.text());
        }
}

} // namespace
} // namespace velmo
