// The edit control: focus through the manager, the characters it takes, its
// length limit, backspace and Enter, and the blinking marker.

#include "engine/device/TextureFormat.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/resources/TextureManager.h"
#include "gui/controls/Edit.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GUI::CEdit;
using GUITest::MakeEvent;

namespace {

class GUIEdit : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        if (edit)
            edit->Release();
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
            primitives->ReleaseCommands();
        ManagerFixture::TearDown();
    }
    CEdit* Build(const std::string& keys)
    {
        if (edit)
            edit->Release();
        GUI::CControl* control =
            GUITest::BuildTree(manager, "*TYPE \"EDIT\" *NAME \"Edit\" *TRANSLATE 0 *SIZE_X 100 *SIZE_Y 20 " + keys +
                                            "\n");
        edit = dynamic_cast<CEdit*>(control);
        if (!edit && control)
            control->Release();
        return edit;
    }
    void Type(const std::u16string& text)
    {
        for (const char16_t c : text)
            edit->DispatchInput(MakeEvent(EV_CHAR, c, 0), false);
    }
    void Key(std::int32_t key) { edit->DispatchInput(MakeEvent(EV_KEY_PRESSED, key, 0), false); }

    CEdit* edit = nullptr;
};

} // namespace

TEST(GUIEditCharacters, TheAcceptedSetHoldsItsHundredAndSevenCharacters)
{
    const std::u16string accepted = u"ABCDEFGHIJKLMN\u00d1OPQRSTUVWXYZabcdefghijklmn\u00f1opqrstuvwxyz1234567890"
                                    u".,_:;(){}\u00e7\u00c7@$%[]<>+-*!\u00a1 /\\\"#&=?\u00bf'"
                                    u"\u00e1\u00e9\u00ed\u00f3\u00fa\u00c1\u00c9\u00cd\u00d3\u00da";
    ASSERT_EQ(accepted.size(), 107u);
    int count = 0;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        const bool expected = accepted.find(static_cast<char16_t>(c)) != std::u16string::npos;
        if (GUI::IsEditCharacter(c) != expected) {
            ADD_FAILURE() << "character " << c;
        }
        count += GUI::IsEditCharacter(c);
    }
    EXPECT_EQ(count, 107);
    // Beyond 16 bits: a character whose low half is accepted is not.
    EXPECT_FALSE(GUI::IsEditCharacter(0x10041));
}

TEST_F(GUIEdit, TypingTakesAcceptedCharactersUpToTheLimitWhileFocused)
{
    ASSERT_NE(Build("*MAX_EDIT_CHARS 5"), nullptr);
    Type(u"abc");
    EXPECT_EQ(edit->GetText(), u""); // no focus yet
    edit->SetFocus(true);
    EXPECT_TRUE(edit->HasFocus());
    EXPECT_EQ(manager.GetTextFocus(), edit);
    // A tab, a grave accent, a Cyrillic letter, an Arabic-Indic digit: ignored.
    Type(u"a\tb\u00e0\u0416\u0663\u00d1");
    EXPECT_EQ(edit->GetText(), u"ab\u00d1");
    Type(u"cde");
    EXPECT_EQ(edit->GetText(), u"ab\u00d1cd");
    Type(u"\b\b");
    EXPECT_EQ(edit->GetText(), u"ab\u00d1");
    Type(u"\b\b\b\b\b");
    EXPECT_EQ(edit->GetText(), u"");
    Type(u"x");
    EXPECT_EQ(edit->GetText(), u"x");
}

TEST_F(GUIEdit, DefaultLimitIsSixteenAndAWrappedTextIsEditedWithItsNewlines)
{
    ASSERT_NE(Build(""), nullptr);
    EXPECT_EQ(edit->GetMaxChars(), 16u);
    edit->SetFocus(true);
    Type(u"0123456789abcdefXY");
    EXPECT_EQ(edit->GetText(), u"0123456789abcdef");

    // The edit works on the laid-out text: every character lands after the
    // newline the last wrap left, and a backspace takes that newline, which
    // the next wrap puts back.
    ASSERT_NE(Build("*MAX_LINE_SIZE 3 *MAX_EDIT_CHARS 11"), nullptr);
    edit->SetFocus(true);
    Type(u"ab cd");
    EXPECT_EQ(edit->GetText(), u"a\nb\n \nc\nd\n");
    Type(u"\b");
    EXPECT_EQ(edit->GetText(), u"a\nb\n \nc\nd\n");
    // The newlines count towards the limit.
    Type(u"efg");
    EXPECT_EQ(edit->GetText(), u"a\nb\n \nc\nd\ne\n");
}

