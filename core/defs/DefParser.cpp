/*
 * Turns definition text into a tree in one forward pass, without a separate token list. Scan skips
 * blanks and comments and picks a handler for keys, values, blocks or includes by the next byte.
 * Items are collected on shared stacks, with a frame marking where each open block's share begins,
 * and FlushTop moves them into the block. An include runs a nested parser linked to the including
 * one, which is how cycles and total depth are seen. A partial parse keeps the text, so ExpandNode
 * can read a block's recorded span later. A fault stops the scan, but the parser's destructor
 * still flushes what was collected.
 */
#include "core/defs/DefParser.h"

#include "core/StringUtils.h"

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

namespace DefinitionBlock {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint64_t kMaxTextBytes = 0x7FFFFFFF; // spans are 32-bit
std::atomic<bool> reportFaults{true};

// Byte classes. Blank, brace or zero end a key or an unquoted value, as does
// "//"; a quoted run stops at the quote, a backslash or the line end.
constexpr unsigned char kStop = 1;
// Kept apart from kStop because a single slash is ordinary text: a/b//c ends after a/b, and only a
// look at the following byte can tell.
constexpr unsigned char kSlash = 2;
constexpr unsigned char kQuotedStop = 4;
constexpr unsigned char kBlank = 8;
constexpr unsigned char kLineEnd = 16; // CR, LF or zero: where a comment or an include line ends
struct SByteClasses {
    unsigned char bits[256] = {};
    constexpr SByteClasses()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n', '\0'})
            bits[c] = kStop | kBlank;
        // ORed onto the bits set above, so CR, LF and zero carry 1 + 8 + 4 + 16 = 29. With the
        // loops swapped, the plain assignment would wipe these bits.
        for (unsigned char c : {'\r', '\n', '\0'})
            bits[c] |= kQuotedStop | kLineEnd;
        bits[static_cast<unsigned char>('{')] = kStop;
        bits[static_cast<unsigned char>('}')] = kStop;
        bits[static_cast<unsigned char>('/')] = kSlash;
        bits[static_cast<unsigned char>('"')] = kQuotedStop;
        bits[static_cast<unsigned char>('\\')] = kQuotedStop;
    }
};
constexpr SByteClasses kClasses;

// The cast matters where char is signed: a byte such as 0xE9 would otherwise become a negative
// index.
inline unsigned char ClassOf(char c) { return kClasses.bits[static_cast<unsigned char>(c)]; }

