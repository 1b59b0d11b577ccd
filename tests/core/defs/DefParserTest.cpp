/*
 * Feeds texts to the definition parser and checks the trees, the faults and the limits that come
 * out. Most tests parse from memory; those on the DefIncludes fixture first write packed or loose
 * files and then load them by path, since includes are looked up in the archives. Two kinds of
 * failure are kept apart: an ordinary fault ends the parse but leaves what was read before it,
 * while nesting past the bound refuses the whole file. Where a name comes twice the first one
 * wins, and several tests use that to show the order in which things were read.
 */
#include "core/defs/DefNode.h"
#include "core/defs/DefParser.h"
#include "tests/core/defs/DefTestUtil.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <string>

using DefinitionBlock::CDefNodeRef;

namespace {

using DefTest::Parse;

// The number is a double so that it holds every 32-bit integer exactly, 4294967295 included; it is
// cast to the payload's own type before the comparison.
struct STypingCase {
    const char* text;
    std::int32_t kind;
    double number; // expected numeric payload when not a string
    const char* string;
};

} // namespace

TEST(DefParser, ValueTyping)
{
    // The spelling alone picks the kind. Plain or plus-signed digits are unsigned, a leading minus
    // makes them signed, and a point makes a float. An exponent counts only after a point: "1.5e3"
    // is 1500, but "1e5" is the signed integer 1. A lone sign or "E" reads as 0, and "1.2.3" stops
    // at the second point. Quotes make even digits a string.
    const STypingCase cases[] = {
        {"12", SParamValue::kUInt32, 12, nullptr},
        {"\"12\"", SParamValue::kString, 0, "12"},
        {"-12", SParamValue::kInt32, -12, nullptr},
        {"+12", SParamValue::kUInt32, 12, nullptr},
        {"1.", SParamValue::kFloat, 1.0, nullptr},
        {".5", SParamValue::kFloat, 0.5, nullptr},
        {"1e5", SParamValue::kInt32, 1, nullptr},
        {"E", SParamValue::kInt32, 0, nullptr},
        {"-", SParamValue::kInt32, 0, nullptr},
        {"+", SParamValue::kUInt32, 0, nullptr},
        {"1.2.3", SParamValue::kFloat, 1.2f, nullptr},
        {"1.5e3", SParamValue::kFloat, 1500, nullptr},
        {"-2.5", SParamValue::kFloat, -2.5, nullptr},
        {"4294967295", SParamValue::kUInt32, 4294967295.0, nullptr},
        {"abc", SParamValue::kString, 0, "abc"},
        {"a*b", SParamValue::kString, 0, "a*b"},
        {"a/b", SParamValue::kString, 0, "a/b"},
    };
    for (const STypingCase& c : cases) {
        SCOPED_TRACE(c.text);
        CDefNodeRef ref = Parse(std::string("*K ") + c.text + "\n");
        const SParamValue* value = ref.GetNode()->GetParams().Find("K");
        // Must stop the test here, as the pointer is read right below.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind, c.kind);
        switch (c.kind) {
        case SParamValue::kUInt32: EXPECT_EQ(value->u32, static_cast<std::uint32_t>(c.number)); break;
        case SParamValue::kInt32: EXPECT_EQ(value->i32, static_cast<std::int32_t>(c.number)); break;
        case SParamValue::kFloat: EXPECT_FLOAT_EQ(value->f32, static_cast<float>(c.number)); break;
        default: EXPECT_STREQ(value->GetStringOr(nullptr), c.string); break;
        }
    }
}

TEST(DefParser, CommentsQuotesAndLineEnds)
{
    // Inside quotes a double slash is text; outside it cuts the value even with no blank before
    // it. A quote left open runs to the end of its line only, so Next is still read. Braces end a
    // key without blanks around them.
    CDefNodeRef ref = Parse("// header\n"
                            "*Url \"http://x//y\"\n"
                            "*Path a//comment here\n"
                            "*Open \"no closing quote // kept\n"
                            "*Next 3 // trailing\n"
                            "*Key{*Inner 1}\n");
    EXPECT_STREQ(ref.GetString("Url", ""), "http://x//y");
    EXPECT_STREQ(ref.GetString("Path", ""), "a");
    EXPECT_STREQ(ref.GetString("Open", ""), "no closing quote // kept");
    EXPECT_EQ(ref.GetUInt("Next", 0), 3u);
    EXPECT_EQ(ref.GetChild("Key").GetUInt("Inner", 0), 1u);
}

