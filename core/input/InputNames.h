#pragma once
// The names data files use for input events, keys and pad buttons, and the
// configuration's language names. Look-ups compare exactly, case included;
// a name not in a table gives that table's default.

// Last matching entry of the 46 event kinds; EV_NONE when none matches.
int InputEventFromName(const char* name);
// First matching key code 0 to 255; 256 ("KEY_INVALID") when none matches.
int KeyFromName(const char* name);
// Last matching entry of the 17 button names; BUTTON_NONE when none matches.
int GamepadButtonFromName(const char* name);
// "LMB", "MMB", "RMB" for 1, 2, 3; "" for anything else.
const char* MouseButtonName(int code);
// First matching language 0 ("JAPANESE") to 6 ("DUTCH"); 1 ("ENGLISH") when none matches.
int LanguageFromName(const char* name);

constexpr int kKeyInvalid = 256;
constexpr int kLanguageCount = 7;
constexpr int kLanguageEnglish = 1;

// Table entries by value; out-of-range values give the table's default name.
const char* InputEventName(int kind);
const char* KeyName(int code);
const char* GamepadButtonName(int button);
const char* LanguageName(int language);