// The end of a key or an unquoted value starting at p.
inline const char* TokenEnd(const char* p, const char* end)
{
    for (; p < end; ++p) {
        const unsigned char bits = ClassOf(*p);
        if (bits & kStop)
            break;
        if ((bits & kSlash) && p + 1 < end && p[1] == '/')
            break;
    }
    return p;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What "%u" and "%d" read: an optional sign, then digits; the 64-bit result
// saturates and its low 32 bits are kept. Nothing read gives 0.
std::uint32_t ScanInteger(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    bool any = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        any = true;
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        // value * 10 + digit fits only while value <= (UINT64_MAX - digit) / 10; beyond that the
        // result sticks at the maximum, whose low 32 bits are 0xFFFFFFFF. The input 4294967297
        // fits in 64 bits and keeps only its low half, 1.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    if (!any)
        return 0;
    // Unsigned negation wraps: -1 becomes 2^64 - 1, whose low half 0xFFFFFFFF turns into -1 again
    // when TypeValue casts it to a signed number.
    return static_cast<std::uint32_t>(negative ? 0 - value : value);
}

// What "%f" reads: [sign] digits [. digits] [e [sign] digits]. An exponent
// marker without digits, or no digits at all, is a matching failure: 0.
float ScanFloat(std::string_view text)
{
    // Digits with a point and no exponent, few enough to be exact as a float:
    // one division of two exact floats rounds as from_chars does.
    {
        // The text must not be empty here; TypeValue makes a string of empty text before it gets
        // this far.
        std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
        std::uint32_t mantissa = 0;
        int digits = 0;
        int fraction = -1;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '.' && fraction < 0) {
                fraction = 0;
                continue;
            }
            // Seven digits reach at most 9999999, below 2^24, so the mantissa converts to float
            // exactly. An eighth digit, an exponent or a second dot leaves the loop early and
            // sends the text to the general path.
            if (!IsDigit(c) || digits >= 7)
                break;
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
        }
        // Taken only when the whole text was used. 12.50 gives mantissa 1250 and fraction 2, so
        // 1250 / 100 = 12.5.
        if (at == text.size() && digits > 0) {
            static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
            const float value = static_cast<float>(mantissa) / kPowers[fraction < 0 ? 0 : fraction];
            return text[0] == '-' ? -value : value;
        }
    }
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // from_chars does not accept a leading plus, so the number is parsed from behind the sign and
    // a minus is applied on return.
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e >= text.size() || !IsDigit(text[e]))
            return 0.0f;
        while (e < text.size() && IsDigit(text[e]))
            ++e;
        i = e;
    }
    float value = 0.0f;
    const char* first = text.data() + mantissa;
    // Whatever follows the number is left out: 1.2.3 reads as 1.2.
    const char* last = text.data() + i;
    if (std::from_chars(first, last, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; strtof
        // gives infinity or zero as the formatted input does.
        char copy[CDefParser::kMaxTokenBytes + 1];
        // Fits the copy because the text comes from ReadValue, which cuts it to kMaxTokenBytes.
        const std::size_t count = static_cast<std::size_t>(last - first);
        std::memcpy(copy, first, count);
        copy[count] = '\0';
        value = std::strtof(copy, nullptr);
    }
    return text[0] == '-' ? -value : value;
}

// The typing table: quoted text is a string; unquoted text is a float, an
// unsigned or a signed number when made only of number bytes, else a string.
SParamValue MakeString(std::string_view text, CDefArena* arena)
{
    SParamValue v;
    v.kind = SParamValue::kString;
    v.string = SOwnedString::Create(text, arena);
    return v;
}

// Number bytes: 1 digit, 2 dot, 4 'e', 'E' or '-', 8 '+'; 0 for the rest.
struct SNumberClasses {
    unsigned char bits[256] = {};
    constexpr SNumberClasses()
    {
        for (int c = '0'; c <= '9'; ++c)
            bits[c] = 1;
        bits[static_cast<unsigned char>('.')] = 2;
        bits[static_cast<unsigned char>('e')] = 4;
        bits[static_cast<unsigned char>('E')] = 4;
        bits[static_cast<unsigned char>('-')] = 4;
        bits[static_cast<unsigned char>('+')] = 8;
    }
};
constexpr SNumberClasses kNumberClasses;

// The typing table: quoted text is a string; unquoted text is a float, an
// unsigned or a signed number when made only of number bytes, else a string.
SParamValue TypeValue(std::string_view text, bool quoted, CDefArena* arena)
{
    if (quoted || text.empty())
        return MakeString(text, arena);
    // Gathers the classes met. 42 leaves 1 and is unsigned, +3 leaves 1 | 8 and is unsigned too,
    // -3 has bit 4 and is signed, 1.5 has bit 2 and is a float, and 12px stops at the p as a
    // string.
    unsigned seen = 0;
    std::uint64_t digitsValue = 0; // while only digits were seen, as ScanInteger reads them
    for (char c : text) {
        const unsigned kind = kNumberClasses.bits[static_cast<unsigned char>(c)];
        if (kind == 0)
            return MakeString(text, arena);
        seen |= kind;
        // Holds only until the first byte that is no digit, so a plain number is converted in this
        // same pass and needs no call to ScanInteger.
        if (seen == 1) {
            const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            digitsValue = digitsValue > (UINT64_MAX - digit) / 10 ? UINT64_MAX : digitsValue * 10 + digit;
        }
    }
    if (seen == 1)
        return SParamValue::MakeUInt(static_cast<std::uint32_t>(digitsValue));
    // The dot is tested before the sign, so -1.5 becomes a float and not a signed integer.
    if (seen & 2)
        return SParamValue::MakeFloat(ScanFloat(text));
    if (!(seen & 4))
        return SParamValue::MakeUInt(ScanInteger(text));
    return SParamValue::MakeInt(static_cast<std::int32_t>(ScanInteger(text)));
}

