#include "core/defs/DefNode.h"
#include "core/defs/DefWriter.h"
#include "core/files/File.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using DefinitionBlock::CDefNodeRef;
using DefinitionBlock::CDefWriter;

using DefWriter = DataFolderTest;

TEST_F(DefWriter, FormatsParametersBlocksAndIndentation)
{
    const std::string path = SaveFolder() + "out.def";
    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    EXPECT_FALSE(writer.Open((SaveFolder() + "other.def").c_str(), false));
    writer.SetIndentStep(5); // ignored while open
    writer.BeginBlock("A", true, true);
    writer.WriteUInt("B", 5, true, true);
    writer.WriteFloat("Half", 0.5f, false, true);
    writer.WriteFloat("Third", 1.0f / 3.0f, true, false);
    writer.WriteBool("T", true, false, true);
    writer.WriteBool("F", false, true, false);
    writer.WriteInt("I", -3, true, true);
    writer.WriteComment(" note");
    writer.EndBlock(true, true);
    writer.EndBlock(true, true); // at indent 0: no indentation, stays at 0
    writer.BeginBlock(nullptr, false, false);
    writer.EndBlock(true, false);
    EXPECT_EQ(writer.CloseFile(), 0);
    EXPECT_FALSE(writer.IsOpen());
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
    EXPECT_STREQ(ref.GetString("EMPTY", "default"), "");
    EXPECT_TRUE(ref.GetChild("Nested").GetBool("On", false));
    EXPECT_EQ(ref.GetChild("Nested").GetChildAt(0).GetUInt("Deep", 0), 7u);

    // The same text through an open file, kept for expansion.
    IFile* file = GetFileSystem()->OpenDisk("round.def");
    ASSERT_NE(file, nullptr);
    CDefNodeRef streamed;
    ASSERT_TRUE(streamed.LoadDefFromStream("round.def", file, 0));
    CloseFile(file);
    EXPECT_STREQ(streamed.GetString("TEXT", ""), tricky);
    CDefNodeRef nested = streamed.GetChild("Nested");
    EXPECT_FALSE(nested.HasParam("On"));
    ASSERT_TRUE(nested.ExpandNode(-1));
    EXPECT_TRUE(nested.GetBool("On", false));
}
