/*
 * Checks the needle search by feeding it the same content in different ways and comparing the
 * match count and first offset. Content goes in whole through matchesIn, or in pieces through
 * reset, feed and fedMatches. Small cases have their answers written out; larger ones are measured
 * against a plain byte-by-byte count, or against each needle searched alone. Random content comes
 * from generators with fixed seeds.
 */
#include "databin/read/needle_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_builder/sample_archive.h"

namespace databin {
namespace {

using Found = NeedleMatches;

// The length comes from the view and not from a terminator, so zero bytes inside the text are
// searched like others.
ByteView bytesOf(std::string_view text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Only 'A' to 'Z' move, so 'S' (0x53) becomes 's' (0x73), while '[' just past 'Z' and bytes above
// 0x7F stay as they are.
std::uint8_t folded(std::uint8_t b, bool ignoreCase) {
    return ignoreCase && b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b - 'A' + 'a') : b;
}

// Every offset of every needle, one by one: what the search must find.
Found naive(std::string_view content, const std::vector<std::string>& needles, bool ignoreCase = false) {
    Found found;
    for (const std::string& needle : needles) {
        // The bound is written as a sum because content.size() - needle.size() would wrap round
        // for a needle longer than the content. Stepping by one byte, not by the needle's length,
        // is what counts overlapping matches.
        for (std::size_t pos = 0; pos + needle.size() <= content.size(); ++pos) {
            bool equal = true;
            for (std::size_t i = 0; i < needle.size() && equal; ++i) {
                equal = folded(static_cast<std::uint8_t>(content[pos + i]), ignoreCase) ==
                        folded(static_cast<std::uint8_t>(needle[i]), ignoreCase);
            }
            if (!equal) continue;
            ++found.count;
            // Needles are tried one after another, so a later one may match earlier: in "DDS here,
            // OggS there" OggS sets the first offset to 10, then DDS lowers it to 0.
            if (!found.first || pos < *found.first) found.first = pos;
        }
    }
    return found;
}

// Feeds `content` in pieces cut at `cuts` (ascending offsets).
Found inPieces(std::string_view content, const std::vector<std::string>& needles, const std::vector<std::size_t>& cuts,
               bool ignoreCase = false) {
    NeedleSearch search(needles, ignoreCase);
    search.reset();
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        // Two equal cuts, or a cut at 0, feed an empty piece, which must change nothing. A
        // descending cut would make cut - start wrap round.
        search.feed(bytesOf(content.substr(start, cut - start)));
        start = cut;
    }
    // The rest after the last cut; with no cuts this one call feeds the whole content.
    search.feed(bytesOf(content.substr(start)));
    return search.fedMatches();
}

Found whole(std::string_view content, const std::vector<std::string>& needles, bool ignoreCase = false) {
    return NeedleSearch(needles, ignoreCase).matchesIn(bytesOf(content));
}

TEST(NeedleSearch, CountsEveryMatchAndTheFirstOffset) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> needles;
        bool ignoreCase;
        Found expected;
    };
    // "aa" in "aaaa" matches at 0, 1 and 2, hence a count of 3. '[' (0x5B) and '{' (0x7B) differ
    // by the same 0x20 as a letter's two cases, so careless folding would count 2 where 1 is
    // right.
    const Case cases[] = {
        {"none", "abcdef", {"xyz"}, false, {0, std::nullopt}},
        {"one", "the blue sword", {"blue"}, false, {1, 4}},
        {"overlapping", "aaaa", {"aa"}, false, {3, 0}},
        {"at both ends", "swordxxsword", {"sword"}, false, {2, 0}},
        {"case counts", "Sword sword", {"sword"}, false, {1, 6}},
        {"case ignored", "Sword SWORD", {"sWoRd"}, true, {2, 0}},
        {"only ASCII letters fold", "[\x7b", {"{"}, true, {1, 1}},
        {"two needles", "DDS here, OggS there", {"OggS", "DDS"}, false, {2, 0}},
        {"one byte", "a-b-c", {"-"}, false, {2, 1}},
        {"needle longer than the content", "ab", {"abc"}, false, {0, std::nullopt}},
        {"zero bytes", std::string("a\0b\0", 4), {std::string("\0b", 2)}, false, {1, 1}},
        {"empty content", "", {"a"}, false, {0, std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inPieces(c.content, c.needles, {}, c.ignoreCase), c.expected) << c.what;
        EXPECT_EQ(whole(c.content, c.needles, c.ignoreCase), c.expected) << c.what;
        // The reference count is held to the written answers too, since the later tests rely on
        // it.
        EXPECT_EQ(naive(c.content, c.needles, c.ignoreCase), c.expected) << c.what;
    }
}