std::string_view Cut(const char* first, const char* last)
{
    // Only the view is shortened. The scanner has already moved past the whole token, so the
    // dropped bytes are not read as a new one.
    const std::size_t length = static_cast<std::size_t>(last - first);
    return std::string_view(first, length < CDefParser::kMaxTokenBytes ? length : CDefParser::kMaxTokenBytes);
}

// Scans a whole file's text, past a UTF-8 byte-order mark.
// Takes over the arena reference (the root lives in it when it could be made there).
// False when the file is refused for its nesting.
bool ScanWholeText(CDefInputBuffer* buffer, const char* path, std::int32_t depthLimit, CDefNode* root,
                   const CDefParser* includer, CDefArena* arena)
{
    // The parser owns the arena reference from here, so each return gives it back. Its destructor
    // also flushes the blocks still open into root before the caller goes on.
    CDefParser parser(buffer, path, includer, arena);
    const char* text = buffer->GetText();
    const std::uint64_t size = buffer->GetSize();
    if (!text || size > kMaxTextBytes)
        return true;
    std::int64_t offset = 0;
    if (size >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        offset = 3;
    // The result of Scan is not used: after a syntax fault the tree keeps what was read and this
    // still returns true. Only a refusal gives false.
    parser.Scan(offset, static_cast<std::int64_t>(size) - offset, depthLimit, root);
    return !parser.IsRefused();
}

} // namespace

// outerDepth adds up the open blocks of the including files: an include met three blocks deep in
// the top file starts at 3, so spreading a tree over files does not raise the nesting limit. The
// path argument is preferred for the key because the buffer's own copy may be cut.
CDefParser::CDefParser(CDefInputBuffer* buffer, const char* path, const CDefParser* includer, CDefArena* arena)
    : buffer(buffer), includer(includer), includeDepth(includer ? includer->includeDepth + 1 : 0),
      outerDepth(includer ? includer->outerDepth + includer->depth : 0), fileKey(IncludeKey(path ? path : buffer->GetPath())), arena(arena)
{
}

CDefParser::~CDefParser()
{
    // Blocks left open by an early stop receive their items here. This must come before Seal
    // because TakeParsed may still allocate from the arena. Blocks living in the arena hold their
    // own references, so it outlasts the Release below while they exist.
    while (!frames.empty())
        FlushTop();
    if (arena) {
        arena->Seal();
        arena->Release();
    }
}

namespace {

// The first eight bytes of text, zero filled; whole words are read when
// eight bytes are readable from its start (before readableEnd).
std::uint64_t NamePrefix(std::string_view text, const char* readableEnd)
{
    std::uint64_t word = 0;
    if (text.size() >= 8 || (kLittleEndian && readableEnd - text.data() >= 8)) {
        // A short name may be read past its own end, though not past readableEnd. The mask then
        // clears the foreign bytes: for a length of 3 it is 2^24 - 1, and for an empty name 0.
        std::memcpy(&word, text.data(), sizeof word);
        if (text.size() < 8)
            word &= (std::uint64_t{1} << (8 * text.size())) - 1;
        return word;
    }
    for (std::size_t at = 0; at < text.size(); ++at)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at])) << (8 * at);
    return word;
}

