// The install texts as stored: ten assignments, each in pieces of 64 bytes
// but the last, which holds the remaining 1 to 64.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "evaluation_strings.h"

namespace {

// Joins the pieces of each stored install text and checks both the whole text and where it was
// cut. ReadStoredTexts keeps the length of each piece beside the joined string, because joining
// loses the cuts that the test has to judge.
struct StoredText {
    std::string joined;
    std::vector<std::size_t> pieceLengths;
};

std::vector<StoredText> ReadStoredTexts() {
    std::vector<StoredText> texts;
    // One null pointer ends a text and a second one right after it ends the table: the inner loop
    // stops on the first, and the outer step moves past it to the next text or the end.
    for (const char* const* piece = EvaluationStrings; *piece != nullptr; ++piece) {
        StoredText text;
        for (; *piece != nullptr; ++piece) {
            text.joined += *piece;
            text.pieceLengths.push_back(std::strlen(*piece));
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(EvaluationStrings, HoldsTenAssignmentsCutIntoPiecesOf64Bytes) {
    const std::vector<StoredText> texts = ReadStoredTexts();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0].joined,
              "Veldrin::usage = \"Veldrin[s] uses SAS Integration Technologies to open the SAS data set given by the "
              "path s.\"");
    EXPECT_EQ(texts[0].pieceLengths, (std::vector<std::size_t>{64, 45}));
    EXPECT_EQ(texts[9].joined, "Veldrin::unknownError = \"Unknown error.\"");
    for (const StoredText& text : texts) {
        ASSERT_FALSE(text.pieceLengths.empty());
        // Stops one short of the end, since the last piece may be shorter, as the 45 after 64
        // above.
        for (std::size_t i = 0; i + 1 < text.pieceLengths.size(); ++i) EXPECT_EQ(text.pieceLengths[i], 64u);
        EXPECT_GE(text.pieceLengths.back(), 1u);
        EXPECT_LE(text.pieceLengths.back(), 64u);
        EXPECT_EQ(text.joined.rfind("Veldrin::", 0), 0u) << text.joined;
        EXPECT_EQ(text.joined.back(), '"') << text.joined;
    }
}

}  // namespace