TEST(NeedleSearch, FindsANeedleAtEveryPlaceAmongLookAlikes) {
    // The filler is full of places that begin and end as the needle does, so every block holds
    // candidates; the needle goes at every offset around the blocks' edges and the content's end.
    std::string filler;
    while (filler.size() < 300) filler += "cxmera_Cam_CAMERb_";
    // Seventeen copies of 18 bytes make 306, cut here to 300, so the last copy is incomplete.
    filler.resize(300);
    for (std::size_t at = 0; at + 6 <= filler.size(); ++at) {
        std::string content = filler;
        // Six bytes replace six, so the content stays 300 long and the needle's distance from the
        // end depends on its offset alone.
        content.replace(at, 6, "CaMera");
        for (const bool ignoreCase : {false, true}) {
            for (const std::string& needle : {std::string("camera"), std::string("CaMera"), std::string("a")}) {
                EXPECT_EQ(whole(content, {needle}, ignoreCase), naive(content, {needle}, ignoreCase))
                    << at << needle << ignoreCase;
            }
        }
        // The filler never spells the whole word in any case, so the planted one is the single
        // match.
        EXPECT_EQ(whole(content, {"camera"}, true), (Found{1, at})) << at;
    }
}

TEST(NeedleSearch, FindsMatchesThatStraddlePieces) {
    // The needles overlap one another: "or" lies inside "sword", and "dxxs" runs from one "sword"
    // into the next. That gives 3 + 4 + 1 = 8 matches, the first at 2. The closing "swor" is a
    // match begun but never completed, which must not count for "sword".
    const std::string content = "xxswordxxsword_swordxswor";
    const std::vector<std::string> needles = {"sword", "or", "dxxs"};
    const Found whole = naive(content, needles);
    // Every single cut, every pair of cuts, and one byte at a time.
    for (std::size_t a = 0; a <= content.size(); ++a) {
        EXPECT_EQ(inPieces(content, needles, {a}), whole) << a;
        for (std::size_t b = a; b <= content.size(); ++b)
            EXPECT_EQ(inPieces(content, needles, {a, b}), whole) << a << b;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < content.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(inPieces(content, needles, everyByte), whole);
    // The content is all lower case, so an exact count of "sword" is the right answer for "SWORD"
    // with case ignored.
    EXPECT_EQ(inPieces(content, {"SWORD"}, everyByte, true), naive(content, {"sword"}));
}

TEST(NeedleSearch, ResetStartsAfreshAndPiecesOfGameDataAgreeWithTheNaiveCount) {
    archive_builder::Rng rng(5);
    const archive_builder::Bytes data = archive_builder::gameLikeContent(rng, 20000);
    const std::string content(data.begin(), data.end());
    // The first two needles are cut from the content itself, so each has at least one match.
    const std::vector<std::string> needles = {content.substr(1000, 3), content.substr(7777, 9), std::string(4, '\0')};
    std::vector<std::size_t> cuts;
    // Each step is at least 1, which keeps the cuts ascending.
    for (std::size_t at = 1; at < content.size(); at += 1 + rng.below(3000)) cuts.push_back(at);
    EXPECT_EQ(inPieces(content, needles, cuts), naive(content, needles));
    EXPECT_EQ(whole(content, needles), naive(content, needles));
    NeedleSearch search({"ab"}, false);
    // This leaves a match of "ab" half done. Without the reset the stream would read "xabab" and
    // count 2; after it, "bab" alone gives 1, at offset 1.
    search.feed(bytesOf("xa"));
    search.reset();
    search.feed(bytesOf("bab"));
    EXPECT_EQ(search.fedMatches(), (Found{1, 1}));  // the "a" before the reset is no part of this content
}

// Each needle searched on its own, the matches added up: what one pass for all must find.
Found eachAlone(std::string_view content, const std::vector<std::string>& needles, bool ignoreCase) {
    Found found;
    for (const std::string& needle : needles) {
        const Found alone = whole(content, {needle}, ignoreCase);
        // A needle without a match has no first offset to pass on. A needle listed twice is
        // searched twice, so its matches are added twice.
        if (alone.first) found.add(*alone.first, alone.count);
    }
    return found;
}

TEST(NeedleSearch, ManyNeedlesInOnePassFindWhatEachFindsAlone) {
    struct Case {
        const char* what;
        std::size_t needleCount;
        std::size_t shortest, longest;
        std::string alphabet;  // of content and needles; empty for every byte
        bool ignoreCase;
    };
    const Case cases[] = {
        {"few letters, overlapping", 12, 1, 4, "ab", false},
        {"text, case ignored", 60, 2, 9, "abcXYZxyzAB", true},
        {"bytes", 300, 1, 12, "", false},
        {"bytes, case ignored", 300, 3, 8, "", true},
        {"a thousand, deep", 1000, 4, 40, "abcd", false},
        {"deeper than the dense rows", 3000, 20, 40, "", false},
    };
    archive_builder::Rng rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto randomByte = [&] {
            return c.alphabet.empty() ? static_cast<char>(rng.below(256)) : c.alphabet[rng.below(c.alphabet.size())];
        };
        std::string content(20000, '\0');
        for (char& byte : content) byte = randomByte();
        std::vector<std::string> needles;
        // A repeated needle counts towards the total, and if the last one is repeated the list
        // ends one longer than needleCount.
        while (needles.size() < c.needleCount) {
            // The reference points into the vector and may dangle once the vector grows, so its
            // last use must come before the push_back below.
            std::string& needle = needles.emplace_back(c.shortest + rng.below(c.longest - c.shortest + 1), '\0');
            for (char& byte : needle) byte = randomByte();
            // Planted: at the start, at the end and anywhere; some needles twice, counted twice.
            const std::size_t at = needles.size() == 1   ? 0
                                   : needles.size() == 2 ? content.size() - needle.size()
                                                         : rng.below(content.size() - needle.size());
            if (rng.below(2) == 0) content.replace(at, needle.size(), needle);
            if (rng.below(20) == 0) needles.push_back(needles.back());
        }
        // Counted only now, from the finished content, because one planted needle may overwrite
        // part of another.
        const Found expected = eachAlone(content, needles, c.ignoreCase);
        // Guards against a case where every search agrees merely because nothing matches.
        ASSERT_GT(expected.count, 0u);
        // The automaton is also run directly from kStart, so its result is compared on its own and
        // not just through NeedleSearch. The returned value is dropped because no further piece
        // follows.
        NeedleMatches automaton;
        (void)NeedleAutomaton(needles, c.ignoreCase).run(NeedleAutomaton::kStart, bytesOf(content), 0, automaton);
        EXPECT_EQ(automaton, expected);
        EXPECT_EQ(whole(content, needles, c.ignoreCase), expected);
        std::vector<std::size_t> cuts;
        // Pieces are at most 50 bytes long, so needles of 20 to 40 bytes often run across an edge.
        for (std::size_t at = 1; at < content.size(); at += 1 + rng.below(50)) cuts.push_back(at);
        EXPECT_EQ(inPieces(content, needles, cuts, c.ignoreCase), expected);
    }
}

TEST(NeedleSearch, Utf16leFormOfText) {
    // The lengths are given because a string built from a bare literal would end at its first zero
    // byte.
    EXPECT_EQ(utf16leOf("Ab"), std::string("A\0b\0", 4));
    EXPECT_EQ(utf16leOf("\xC3\xA9"), std::string("\xE9\0", 2));                    // U+00E9
    EXPECT_EQ(utf16leOf("\xE6\x97\xA5"), std::string("\xE5\x65", 2));              // U+65E5
    // 0x1F600 - 0x10000 is 0xF600; its top ten bits give 0xD800 + 0x3D, its low ten 0xDC00 +
    // 0x200, each unit stored low byte first.
    EXPECT_EQ(utf16leOf("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));  // U+1F600, a surrogate pair
    EXPECT_EQ(utf16leOf("\xFF"), std::string("\xFF\0", 2));                        // no sequence: the byte itself
    EXPECT_EQ(utf16leOf("\xC3"), std::string("\xC3\0", 2));                        // cut short
    EXPECT_EQ(utf16leOf("\xC0\x80"), std::string("\xC0\0\x80\0", 4));              // overlong
}

}  // namespace
}  // namespace databin