std::uint64_t HashName(std::string_view text, std::uint64_t prefix)
{
    constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;
    std::uint64_t hash = ((text.size() * 0x9E3779B97F4A7C15ull) ^ prefix) * kMix;
    for (std::size_t at = 8; at < text.size(); at += 8) {
        std::uint64_t word = 0;
        const std::size_t take = text.size() - at < 8 ? text.size() - at : 8;
        std::memcpy(&word, text.data() + at, take);
        hash = (hash ^ word) * kMix;
    }
    // Multiplication carries differences only upward, while slots are taken from the low bits, so
    // the high half is folded down.
    return hash ^ (hash >> 32);
}

} // namespace

void CDefParser::GrowNames()
{
    // The size stays a power of two, so hash & (size - 1) is a valid slot. Entries are placed anew
    // because the wider mask changes where they belong; the stored hash spares reading the names
    // again.
    const std::size_t size = names.empty() ? 256 : names.size() * 2;
    std::vector<SNameSlot, CContainerAllocator<SNameSlot>> grown(size, SNameSlot{nullptr, 0, 0});
    for (const SNameSlot& entry : names) {
        if (!entry.name)
            continue;
        std::size_t slot = entry.hash & (size - 1);
        while (grown[slot].name)
            slot = (slot + 1) & (size - 1);
        grown[slot] = entry;
    }
    names.swap(grown);
}

SOwnedString* CDefParser::MakeName(std::string_view text, CDefArena* into)
{
    // The table hands one pointer to many parameters, which suits only names in the arena. Without
    // one, each caller gets a copy of its own.
    if (!into)
        return SOwnedString::Create(text, nullptr);
    // Keeps the table at most half full, so the probe below always reaches an empty slot. With 128
    // names in 256 slots, the next call doubles it to 512.
    if ((nameCount + 1) * 2 > names.size())
        GrowNames();
    const std::uint64_t prefix = NamePrefix(text, end);
    const std::uint64_t hash = HashName(text, prefix);
    const std::size_t mask = names.size() - 1;
    std::size_t slot = hash & mask;
    for (; names[slot].name; slot = (slot + 1) & mask) {
        const SNameSlot& entry = names[slot];
        // Up to eight bytes the prefix holds the entire name, so equal prefixes and lengths settle
        // the match; longer names still need their text compared.
        if (entry.hash == hash && entry.prefix == prefix &&
            (text.size() <= 8 ? entry.name->length == text.size() : DefinitionBlock::NameEqual(entry.name->View(), text)))
            return entry.name;
    }
    SOwnedString* name = SOwnedString::Create(text, into);
    // A copy that did not land in the arena stays out of the table, since a second parameter must
    // not share it.
    if (name && name->inArena) {
        names[slot] = SNameSlot{name, prefix, hash};
        ++nameCount;
    }
    return name;
}

void CDefParser::PushFrame(CDefNode* node)
{
    // A block from an earlier parse, as ExpandNode passes, lives in another arena or on the heap.
    // It does not keep this parser's arena alive, so its names and strings must not be placed
    // there.
    CDefArena* own = arena && node->GetArena() == arena ? arena : nullptr;
    frames.push_back(SFrame{node, own, static_cast<std::uint32_t>(params.size()),
                            static_cast<std::uint32_t>(named.size()), static_cast<std::uint32_t>(unnamed.size())});
}

void CDefParser::FlushTop()
{
    // Copied because pop_back destroys the original. The top frame owns the tails of the three
    // stacks, so frames must be flushed innermost first: with 5 entries and a mark of 3, the last
    // 2 go to this block and the 3 of the outer blocks remain.
    const SFrame frame = frames.back();
    frames.pop_back();
    frame.node->TakeParsed(params.data() + frame.paramMark, params.size() - frame.paramMark,
                           named.data() + frame.namedMark, named.size() - frame.namedMark,
                           unnamed.data() + frame.unnamedMark, unnamed.size() - frame.unnamedMark);
    params.resize(frame.paramMark);
    named.resize(frame.namedMark);
    unnamed.resize(frame.unnamedMark);
}