TEST(DefParser, EmptyAndBlankFiles)
{
    CDefNodeRef ref;
    // A text of length zero fails to load, unlike a text with only blanks and comments, which
    // gives a root with nothing in it.
    EXPECT_FALSE(ref.LoadDefFromMemory("empty.def", "", 0, -1));
    EXPECT_TRUE(ref.IsEmpty());

    CDefNodeRef blank = Parse("  \t\r\n// only a comment\n\n");
    ASSERT_FALSE(blank.IsEmpty());
    EXPECT_EQ(blank.GetChildCount(), 0u);
    EXPECT_EQ(blank.GetNode()->GetParams().GetCount(), 0u);
}

TEST(DefParser, FirstValueAndFirstBlockWin)
{
    // The second B is dropped whole, not merged into the first, which is why Y is missing as well
    // as X staying 1.
    CDefNodeRef ref = Parse("*A 1\n*A 2\n*B { *X 1 }\n*B { *X 2 *Y 3 }\n");
    EXPECT_EQ(ref.GetUInt("A", 0), 1u);
    EXPECT_EQ(ref.GetChild("B").GetUInt("X", 0), 1u);
    EXPECT_FALSE(ref.GetChild("B").HasParam("Y"));
}

TEST(DefParser, FaultsStopTheParseButKeepWhatWasRead)
{
    // A second value on a line has no key: the parse ends there.
    CDefNodeRef twoValues = Parse("*A 1 2\n*B 3\n");
    EXPECT_EQ(twoValues.GetUInt("A", 0), 1u);
    EXPECT_FALSE(twoValues.HasParam("B"));

    // A closing brace with no block open is a fault too, so B after it is not read.
    CDefNodeRef strayBrace = Parse("*A 1\n}\n*B 2\n");
    EXPECT_EQ(strayBrace.GetUInt("A", 0), 1u);
    EXPECT_FALSE(strayBrace.HasParam("B"));

    // Running out of text with blocks still open loses nothing: both the block and the one inside
    // it stay in the tree.
    CDefNodeRef unclosed = Parse("*A { *X 1 { *Y 2 ");
    EXPECT_EQ(unclosed.GetChild("A").GetUInt("X", 0), 1u);
    EXPECT_EQ(unclosed.GetChild("A").GetChildAt(0).GetUInt("Y", 0), 2u);
}

TEST(DefParser, BlocksNamedUnnamedAndPendingKeys)
{
    // Dangling has no value when its block closes, and the key stays pending across that brace.
    // The block with Z therefore becomes a named child of the root, leaving two unnamed blocks,
    // not three.
    CDefNodeRef ref = Parse("*Named\n{\n *V 1\n}\n{ *I 0 }\n{ *I 1 }\n*Outer { *Dangling }\n{ *Z 9 }\n");
    EXPECT_EQ(ref.GetChild("Named").GetUInt("V", 0), 1u);
    // The key left without a value inside Outer names the next block opened.
    ASSERT_EQ(ref.GetChildCount(), 2u);
    EXPECT_EQ(ref.GetChildAt(0).GetUInt("I", 7), 0u);
    EXPECT_EQ(ref.GetChildAt(1).GetUInt("I", 7), 1u);
    EXPECT_EQ(ref.GetChild("Dangling").GetUInt("Z", 0), 9u);
    EXPECT_TRUE(ref.GetChildAt(2).IsEmpty());
}

TEST(DefParser, ByteOrderMarkIsSkipped)
{
    // The three bytes are the UTF-8 byte order mark. Left in place, they would stand before the
    // first key.
    CDefNodeRef ref = Parse("\xEF\xBB\xBF*A 5\n");
    EXPECT_EQ(ref.GetUInt("A", 0), 5u);
}

TEST(DefParser, WriterEscapesAreUndone)
{
    // With the C++ escapes removed, the value is written as "say \"hi\" to C:\\dir\file". A
    // backslash before a quote or another backslash is dropped, while the one before the f stays.
    // The escaped quotes do not end the string, so After is still found on the same line.
    CDefNodeRef ref = Parse("*Q \"say \\\"hi\\\" to C:\\\\dir\\file\" *After 1\n");
    EXPECT_STREQ(ref.GetString("Q", ""), "say \"hi\" to C:\\dir\\file");
    EXPECT_EQ(ref.GetUInt("After", 0), 1u);
}

