/*
 * Turns one SDL event into zero or more input messages and updates the held keys, buttons and
 * cursor on the way. Text becomes UTF-16 character messages, and the few control keys that text
 * input leaves out are added from key presses. State is noted before any message is written, so it
 * stays right even when the caller gives no room for output. Window and pad events produce no
 * message and only change state kept elsewhere.
 */
#include "platform/input/InputMessages.h"

#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/input/Pads.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstddef>

namespace Platform {

namespace {

constexpr int kWheelStep = 120;
constexpr char32_t kReplacement = 0xFFFD;

// One code point from at most end - text bytes; an ill-formed sequence gives
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(const unsigned char*& text, const unsigned char* end)
{
    // The lead byte is consumed at once, and text moves further only after the whole sequence has
    // passed. Every failure below therefore resumes at the very next byte, and decoding always
    // advances.
    const unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        code = lead & 0x1F;
        // Smallest code point that needs this length; anything lower is an overlong form and is
        // refused below. C0 80 would decode to 0, under 0x80, so it is rejected.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (end - text < length)
        return kReplacement;
    for (int i = 0; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
        // 0x20AC.
        code = (code << 6) | (text[i] & 0x3F);
    }
    // Surrogate values are refused too, since they are not characters and would mix with the pairs
    // TranslateText makes.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    text += length;
    return code;
}

int TranslateText(const char* text, std::size_t capacityBytes, SInputMessage* out, int capacity)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = cursor;
    // The scan for the terminator stops at the buffer's size, so text that fills it without a zero
    // byte is not read past its end.
    const unsigned char* limit = cursor + capacityBytes;
    while (end < limit && *end != 0)
        ++end;

    int count = 0;
    // Units beyond the capacity are dropped and not counted, so the result is the number of
    // entries really written.
    auto emit = [&](char16_t unit) {
        if (count < capacity) {
            out[count] = SInputMessage{};
            out[count].kind = SInputMessage::EKind::Char;
            out[count].character = unit;
            ++count;
        }
    };
    while (cursor < end) {
        const char32_t code = DecodeUtf8(cursor, end);
        if (code >= 0x10000) {
            // Code points above 0xFFFF need two UTF-16 units. For 0x1F600 the offset is 0xF600,
            // giving 0xD83D and then 0xDE00.
            const char32_t offset = code - 0x10000;
            emit(static_cast<char16_t>(0xD800 + (offset >> 10)));
            emit(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            emit(static_cast<char16_t>(code));
        }
    }
    return count;
}

// Keys whose character the text input does not deliver.
char16_t ControlCharacter(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

int ButtonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    // Other buttons get -1, and the caller then ignores the event altogether.
    default:
        return -1;
    }
}

int One(SInputMessage* out, int capacity, const SInputMessage& message)
{
    if (capacity < 1)
        return 0;
    out[0] = message;
    return 1;
}

} // namespace

int TranslateInputEvent(const SDL_Event& event, SInputMessage* out, int capacity)
{
    // With no output array the capacity becomes zero, which makes the writers below skip their
    // writes while key, button and cursor state is still recorded.
    if (!out)
        capacity = 0;
    SInputMessage message;
    switch (event.type) {
    case SDL_KEYDOWN: {
        NoteKey(event.key.keysym.scancode, true);
        message.kind = SInputMessage::EKind::Char;
        message.character = ControlCharacter(event.key.keysym.scancode);
        // Key repeats are not filtered, so a held Backspace gives one character for each repeat
        // SDL sends.
        return message.character != 0 ? One(out, capacity, message) : 0;
    }
    case SDL_KEYUP:
        NoteKey(event.key.keysym.scancode, false);
        return 0;
    case SDL_TEXTINPUT:
        return TranslateText(event.text.text, sizeof(event.text.text), out, capacity);
    case SDL_MOUSEMOTION:
        NoteCursor(event.motion.windowID, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        return 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index < 0)
            return 0;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        NoteMouseButton(index, down);
        // A click carries a position as well, so the cursor is known even if no motion came before
        // it.
        NoteCursor(event.button.windowID, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        message.kind = down ? SInputMessage::EKind::MouseButtonDown : SInputMessage::EKind::MouseButtonUp;
        // The cast requires EMouseButton to use the same numbering as ButtonIndex.
        message.button = static_cast<EMouseButton>(index);
        return One(out, capacity, message);
    }
    case SDL_MOUSEWHEEL: {
        // The limit keeps the multiplication by kWheelStep within int, and being symmetric it also
        // makes the negation below harmless. Three notches give a delta of 360.
        int notches = std::clamp<Sint32>(event.wheel.y, -(INT_MAX / kWheelStep), INT_MAX / kWheelStep);
        // SDL reports a flipped wheel with the opposite sign, so negating restores the usual
        // direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            return 0;
        message.kind = SInputMessage::EKind::MouseWheel;
        message.wheelDelta = notches * kWheelStep;
        return One(out, capacity, message);
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            NoteCursorLeft();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ResetKeyboardState();
        return 0;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        HandlePadEvent(event);
        return 0;
    default:
        return 0;
    }
}

} // namespace Platform