// Both sides of the cycle check pass through here, so paths that differ only in outer blanks, or
// in what NormalisePath evens out, compare equal.
std::string CDefParser::IncludeKey(std::string_view path)
{
    std::size_t first = 0;
    std::size_t last = path.size();
    while (first < last && (path[first] == ' ' || path[first] == '\t'))
        ++first;
    while (last > first && (path[last - 1] == ' ' || path[last - 1] == '\t'))
        --last;
    return NormalisePath(std::string(path.substr(first, last - first)));
}

// Relaxed order is enough because the flag guards no other data.
void SetSyntaxFaultReports(bool enabled) { reportFaults.store(enabled, std::memory_order_relaxed); }

std::uint64_t CDefParser::LineOf(const char* at) const
{
    const char* text = buffer->GetText();
    // Counted from the start of the buffer and not of the scanned span, so a fault found while
    // expanding one block still gives the line in the file.
    std::uint64_t line = 1;
    for (const char* p = text; p < at; ++p)
        line += *p == '\n';
    return line;
}

void CDefParser::Report(const char* what, const char* at) const
{
    if (!reportFaults.load(std::memory_order_relaxed))
        return;
    std::fprintf(stderr, "Definition file \"%s\": %s at line %llu\n", buffer->GetPath(), what,
                 static_cast<unsigned long long>(LineOf(at)));
}

void CDefParser::ReadKey()
{
    const char* first = pos;
    pos = TokenEnd(first, end);
    key = Cut(first, pos);
}

std::string_view CDefParser::ReadValue(bool& quoted)
{
    const char* p = pos;
    const char* const last = end;
    quoted = *p == '"';
    if (!quoted) {
        pos = TokenEnd(p, last);
        return Cut(p, pos);
    }

    // Quoted: up to the closing quote or the line end, which is consumed. The
    // writer's escapes \", \\, \n and \r are undone; other backslashes stay.
    ++p;
    const char* first = p;
    while (p < last && !(ClassOf(*p) & kQuotedStop))
        ++p;
    if (p >= last || *p != '\\') {
        // Without a backslash the result is a view straight into the text. At the end of the text
        // there is no quote to step over.
        pos = p < last ? p + 1 : p;
        return Cut(first, p);
    }
    std::size_t length = static_cast<std::size_t>(p - first);
    if (length > kMaxTokenBytes)
        length = kMaxTokenBytes;
    // The buffer is reused, so the returned view lasts only until the next value with an escape;
    // AddParam has turned it into a parameter by then.
    std::memcpy(valueBuffer, first, length);
    while (p < last && *p != '"' && !(ClassOf(*p) & kLineEnd)) {
        char c = *p++;
        // c already holds the backslash. In \t the default case keeps it and leaves p on the t,
        // which the next round copies, so both bytes stay. The text ab\"c comes out as ab"c.
        if (c == '\\' && p < last) {
            switch (*p) {
            case '"':
            case '\\': c = *p++; break;
            case 'n':
                c = '\n';
                ++p;
                break;
            case 'r':
                c = '\r';
                ++p;
                break;
            default: break;
            }
        }
        // Bytes over the cap are dropped, but the loop runs on so that pos still ends up behind
        // the closing quote.
        if (length < kMaxTokenBytes)
            valueBuffer[length++] = c;
    }
    pos = p < last ? p + 1 : p;
    return std::string_view(valueBuffer, length);
}

bool CDefParser::AddParam()
{
    if (!WithinLimit(depth))
        return true;
    // A key serves one value: in *a 1 2 the 2 has no key left and stops the scan.
    if (!pending) {
        Report("value without a key", pos);
        return false;
    }
    bool quoted = false;
    const std::string_view text = ReadValue(quoted);
    // The name and the value must suit the block that will take them, so the arena comes from its
    // frame and not from the parser.
    CDefArena* const into = frames.back().arena;
    SOwnedString* name = MakeName(key, into);
    pending = false;
    if (!name) {
        Report("out of memory", pos);
        return false;
    }
    params.emplace_back(name, TypeValue(text, quoted, into));
    return true;
}

