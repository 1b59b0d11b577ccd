/*
 * Checks the definition writer in two ways: by comparing the exact text it produced, and by
 * loading that text again through CDefNodeRef. The fixture makes the scratch save folder the base
 * path of the global file system, so a file written under SaveFolder() can be loaded by its bare
 * name. Tests follow the order open, write, CloseFile, and compare the target only after the
 * close, because the file at the path does not change before that.
 */
#include "core/defs/DefNode.h"
#include "core/defs/DefWriter.h"
#include "core/files/File.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using DefinitionBlock::CDefNodeRef;
using DefinitionBlock::CDefWriter;

using DefWriter = DataFolderTest;

// The two trailing flags show in the expected text. The first ends the line, or leaves a space
// when false; the second writes the indentation. So "Half" (false, true) and "Third" (true, false)
// share one indented line.
TEST_F(DefWriter, FormatsParametersBlocksAndIndentation)
{
    const std::string path = SaveFolder() + "out.def";
    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    // A second Open on a writer that is already open is refused and must not disturb the first
    // file. The last check of this test finds no text at the refused path.
    EXPECT_FALSE(writer.Open((SaveFolder() + "other.def").c_str(), false));
    writer.SetIndentStep(5); // ignored while open
    writer.BeginBlock("A", true, true);
    writer.WriteUInt("B", 5, true, true);
    writer.WriteFloat("Half", 0.5f, false, true);
    // Floats are written with four decimals, so one third comes out as 0.3333 and reading it back
    // would not give the same float.
    writer.WriteFloat("Third", 1.0f / 3.0f, true, false);
    writer.WriteBool("T", true, false, true);
    writer.WriteBool("F", false, true, false);
    writer.WriteInt("I", -3, true, true);
    writer.WriteComment(" note");
    writer.EndBlock(true, true);
    writer.EndBlock(true, true); // at indent 0: no indentation, stays at 0
    // A null name writes only the braces. With both flags false the opening brace is followed by a
    // space, which gives "{ }" on one line.
    writer.BeginBlock(nullptr, false, false);
    writer.EndBlock(true, false);
    EXPECT_EQ(writer.CloseFile(), 0);
    EXPECT_FALSE(writer.IsOpen());
    // The four-space indentation also proves that SetIndentStep(5) had no effect on the open
    // writer.
    EXPECT_EQ(ReadText(scratch, "save/out.def"), "*A\n"
                                      "{\n"
                                      "    *B 5\n"
                                      "    *Half 0.5000 *Third 0.3333\n"
                                      "    *T 1 *F 0\n"
                                      "    *I -3\n"
                                      "    // note\n"
                                      "}\n"
                                      "}\n"
                                      "{ }\n");
    EXPECT_EQ(ReadText(scratch, "save/other.def"), "");
}

// Open fails because the folder "missing" does not exist. Every later call must then be harmless,
// a repeated Close included, and CloseFile returns 0 when there is nothing to close.
TEST_F(DefWriter, ClosedWriterWritesNothing)
{
    CDefWriter writer;
    EXPECT_FALSE(writer.Open((SaveFolder() + "missing/x.def").c_str(), false));
    writer.WriteComment("x");
    writer.WriteInt("I", 1, true, true);
    writer.BeginBlock("B", true, true);
    writer.NewLine();
    writer.Close();
    writer.Close();
    EXPECT_EQ(writer.CloseFile(), 0);
}

TEST_F(DefWriter, RoundTripThroughTheReader)
{
    const std::string path = SaveFolder() + "round.def";
    // Holds the characters that are syntax elsewhere in a definition file: quotes, backslashes, a
    // comment marker, a star and braces. Inside a quoted value they must come back as plain text.
    const char* tricky = "a \"quoted\" C:\\path\\ // not a comment *star {brace}";
    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), true));
    writer.WriteUInt("WIDTH", 1920, true, true);
    writer.WriteInt("FULLSCREEN", 1, true, true);
    writer.WriteInt("NEG", -42, true, true);
    writer.WriteFloat("MUSIC_VOLUME", 0.25f, true, true);
    writer.WriteString("TEXT", tricky, false, true);
    writer.WriteString("EMPTY", "", true, false);
    writer.BeginBlock("Nested", true, true);
    writer.WriteBool("On", true, true, true);
    // An unnamed block has no name to look up, so the reader reaches it below by its index,
    // GetChildAt(0).
    writer.BeginBlock(nullptr, false, true);
    writer.WriteUInt("Deep", 7, false, false);
    writer.EndBlock(true, false);
    writer.EndBlock(true, true);
    ASSERT_EQ(writer.CloseFile(), 0);

    CDefNodeRef ref;
    ASSERT_TRUE(ref.LoadDefFile("round.def", -1, true));
    EXPECT_EQ(ref.GetUInt("WIDTH", 0), 1920u);
    EXPECT_TRUE(ref.GetBool("FULLSCREEN", false));
    EXPECT_EQ(ref.GetInt("NEG", 0), -42);
    EXPECT_FLOAT_EQ(ref.GetFloat("MUSIC_VOLUME", 0.0f), 0.25f);
    EXPECT_STREQ(ref.GetString("TEXT", ""), tricky);
    // An empty string that is present differs from an absent one: the result is "", not the
    // default.
    EXPECT_STREQ(ref.GetString("EMPTY", "default"), "");
    EXPECT_TRUE(ref.GetChild("Nested").GetBool("On", false));
    EXPECT_EQ(ref.GetChild("Nested").GetChildAt(0).GetUInt("Deep", 0), 7u);

    // The same text through an open file, kept for expansion.
    IFile* file = GetFileSystem()->OpenDisk("round.def");
    ASSERT_NE(file, nullptr);
    CDefNodeRef streamed;
    // With a depth limit of 0 the nested block is found but its parameters are not parsed, so "On"
    // is absent until ExpandNode. The file is closed before that, so expansion must work without
    // it.
    ASSERT_TRUE(streamed.LoadDefFromStream("round.def", file, 0));
    CloseFile(file);
    EXPECT_STREQ(streamed.GetString("TEXT", ""), tricky);
    CDefNodeRef nested = streamed.GetChild("Nested");
    EXPECT_FALSE(nested.HasParam("On"));
    ASSERT_TRUE(nested.ExpandNode(-1));
    EXPECT_TRUE(nested.GetBool("On", false));
}