TEST(DefParser, LongTokensAreCutNotOverrun)
{
    const std::string longKey(5000, 'k');
    const std::string longValue(5000, 'v');
    // The escaped quote lies past the cut at 2047 characters, but must still be read as an escape.
    // Taken for the closing quote, it would leave the real one to open another string.
    std::string quoted(3000, 'q');
    quoted += "\\\"";
    CDefNodeRef ref = Parse("*" + longKey + " " + longValue + "\n*Q \"" + quoted + "\"\n*Next 1\n");
    // The key is cut to the same length as the value, so only its first 2047 characters find it.
    EXPECT_STREQ(ref.GetString(longKey.substr(0, 2047), ""), longValue.substr(0, 2047).c_str());
    EXPECT_EQ(std::string(ref.GetString("Q", "")), std::string(2047, 'q'));
    EXPECT_EQ(ref.GetUInt("Next", 0), 1u);
}

TEST(DefParser, DepthLimitRecordsSpansForExpansion)
{
    const std::string text = "*Top 1\n*A { *X 2 *B { *Y 3 } }\n";
    // At limit 0 the root's own parameters are read, but the body of A is only passed over and its
    // place in the text noted.
    CDefNodeRef ref = Parse(text, 0);
    EXPECT_EQ(ref.GetUInt("Top", 0), 1u);
    CDefNodeRef a = ref.GetChild("A");
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_FALSE(a.HasParam("X"));
    EXPECT_FALSE(a.GetNode()->IsComplete());
    // The span runs from just after the opening brace to just before the closing one, blanks
    // included, so it can be parsed later as a body of its own.
    EXPECT_EQ(text.substr(a.GetNode()->GetTextOffset(), a.GetNode()->GetTextLength()), " *X 2 *B { *Y 3 } ");

    // Reads the noted span into the same node with no depth limit, so B inside it is complete as
    // well.
    ASSERT_TRUE(a.ExpandNode(-1));
    EXPECT_EQ(a.GetUInt("X", 0), 2u);
    EXPECT_EQ(a.GetChild("B").GetUInt("Y", 0), 3u);
}

using DefIncludes = DataFolderTest;

TEST_F(DefIncludes, MergeIntoTheCurrentBlock)
{
    // The include stands between U 0 and Shared 2 in Block, so its contents come after the first
    // and before the second. Mine 5 belongs to the root and does not stop Block from taking 10.
    WritePack({{"defs/part.def", "*Shared 1\n*Mine 10\n*Child { *C 1 }\n{ *U 1 }\n"},
               {"defs/main.def", "*Mine 5\n*Block {\n{ *U 0 }\n@ defs/part.def // blanks around the path are trimmed\n"
                                 "*Shared 2\n}\n*After 1\n"}});
    CDefNodeRef ref;
    ASSERT_TRUE(ref.LoadDefFile("defs/main.def", -1, false));
    EXPECT_EQ(ref.GetUInt("Mine", 0), 5u);
    CDefNodeRef block = ref.GetChild("Block");
    EXPECT_EQ(block.GetUInt("Shared", 0), 1u); // the included value came first
    EXPECT_EQ(block.GetUInt("Mine", 0), 10u);
    EXPECT_EQ(block.GetChild("Child").GetUInt("C", 0), 1u);
    ASSERT_EQ(block.GetChildCount(), 2u);
    EXPECT_EQ(block.GetChildAt(0).GetUInt("U", 9), 0u);
    EXPECT_EQ(block.GetChildAt(1).GetUInt("U", 9), 1u);
    // An included block is parsed straight into the including one and has it as parent, whereas
    // MergeFrom leaves the parent as it was.
    EXPECT_EQ(block.GetChildAt(1).GetNode()->GetParent(), block.GetNode());
    EXPECT_EQ(ref.GetUInt("After", 0), 1u);
}