bool CDefParser::OpenBlock()
{
    // Tested before depth is raised, so kMaxNestingDepth levels are allowed and the next one is
    // refused, counted across the including files.
    if (outerDepth + depth >= kMaxNestingDepth) {
        // Reported here, where the line is known; the includers only stop.
        char what[64];
        std::snprintf(what, sizeof what, "blocks nested deeper than %d; the file is refused",
                      static_cast<int>(kMaxNestingDepth));
        Report(what, pos - 1);
        // Marks the whole chain, so each includer's ScanWholeText returns false as well and
        // Include prints no second message.
        for (const CDefParser* scan = this; scan; scan = scan->includer)
            scan->refused = true;
        return false;
    }
    if (WithinLimit(depth)) {
        CDefNode* block = CDefNode::Create(arena, current);
        if (!block) {
            Report("out of memory", pos);
            return false;
        }
        // Offsets count from the start of the buffer. In *a {b} the brace is byte 3, so the span
        // starts at 4; CloseBlock sets the length to 5 - 4 = 1.
        block->SetTextSpan(static_cast<std::int32_t>(pos - start), 0);
        if (pending) {
            pending = false;
            // Block names are mostly distinct; sharing them only fills the table.
            SOwnedString* name = SOwnedString::Create(key, frames.back().arena);
            if (!name) {
                block->Release();
                Report("out of memory", pos);
                return false;
            }
            // A repeated name is read like any block, then dropped when its parent closes.
            named.emplace_back(name, block);
        } else {
            unnamed.push_back(block);
        }
        current = block;
        // Comes after the block was put on its parent's list, so the new marks lie past that
        // entry. The other way round, the block would be flushed into itself as its own child.
        PushFrame(block);
    }
    // Skipped blocks are counted too, so that closing braces below the depth limit still find
    // their match.
    ++depth;
    return true;
}

bool CDefParser::CloseBlock()
{
    const std::int32_t before = depth;
    // Completeness depends on the depth before the brace and the span on the depth after it. A
    // block whose contents lay just past the limit therefore gets its span but stays incomplete,
    // ready for ExpandNode.
    if (WithinLimit(before) && current)
        current->SetComplete(true);
    if (before > 0)
        --depth;
    if (WithinLimit(depth) && current) {
        const char* brace = pos - 1;
        current->SetTextSpan(current->GetTextOffset(), static_cast<std::int32_t>(brace - start) - current->GetTextOffset());
        // The scanned block's own frame stays, since later text may still add to it. The block
        // flushed here remains alive for the next line because its entry still waits on the
        // parent's part of the stack.
        if (before > 0 && frames.size() > 1)
            FlushTop();
        current = current->GetParent();
    }
    // Testing before catches a surplus brace even when the scanned block has a parent, as it can
    // under ExpandNode; current alone would not be null there.
    if (!current || before == 0) {
        Report("unmatched '}'", pos - 1);
        return false;
    }
    return true;
}

bool CDefParser::IsIncluding(const std::string& path) const
{
    // Only files still being read are on this chain, so including one file twice in a row is
    // allowed, while A including B including A is a cycle.
    for (const CDefParser* scan = this; scan; scan = scan->includer)
        if (scan->fileKey == path)
            return true;
    return false;
}

