// The messages between the editor and the scanner host: what one side
// writes the other reads back whole, and a cut or oversized message is
// refused instead of read past its end.
#include <gtest/gtest.h>

#include <cstring>

#include "twain/sane_wire.h"

namespace {

using namespace twain::wire;

// Writes each of the three constraint kinds with PutOption and checks that GetOption restores
// every field and consumes exactly the bytes written. Then every proper prefix of the message must
// be refused, down to the empty one.
TEST(SaneWire, DescriptorsReadBackWholeAndCutOnesAreRefused) {
    SANE_String_Const modes[] = {"Gray", "Color", nullptr};
    // As in the SANE standard, the first word counts the words after it; all four words are
    // compared below.
    SANE_Word depths[] = {3, 1, 8, 16};
    SANE_Range range{SANE_FIX(1.0), SANE_FIX(200.0), 0};
    // The size of 6 and the null description check that sizes and null strings survive the trip.
    SANE_Option_Descriptor list{"mode", "Scan mode", nullptr, SANE_TYPE_STRING, SANE_UNIT_NONE, 6,
                                SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_STRING_LIST, {}};
    list.constraint.string_list = modes;
    SANE_Option_Descriptor words = list;
    words.type = SANE_TYPE_INT;
    words.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    words.constraint.word_list = depths;
    SANE_Option_Descriptor ranged = list;
    ranged.type = SANE_TYPE_FIXED;
    ranged.unit = SANE_UNIT_MM;
    ranged.constraint_type = SANE_CONSTRAINT_RANGE;
    ranged.constraint.range = &range;

    // Each variant is copied from list, so name, title, size and cap are shared; only type, unit
    // and constraint differ.
    for (const SANE_Option_Descriptor& d : {list, words, ranged}) {
        SCOPED_TRACE(d.constraint_type);
        Writer w;
        PutOption(w, d);
        const std::string whole = w.Data();
        OwnedOption o;
        Reader r(whole);
        ASSERT_TRUE(GetOption(r, &o));
        EXPECT_TRUE(r.AtEnd());
        const SANE_Option_Descriptor& got = o.descriptor;
        EXPECT_STREQ(got.name, "mode");
        EXPECT_STREQ(got.title, "Scan mode");
        // A null description must come back null, not as an empty string.
        EXPECT_EQ(got.desc, nullptr);
        EXPECT_EQ(got.type, d.type);
        EXPECT_EQ(got.unit, d.unit);
        EXPECT_EQ(got.size, 6);
        EXPECT_EQ(got.cap, d.cap);
        EXPECT_EQ(got.constraint_type, d.constraint_type);
        if (d.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            EXPECT_STREQ(got.constraint.string_list[1], "Color");
            EXPECT_EQ(got.constraint.string_list[2], nullptr);
        } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            EXPECT_EQ(std::vector<SANE_Word>(got.constraint.word_list, got.constraint.word_list + 4),
                      std::vector<SANE_Word>(depths, depths + 4));
        } else {
            EXPECT_EQ(got.constraint.range->max, SANE_FIX(200.0));
        }
        // Every length from 0 to one short of whole; GetOption must check each field's length
        // before reading it.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::string part = whole.substr(0, cut);
            Reader partial(part);
            OwnedOption refused;
            EXPECT_FALSE(GetOption(partial, &refused)) << cut;
        }
    }
}

TEST(SaneWire, OversizedListsValuesAndReadsAreRefused) {
    // A word list longer than any device has.
    Writer words;
    // Built in the descriptor's field order: name, title, description, type, unit, size, cap, then
    // the constraint kind.
    words.Text("x").Text("x").Text("x").U32(SANE_TYPE_INT).U32(SANE_UNIT_NONE).I32(4).I32(0);
    // kMaxList + 1 entries are announced and no words follow; the message must be refused.
    words.U32(SANE_CONSTRAINT_WORD_LIST).U32(kMaxList + 1);
    Reader r1(words.Data());
    OwnedOption o;
    EXPECT_FALSE(GetOption(r1, &o));
    // A value larger than an option may be, and an unknown kind of value.
    Writer big;
    // The size field is one above kMaxValue.
    big.Text("x").Text("x").Text("x").U32(SANE_TYPE_STRING).U32(SANE_UNIT_NONE).I32(int32_t(kMaxValue + 1)).I32(0);
    big.U32(SANE_CONSTRAINT_NONE);
    Reader r2(big.Data());
    EXPECT_FALSE(GetOption(r2, &o));
    Writer kind;
    // Type 77 is none of SANE's value types.
    kind.Text("x").Text("x").Text("x").U32(77).U32(SANE_UNIT_NONE).I32(4).I32(0).U32(SANE_CONSTRAINT_NONE);
    Reader r3(kind.Data());
    EXPECT_FALSE(GetOption(r3, &o));
    // Bytes beyond what was asked for.
    Writer bytes;
    bytes.Bytes("abcdef", 6);
    Reader r4(bytes.Data());
    std::string out;
    // The stored length of 6 exceeds the 5 asked for, so Bytes refuses.
    EXPECT_FALSE(r4.Bytes(&out, 5));
}

}  // namespace