TEST_F(DefIncludes, MissingFilesAndIncludes)
{
    WritePack({{"defs/main.def", "*A 1\n@defs/missing.def\n*B 2\n"}});
    CDefNodeRef ref;
    EXPECT_FALSE(ref.LoadDefFile("defs/absent.def", -1, false));
    EXPECT_TRUE(ref.IsEmpty());
    // A missing include is an ordinary fault: the load succeeds with A, and the parse ends at that
    // line, before B.
    ASSERT_TRUE(ref.LoadDefFile("defs/main.def", -1, false));
    EXPECT_EQ(ref.GetUInt("A", 0), 1u);
    EXPECT_FALSE(ref.HasParam("B"));
    // Disk-only loads do not look in the archives, and includes only look there.
    EXPECT_FALSE(ref.LoadDefFile("defs/main.def", -1, true));
    WriteLoose("loose.def", "*L 1\n@defs/main.def\n*M 1\n");
    WriteLoose("empty.def", "");
    // The loose file pulls in main.def, which again ends at its own missing include. That fault
    // stays inside the included file, so M after the include is still read.
    ASSERT_TRUE(ref.LoadDefFile("loose.def", -1, true));
    EXPECT_EQ(ref.GetUInt("A", 0), 1u);
    EXPECT_EQ(ref.GetUInt("M", 0), 1u);
    // A failed load also empties a reference that held a tree from an earlier load.
    EXPECT_FALSE(ref.LoadDefFile("empty.def", -1, true));
    EXPECT_TRUE(ref.IsEmpty());
}

TEST_F(DefIncludes, CyclesAndDeepChainsStop)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"defs/self.def", "*A 1\n@defs/self.def\n*B 2\n"},
        {"defs/a.def", "*FromA 1\n@defs/b.def\n"},
        // The way back is spelled differently but names the same file.
        {"defs/b.def", "*FromB 1\n@ DEFS\\A.DEF\n*AfterCycle 1\n"},
    };
    // A chain longer than the include depth limit ends where the limit is.
    const int chain = DefinitionBlock::CDefParser::kMaxIncludeDepth + 4;
    auto name = [](int i) { return std::string("defs/c").append(std::to_string(i)).append(".def"); };
    // File i sets its own L and includes file i + 1; the last one, numbered chain, holds only End.
    for (int i = 0; i < chain; ++i)
        files.emplace_back(name(i), std::string("*L").append(std::to_string(i)).append(" 1\n@") + name(i + 1) + "\n");
    files.emplace_back(name(chain), "*End 1\n");
    WritePack(files);

    CDefNodeRef self;
    // The file is already open when it names itself, so the include is refused and the parse ends
    // before B.
    ASSERT_TRUE(self.LoadDefFile("defs/self.def", -1, false));
    EXPECT_EQ(self.GetUInt("A", 0), 1u);
    EXPECT_FALSE(self.HasParam("B"));

    CDefNodeRef cycle;
    ASSERT_TRUE(cycle.LoadDefFile("defs/a.def", -1, false));
    EXPECT_EQ(cycle.GetUInt("FromA", 0), 1u);
    EXPECT_EQ(cycle.GetUInt("FromB", 0), 1u);
    // Going back to a.def ends b.def at that line, although the path differs in case and slashes.
    // Paths have to be brought to one form before they are compared.
    EXPECT_FALSE(cycle.HasParam("AfterCycle"));

    CDefNodeRef deep;
    ASSERT_TRUE(deep.LoadDefFile(name(0).c_str(), -1, false));
    // L1 shows that includes were followed at all; without it, a missing End would prove nothing
    // about the limit.
    EXPECT_TRUE(deep.HasParam("L1"));
    EXPECT_FALSE(deep.HasParam("End"));
}

namespace {

// Blocks nested the given number of levels, one brace a line, closed or not,
// around a parameter at the bottom.
std::string Nested(int levels, bool closed, const char* open = "*N {\n")
{
    // Each opening text ends its line, so the brace of level n stands on line n of the result. The
    // tests below work out the expected line from that.
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * (std::strlen(open) + 2) + 16);
    for (int i = 0; i < levels; ++i)
        text += open;
    text += "*Bottom 1\n";
    if (closed)
        for (int i = 0; i < levels; ++i)
            text += "}\n";
    return text;
}

// Counts line ends, so a message counts as one line only if it ends with a newline.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

} // namespace