bool CDefParser::Include()
{
    const char* at = pos - 1;
    // Spans are offsets into a single buffer and included blocks come from another one, so the
    // text kept by a partial parse could not expand them.
    if (depthLimit >= 0) {
        Report("include in a partial parse", at);
        return false;
    }
    const char* first = pos;
    while (pos < end && *pos != '\r' && *pos != '\n' && *pos != '\0' && !AtComment(pos))
        ++pos;
    const std::string path(Cut(first, pos));

    const std::string includeKey = IncludeKey(path);
    if (IsIncluding(includeKey)) {
        Report("include cycle", at);
        return false;
    }
    if (includeDepth + 1 > kMaxIncludeDepth) {
        Report("includes nested too deeply", at);
        return false;
    }

    CDefInputBuffer* loaded = new (std::nothrow) CDefInputBuffer();
    CDefNodeRef included;
    // True does not mean free of faults: an included file with a syntax fault still delivers what
    // was read before it. A refusal was already reported where it happened, hence the test below.
    if (!included.ParseLoaded(loaded, loaded && loaded->Load(path.c_str(), false), path.c_str(), -1, this)) {
        if (!refused)
            Report("include not found", at);
        return false;
    }
    // What this block has read so far comes first.
    FlushTop();
    // The flush makes position count, as the first of a name wins: with a = 1 before the include,
    // a = 2 and b = 3 inside it and b = 4 after it, the block ends with a = 1 and b = 3. The fresh
    // frame collects what follows.
    PushFrame(current);
    current->MergeFrom(*included.GetNode());
    // The included root goes with this reference; its blocks now live here.
    current->AdoptChildrenOf(*included.GetNode());
    return true;
}

bool CDefParser::Scan(std::int64_t offset, std::int64_t length, std::int32_t limit, CDefNode* block)
{
    pending = false;
    depth = 0;
    depthLimit = limit < 0 ? -1 : limit;
    current = block;
    const char* text = buffer->GetText();
    // The range is tested by subtraction because offset + length might overflow; offset is known
    // not to exceed size by then.
    const std::uint64_t size = buffer->GetSize();
    if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > size ||
        static_cast<std::uint64_t>(length) > size - static_cast<std::uint64_t>(offset))
        return false;
    start = text;
    pos = text + offset;
    end = pos + length;
    // Items left from a scan that stopped early go to their blocks before a new one begins.
    while (!frames.empty())
        FlushTop();
    // A parser made by ScanDefTokens arrives without an arena, so one is created here for the
    // length to be scanned; the destructor releases it.
    if (!arena)
        arena = CDefArena::Create(static_cast<std::uint64_t>(length));
    PushFrame(block);
    block->SetTextSpan(static_cast<std::int32_t>(offset), static_cast<std::int32_t>(length));
    block->SetComplete(true);

    while (pos < end) {
        const char* p = pos;
        // Zero bytes count as blanks, so they are skipped and do not end the scan.
        while (p < end && (ClassOf(*p) & kBlank))
            ++p;
        if (p >= end) {
            pos = p;
            break;
        }
        const char c = *p++;
        if (c == '/' && p < end && *p == '/') {
            while (p < end && !(ClassOf(*p) & kLineEnd))
                ++p;
            pos = p;
            continue;
        }
        pos = p;
        bool ok = true;
        switch (c) {
        case '*':
            // A second key before any value or block simply replaces the first, since pending is
            // only a flag and key holds one name.
            if (WithinLimit(depth)) {
                ReadKey();
                pending = true;
            }
            break;
        case '@':
            ok = Include();
            break;
        case '{':
            ok = OpenBlock();
            break;
        case '}':
            ok = CloseBlock();
            break;
        default:
            if (WithinLimit(depth)) {
                // The byte was consumed by the dispatch, but it is the first of the value or its
                // opening quote, so ReadValue needs it back.
                --pos;
                ok = AddParam();
            }
            break;
        }
        if (!ok)
            return false;
    }
    // Counts only blocks opened in this scan, wherever the scanned block itself sits in its tree.
    if (depth != 0) {
        Report("unclosed block at the end", end);
        return false;
    }
    return true;
}