TEST_F(GUIEdit, EnterAndFocusMovesBetweenEdits)
{
    ASSERT_NE(Build(""), nullptr);
    // Enter without the focus changes nothing.
    Key(CEdit::kEnterKey);
    EXPECT_EQ(manager.GetTextFocus(), nullptr);
    edit->SetFocus(true);
    Key('A');
    EXPECT_TRUE(edit->HasFocus());
    Key(CEdit::kEnterKey);
    EXPECT_FALSE(edit->HasFocus());
    EXPECT_EQ(manager.GetTextFocus(), nullptr);

    // Another edit's focus is cleared by anyone's SetFocus(false).
    CEdit* first = edit;
    first->AddRef();
    ASSERT_NE(Build(""), nullptr);
    first->SetFocus(true);
    edit->SetFocus(true);
    EXPECT_FALSE(first->HasFocus());
    first->SetFocus(false);
    EXPECT_EQ(manager.GetTextFocus(), nullptr);

    // A press takes the focus, and no drag starts.
    first->OnPress();
    EXPECT_TRUE(first->HasFocus());
    EXPECT_FALSE(manager.IsDragging());
    // A focused edit that goes away takes the manager's pointer with it.
    first->Release();
    EXPECT_EQ(manager.GetTextFocus(), nullptr);
}

TEST_F(GUIEdit, TheMarkerBlinksAfterTheTextWhileFocused)
{
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_NE(primitives, nullptr);
    const std::vector<std::uint32_t> pixels(4 * 4, 0xffffffffu);
    const std::int32_t picture =
        textures->CreateTextureFromData("Test/Caret", pixels.data(), 4, 4, Engine::TEXFMT_A8R8G8B8);
    ASSERT_NE(picture, -1);

    // Without MARKER: only the text.
    ASSERT_NE(Build("*POS_X 10 *POS_Y 40 *TEXT \"AA\""), nullptr);
    edit->SetFocus(true);
    edit->Render();
    std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_TEXT_WIDE));
    primitives->ReleaseCommands();

    ASSERT_NE(Build("*POS_X 10 *POS_Y 40 *TEXT \"AA\" *MARKER \"Test/Caret\""), nullptr);
    EXPECT_EQ(edit->GetMarker(), picture);
    edit->Render();
    EXPECT_EQ(Draw2DTest::Records(*primitives).size(), 1u); // not focused
    primitives->ReleaseCommands();

    edit->SetFocus(true);
    const float t = 0.1f;
    edit->Update(t);
    edit->Render();
    records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_SPRITE));
    EXPECT_EQ(records[1].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_TEXT_WIDE));
    Engine::S2DSpriteCommand sprite;
    Engine::Read2DCommand(records[0].payload, sprite);
    const CVector2 measured = primitives->MeasureText(u"AA", 2, CVector2(1.0f, 1.0f), manager.GetDefaultFont());
    EXPECT_EQ(measured.x, 16.0f);
    EXPECT_FLOAT_EQ(sprite.centreX, 10.0f + measured.x + 5.0f);
    EXPECT_FLOAT_EQ(sprite.centreY, 40.0f + measured.y - 5.0f);
    EXPECT_EQ(sprite.width, 32.0f);
    EXPECT_EQ(sprite.texture, picture);
    const int alpha = static_cast<int>(sprite.color >> 24);
    EXPECT_NEAR(alpha, static_cast<int>(255.0f * (std::sin(7.0f * t) + 1.0f) / 2.0f), 1);
    primitives->ReleaseCommands();

    // Refocusing restarts the blink.
    edit->SetFocus(true);
    EXPECT_EQ(edit->GetBlinkTimer(), 0.0f);
    edit->Release();
    edit = nullptr;
    EXPECT_EQ(textures->Release(picture), 0);
}