TEST(DefParser, NestingPastTheBoundRefusesTheFileWithOneLine)
{
    constexpr int kBound = DefinitionBlock::CDefParser::kMaxNestingDepth;
    // The unclosed braces fail while still opening, so the refusal cannot wait for a matching
    // close. With depth limit 0 no nested body is built, yet the levels passed over must still
    // count, or a later expansion could go past the bound.
    const struct {
        const char* what;
        std::string text;
        int depthLimit;
    } refused[] = {
        {"one past the bound", Nested(kBound + 1, true), -1},
        {"100,000 closed blocks", Nested(100000, true, "{\n"), -1},
        {"200,000 blocks never closed", std::string(200000, '{'), -1},
        {"a partial parse counts the levels it passes over", Nested(kBound + 1, true), 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        CDefNodeRef ref;
        // Fetching the text also ends the capture, so it is done before the checks and each round
        // starts with an empty one.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ref.LoadDefFromMemory("Deep/File.def", c.text.data(), c.text.size(), c.depthLimit));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ref.IsEmpty());
        EXPECT_EQ(Lines(printed), 1) << printed;
        EXPECT_NE(printed.find("\"Deep/File.def\""), std::string::npos) << printed;
        EXPECT_NE(printed.find("nested deeper than 256"), std::string::npos) << printed;
        // The brace one past the bound: on its own line in the line-per-brace files.
        if (c.text[1] == '\n' || c.text[0] == '*')
            EXPECT_NE(printed.find("line " + std::to_string(kBound + 1) + "\n"), std::string::npos) << printed;
    }

    // At the bound the file reads whole, down to the bottom.
    CDefNodeRef deepest;
    testing::internal::CaptureStderr();
    const std::string text = Nested(kBound, true);
    ASSERT_TRUE(deepest.LoadDefFromMemory("Deep/File.def", text.data(), text.size(), -1));
    // The bound itself is allowed and prints nothing; only the next level is refused.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    CDefNodeRef at = deepest;
    for (int i = 0; i < kBound; ++i)
        at = at.GetChild("N");
    EXPECT_EQ(at.GetUInt("Bottom", 0), 1u);

    // The tree of a bare parse of a refused text is left empty.
    DefinitionBlock::CDefInputBuffer* buffer = new DefinitionBlock::CDefInputBuffer();
    const std::string deep = Nested(kBound + 1, true);
    ASSERT_TRUE(buffer->SetText("Deep/File.def", deep.data(), deep.size()));
    testing::internal::CaptureStderr();
    // This call returns a root even for a refused text, unlike LoadDefFromMemory, which leaves its
    // reference empty. The test owns both the root and the buffer and releases each.
    DefinitionBlock::CDefNode* root = DefinitionBlock::ParseDefNode(buffer, -1);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNamedChildCount(), 0u);
    root->Release();
    buffer->Release();
}

TEST_F(DefIncludes, NestingCountsAcrossIncludes)
{
    constexpr int kBound = DefinitionBlock::CDefParser::kMaxNestingDepth;
    // Each file alone fits; the include sits 200 levels down, so the
    // included file's 100 levels go past the bound together.
    std::string outer;
    // The opening lines have no closing braces yet, so an include added after them is read at
    // level 200.
    for (int i = 0; i < 200; ++i)
        outer += "*O {\n";
    const std::string close = std::string(200, '}') + "\n";
    // The same 200 levels around a file that takes them just to the bound.
    WritePack({{"defs/outer.def", outer + "@defs/inner.def\n" + close},
               {"defs/inner.def", Nested(100, true)},
               {"defs/fits.def", Nested(kBound - 200, true)},
               {"defs/outer2.def", outer + "@defs/fits.def\n" + close}});
    CDefNodeRef ref;
    testing::internal::CaptureStderr();
    // Unlike a missing or circular include, this fault does not stay inside the included file: the
    // outer load fails too.
    EXPECT_FALSE(ref.LoadDefFile("defs/outer.def", -1, false));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(printed), 1) << printed;
    // Named at the brace that went past, in the included file.
    EXPECT_NE(printed.find("\"defs/inner.def\": blocks nested deeper than 256"), std::string::npos) << printed;
    EXPECT_NE(printed.find("line " + std::to_string(kBound - 200 + 1) + "\n"), std::string::npos) << printed;

    CDefNodeRef fits;
    ASSERT_TRUE(fits.LoadDefFile("defs/outer2.def", -1, false));
    // The two loops together go down exactly to the bound, 200 blocks from the outer file and 56
    // from the included one, and find the parameter at the bottom.
    for (int i = 0; i < 200; ++i)
        fits = fits.GetChild("O");
    for (int i = 0; i < kBound - 200; ++i)
        fits = fits.GetChild("N");
    EXPECT_EQ(fits.GetUInt("Bottom", 0), 1u);
}