CDefNode* ParseDefNode(CDefInputBuffer* buffer, std::int32_t depthLimit)
{
    if (!buffer)
        return nullptr;
    CDefArena* arena = CDefArena::Create(buffer->GetSize());
    CDefNode* root = CDefNode::Create(arena, nullptr);
    // The parser inside ScanWholeText is gone when it returns, so everything has been flushed and
    // Clear catches all of it. The arena is released here only without a root, because otherwise
    // the scan takes over the reference.
    if (root && !ScanWholeText(buffer, nullptr, depthLimit, root, nullptr, arena))
        root->Clear(); // nothing of a refused file is kept
    else if (!root && arena)
        arena->Release();
    return root;
}

bool ScanDefTokens(CDefInputBuffer* buffer, std::int64_t offset, std::int64_t length, std::int32_t depthLimit,
                   CDefNode* block)
{
    if (!buffer || !block || !buffer->GetText())
        return false;
    CDefParser parser(buffer, nullptr, nullptr);
    return parser.Scan(offset, length, depthLimit, block);
}

bool CDefNodeRef::ParseLoaded(CDefInputBuffer* loaded, bool filled, const char* path, std::int32_t depthLimit,
                              const CDefParser* includerScan)
{
    Release();
    if (!loaded)
        return false;
    // From here each way out either releases loaded or, after a partial parse, stores it in
    // buffer, so the caller never has to.
    if (!filled) {
        loaded->Release();
        return false;
    }
    if (loaded->GetSize() > kMaxTextBytes) {
        if (reportFaults.load(std::memory_order_relaxed))
            std::fprintf(stderr, "Definition file \"%s\": too large to parse\n", loaded->GetPath());
        loaded->Release();
        return false;
    }
    CDefArena* arena = CDefArena::Create(loaded->GetSize());
    CDefNode* root = CDefNode::Create(arena, nullptr);
    if (!root) {
        if (arena)
            arena->Release();
        loaded->Release();
        return false;
    }
    if (!ScanWholeText(loaded, path, depthLimit, root, includerScan, arena)) {
        root->Release();
        loaded->Release();
        return false;
    }
    node = root;
    // A full parse needs the text no longer, so borrowed memory only has to last through the call.
    // With a limit the reference moves into buffer, where ExpandNode looks for it.
    if (depthLimit < 0)
        loaded->Release();
    else
        buffer = loaded;
    return true;
}

bool CDefNodeRef::LoadDefFile(const char* path, std::int32_t depthLimit, bool diskOnly)
{
    // If the allocation fails, the && skips the load and ParseLoaded gets null, which it answers
    // with false.
    CDefInputBuffer* loaded = new (std::nothrow) CDefInputBuffer();
    return ParseLoaded(loaded, loaded && loaded->Load(path, diskOnly), path, depthLimit, nullptr);
}

bool CDefNodeRef::LoadDefFromStream(const char* path, IFile* file, std::int32_t depthLimit)
{
    CDefInputBuffer* loaded = new (std::nothrow) CDefInputBuffer();
    return ParseLoaded(loaded, loaded && loaded->ReadFrom(path, file), path, depthLimit, nullptr);
}

bool CDefNodeRef::LoadDefFromMemory(const char* path, const char* data, std::uint64_t size, std::int32_t depthLimit)
{
    CDefInputBuffer* loaded = new (std::nothrow) CDefInputBuffer();
    // Only a partial parse keeps the text, so only then is it copied.
    const bool filled =
        loaded && (depthLimit < 0 ? loaded->BorrowText(path, data, size) : loaded->SetText(path, data, size));
    return ParseLoaded(loaded, filled, path, depthLimit, nullptr);
}

bool CDefNodeRef::ExpandNode(std::int32_t depthLimit)
{
    if (!node || !buffer)
        return false;
    // The span must survive this call, as the next line reads it to find the block's text. A
    // reference from a full parse holds no buffer and has already returned false.
    node->Clear();
    return ScanDefTokens(buffer, node->GetTextOffset(), node->GetTextLength(), depthLimit, node);
}

} // namespace DefinitionBlock