// Every byte a C string can hold comes back from the reader as written, and
// a line break inside a value no longer cuts the rest of the file away.
TEST_F(DefWriter, StringsRoundTripEveryByte)
{
    // Starts at 1 because a zero byte would end the C string passed to WriteString.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte.push_back(static_cast<char>(byte));
    // Besides raw line breaks, these cover the two ways escaping can go wrong: a literal backslash
    // followed by n must not turn into a line feed, and a final backslash must not escape the
    // closing quote.
    const std::string texts[] = {
        everyByte,
        "line one\nline two\r\nline three\r",
        "\\n is not a line feed; \\\"quoted\\\"",
        "trailing backslash \\",
    };
    const std::string path = SaveFolder() + "bytes.def";
    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // Each string is followed by a number, sometimes on the same line and sometimes on the
        // next. A string that ends in the wrong place would swallow it, and the read below would
        // give the default 99, which is no valid index.
        writer.WriteString(("S" + std::to_string(i)).c_str(), texts[i].c_str(), i % 2 == 0, true);
        writer.WriteUInt(("After" + std::to_string(i)).c_str(), static_cast<std::uint32_t>(i), true, true);
    }
    writer.BeginBlock("Last", true, true);
    writer.WriteString("Inner", everyByte.c_str(), true, true);
    writer.EndBlock(true, true);
    ASSERT_EQ(writer.CloseFile(), 0);

    CDefNodeRef ref;
    ASSERT_TRUE(ref.LoadDefFile("bytes.def", -1, true));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(std::string(ref.GetString("S" + std::to_string(i), "")), texts[i]) << i;
        EXPECT_EQ(ref.GetUInt("After" + std::to_string(i), 99), i) << i;
    }
    EXPECT_EQ(std::string(ref.GetChild("Last").GetString("Inner", "")), everyByte);
}

// The file at the path is replaced only by a whole, closed write.
TEST_F(DefWriter, ReplacesTheFileOnlyWhenClosedWhole)
{
    const std::string path = SaveFolder() + "config.cfg";
    WriteLoose("config.cfg", "*OLD 1\n");
    // Sets a distinctive mode so that the check after the rewrite can tell whether the replacement
    // kept the old file's permissions.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto folderNames = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(SaveFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    {
        // The inner scope destroys the writer without CloseFile. The old content must survive and
        // the folder must hold no leftover file.
        CDefWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), false));
        writer.WriteUInt("NEW", 1, true, false);
        EXPECT_EQ(ReadText(scratch, "save/config.cfg"), "*OLD 1\n"); // not touched while writing
    } // never closed: abandoned
    EXPECT_EQ(ReadText(scratch, "save/config.cfg"), "*OLD 1\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"config.cfg"});

    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), true));
    writer.WriteUInt("NEW", 2, true, false);
    EXPECT_EQ(writer.CloseFile(), 0);
    EXPECT_EQ(ReadText(scratch, "save/config.cfg"), "*NEW 2\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"config.cfg"});
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A path taken by a folder cannot be replaced: the close says so and
    // leaves no temporary behind.
    std::filesystem::create_directories(SaveFolder() + "taken/inside");
    ASSERT_TRUE(writer.Open((SaveFolder() + "taken").c_str(), false));
    writer.WriteUInt("X", 1, true, false);
    // A failed close still ends the write: the writer is no longer open, and the folder with its
    // contents is untouched.
    EXPECT_NE(writer.CloseFile(), 0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(std::filesystem::is_directory(SaveFolder() + "taken/inside"));
    std::vector<std::string> names = folderNames();
    // Directory iteration has no defined order, so two names need sorting before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"config.cfg", "taken"}));
}
