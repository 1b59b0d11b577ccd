#include "core/defs/DefNode.h"
#include "core/defs/DefWriter.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using DefinitionBlock::CDefNodeRef;
using DefinitionBlock::CDefWriter;

TEST(DefWriter, FormatsParametersBlocksAndIndentation)
{
    CScratchFolder folder;
    const std::string path = folder.Path() + "out.def";
    CDefWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), false));
    EXPECT_FALSE(writer.Open((folder.Path() + "other.def").c_str(), false));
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
    EXPECT_EQ(folder.Read("out.def"), "*A\n"
                                      "{\n"
                                      "    *B 5\n"
                                      "    *Half 0.5000 *Third 0.3333\n"
                                      "    *T 1 *F 0\n"
                                      "    *I -3\n"
                                      "    // note\n"
                                      "}\n"
                                      "}\n"
                                      "{ }\n");
    EXPECT_EQ(folder.Read("other.def"), "");
}

TEST(DefWriter, ClosedWriterWritesNothing)
{
    CScratchFolder folder;
    CDefWriter writer;
    EXPECT_FALSE(writer.Open((folder.Path() + "missing/x.def").c_str(), false));
    writer.WriteComment("x");
    writer.WriteInt("I", 1, true, true);
    writer.BeginBlock("B", true, true);
    writer.NewLine();
    writer.Close();
    writer.Close();
    EXPECT_EQ(writer.CloseFile(), 0);
}

TEST(DefWriter, RoundTripThroughTheReader)
{
    CScratchFolder folder;
    const std::string path = folder.Path() + "round.def";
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
    ASSERT_TRUE(ref.LoadDefFile(path.c_str(), -1, true));
    EXPECT_EQ(ref.GetUInt("WIDTH", 0), 1920u);
    EXPECT_TRUE(ref.GetBool("FULLSCREEN", false));
    EXPECT_EQ(ref.GetInt("NEG", 0), -42);
    EXPECT_FLOAT_EQ(ref.GetFloat("MUSIC_VOLUME", 0.0f), 0.25f);
    EXPECT_STREQ(ref.GetString("TEXT", ""), tricky);
    EXPECT_STREQ(ref.GetString("EMPTY", "default"), "");
    EXPECT_TRUE(ref.GetChild("Nested").GetBool("On", false));
    EXPECT_EQ(ref.GetChild("Nested").GetChildAt(0).GetUInt("Deep", 0), 7u);
}
