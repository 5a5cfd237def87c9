/*
 * Reads a saved scan as a stream of JSON text and turns it into sink calls, one entry at a time.
 * TParser pulls the text through a fixed buffer, checks the header, skips unknown values with a
 * stack of its own, and walks the folder tree with a depth counter. Every fault becomes a
 * TSavedScanError that carries the byte offset where it was found. This includes running out of
 * memory and a sink that refuses an entry. ReadSavedScan builds one parser per call, runs it, and
 * returns how far the parse got, which after a full parse is the text's whole length.
 */
#include "scan/SavedScanReader.h"

#include "base/TextEncoding.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace korvane {

// Puts the offset ahead of the reason: offset 17 with "an empty name" gives "byte 17: an empty
// name".
std::string TSavedScanError::Message() const {
    return "byte " + std::to_string(FOffset) + ": " + FReason;
}

namespace {

// The size of the one buffer that each piece of input is read into; the text itself is never held
// whole.
constexpr std::size_t kBufferSize = 64 * 1024;
// A key longer than this is not stored, and its value is skipped; every key the parser knows is
// shorter.
constexpr std::size_t kKeyMaxBytes = 32;
// Caps the major and minor version numbers; ReadWhole stops a longer run of digits before it can
// overflow.
constexpr std::uint64_t kMaxVersion = 10000;

// Only the four whitespace bytes JSON allows between tokens count as space.
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

class TParser {
public:
    TParser(ISavedScanInput& input, ISavedScanSink& sink) : FInput(input), FSink(sink) {}

    // Only std::bad_alloc is turned into a TSavedScanError here, at the offset reached so far; a
    // TSavedScanError thrown by the input or the parser passes through unchanged.
    void Run() {
        try {
            RunUnguarded();
        } catch (const std::bad_alloc&) {
            Fail(kSavedScanOutOfMemoryText);
        }
    }

    // FConsumed counts the bytes of earlier buffers, so this is the absolute position of the next
    // byte in the text.
    std::uint64_t Offset() const { return FConsumed + FPosition; }

private:
    // The text must have the shape [major, minor, metadata, tree], with only whitespace after the
    // closing bracket.
    void RunUnguarded() {
        SkipSpace();
        Expect('[', "a saved scan starts with [");
        SkipSpace();
        // Taken before reading, so a wrong version is reported at its first digit, not after it.
        const auto versionOffset = Offset();
        const auto major = ReadWhole(kMaxVersion, "the major version");
        if (major != 1) {
            throw TSavedScanError(versionOffset, "the file is of format version " +
                                                     std::to_string(major) +
                                                     "; only version 1 is known");
        }
        ExpectSeparator();
        // Any minor version up to kMaxVersion is accepted and then dropped, and the metadata value
        // is skipped whatever its shape.
        static_cast<void>(ReadWhole(kMaxVersion, "the minor version"));
        ExpectSeparator();
        SkipValue();
        ExpectSeparator();
        ReadTree();
        SkipSpace();
        Expect(']', "expected ] after the tree");
        SkipSpace();
        // Requiring the end here is what makes the returned Offset the length of the whole text.
        if (Peek() != kEnd) {
            Fail("text follows the end of the saved scan");
        }
    }

    static constexpr int kEnd = -1;

    [[noreturn]] void Fail(std::string reason) const { throw TSavedScanError(Offset(), reason); }

    // Refills only once the buffer is used up; at the end it returns kEnd, which no byte value can
    // equal because bytes are read as unsigned char.
    int Peek() {
        if (FPosition == FEnd && !Refill()) {
            return kEnd;
        }
        return static_cast<unsigned char>(FBuffer[FPosition]);
    }

    // The next byte; the text may not end here.
    int Take() {
        const int c = Peek();
        if (c == kEnd) {
            Fail("the text ends before the saved scan does (the file is cut short)");
        }
        ++FPosition;
        return c;
    }

    // Once Read has returned 0, FAtEnd stays set and Input is never asked again.
    bool Refill() {
        if (FAtEnd) {
            return false;
        }
        // FEnd is added before it is replaced, so Offset stays continuous across pieces. With a
        // 100-byte text read in one piece, the next Peek finds FPosition at 100, adds 100 to
        // FConsumed and gets 0 from Read, so Offset is 100.
        FConsumed += FEnd;
        FPosition = 0;
        FEnd = FInput.Read(FBuffer.data(), FBuffer.size());
        FAtEnd = FEnd == 0;
        return !FAtEnd;
    }

    void SkipSpace() {
        while (IsSpace(Peek())) {
            ++FPosition;
        }
    }

    // At the end of the text, Take reports the file as cut short instead of giving the specific
    // reason, so a truncated file always gets the same message.
    void Expect(char wanted, const char* reason) {
        if (Peek() == kEnd) {
            Take();
        }
        if (Peek() != static_cast<unsigned char>(wanted)) {
            Fail(reason);
        }
        ++FPosition;
    }

    void ExpectSeparator() {
        SkipSpace();
        Expect(',', "expected ,");
        SkipSpace();
    }

    // Compares byte by byte, so "tru" at the end of the text reads as cut short, and "trux" as not
    // JSON.
    void ExpectLiteral(const char* word) {
        for (const char* c = word; *c != '\0'; ++c) {
            if (Take() != static_cast<unsigned char>(*c)) {
                Fail("not JSON: expected a value");
            }
        }
    }

    unsigned HexDigit() {
        const int c = Take();
        if (IsDigit(c)) {
            return static_cast<unsigned>(c - '0');
        }
        if (c >= 'a' && c <= 'f') {
            return static_cast<unsigned>(c - 'a' + 10);
        }
        if (c >= 'A' && c <= 'F') {
            return static_cast<unsigned>(c - 'A' + 10);
        }
        Fail("not JSON: a \\u escape needs four hexadecimal digits");
    }

    // Four hex digits build one 16-bit unit, most significant first; "00e9" gives 0xE9.
    std::uint32_t ReadEscapedUnit() {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            unit = unit * 16 + HexDigit();
        }
        return unit;
    }

    // Decodes a string into `out` (when given) up to `limit` bytes; `overflowed` tells whether
    // more followed. Raw bytes are kept as they are: a name need not be valid text.
    void ReadString(std::string* out, std::size_t limit, bool& overflowed) {
        // The whole string is consumed even after overflowing or when nothing is stored, so
        // parsing resumes right after its closing quote.
        overflowed = false;
        Expect('"', "not JSON: expected a string");
        std::string scratch;
        // With no `out`, the decoded text goes nowhere: Keep is told not to store it, and scratch
        // only gives `text` a referent.
        std::string& text = out != nullptr ? *out : scratch;
        text.clear();
        for (;;) {
            // Plain bytes up to the next quote, escape or end of the buffer go in one piece.
            if (FPosition == FEnd) {
                Take();
                --FPosition;
            }
            std::size_t run = FPosition;
            while (run < FEnd && FBuffer[run] != '"' && FBuffer[run] != '\\' &&
                   static_cast<unsigned char>(FBuffer[run]) >= 0x20) {
                ++run;
            }
            if (run > FPosition) {
                Keep(text, &FBuffer[FPosition], run - FPosition, out != nullptr, limit, overflowed);
                FPosition = run;
                continue;
            }
            const int c = Take();
            if (c == '"') {
                return;
            }
            // What stops a run is a quote, a backslash or a control byte, so anything that is
            // neither a quote nor below 0x20 here is a backslash. Stepping back makes the error
            // point at the control byte itself.
            if (c < 0x20) {
                --FPosition;
                Fail("not JSON: a control character inside a string");
            }
            std::string decoded;
            switch (Take()) {
            case '"':
                decoded = "\"";
                break;
            case '\\':
                decoded = "\\";
                break;
            case '/':
                decoded = "/";
                break;
            case 'b':
                decoded = "\b";
                break;
            case 'f':
                decoded = "\f";
                break;
            case 'n':
                decoded = "\n";
                break;
            case 'r':
                decoded = "\r";
                break;
            case 't':
                decoded = "\t";
                break;
            case 'u':
                decoded = DecodeUnicodeEscape();
                break;
            default:
                Fail("not JSON: an unknown escape in a string");
            }
            Keep(text, decoded.data(), decoded.size(), out != nullptr, limit, overflowed);
        }
    }

    // Once a piece would pass the limit, storing stops for good, so the text holds only whole
    // pieces and may end short of `limit`.
    void Keep(std::string& text, const char* bytes, std::size_t count, bool store,
              std::size_t limit, bool& overflowed) {
        if (!store || overflowed) {
            return;
        }
        if (text.size() + count > limit) {
            overflowed = true;
            return;
        }
        text.append(bytes, count);
    }

    std::string DecodeUnicodeEscape() {
        std::uint32_t unit = ReadEscapedUnit();
        std::string out;
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (Take() != '\\' || Take() != 'u') {
                Fail("a \\u escape holds half a character");
            }
            const auto low = ReadEscapedUnit();
            if (low < 0xDC00 || low >= 0xE000) {
                Fail("a \\u escape holds half a character");
            }
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= 0xDC80 && unit < 0xDD00) {
            // Korvane's own JSON writes a byte that is not part of valid text this way.
            out += static_cast<char>(unit - 0xDC00);
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            Fail("a \\u escape holds half a character");
        } else if (unit == 0) {
            Fail("a name holds a zero character");
        } else {
            AppendUtf8(out, unit);
        }
        return out;
    }

    // A whole number from 0 to `most`, as every figure of the format is.
    std::uint64_t ReadWhole(std::uint64_t most, const std::string& what) {
        SkipSpace();
        const auto start = Offset();
        if (Peek() == '-') {
            throw TSavedScanError(start, what + " is below 0");
        }
        if (!IsDigit(Peek())) {
            if (Peek() == kEnd) {
                Take();
            }
            throw TSavedScanError(start, what + " is not a number");
        }
        std::uint64_t value = 0;
        bool tooLarge = false;
        while (IsDigit(Peek())) {
            const auto digit = static_cast<std::uint64_t>(Take() - '0');
            // Checks before multiplying that the value stays within `most`. With most = 10000,
            // value 1000 and digit 0 give a limit of 1000, so 10000 is kept; a further digit sets
            // tooLarge. The loop still reads every remaining digit, so the error covers the whole
            // number.
            if (value > (most - digit) / 10) {
                tooLarge = true;
            } else {
                value = value * 10 + digit;
            }
        }
        // A fraction or exponent is reported before size, so "1e99" is called not whole rather
        // than too large.
        const int next = Peek();
        if (next == '.' || next == 'e' || next == 'E') {
            throw TSavedScanError(start, what + " is not a whole number");
        }
        if (tooLarge) {
            throw TSavedScanError(start, what + " is larger than " + std::to_string(most));
        }
        return value;
    }

    bool ReadFlag(const char* what) {
        SkipSpace();
        if (Peek() == 't') {
            ExpectLiteral("true");
            return true;
        }
        if (Peek() == 'f') {
            ExpectLiteral("false");
            return false;
        }
        Fail(std::string(what) + " is neither true nor false");
    }

    // Only moves past a number that has valid JSON digits; its value is never computed. At the end
    // of the text, Take reports the file as cut short.
    void SkipNumber() {
        if (Peek() == '-') {
            ++FPosition;
        }
        if (!IsDigit(Peek())) {
            Take();
            Fail("not JSON: a number without digits");
        }
        while (IsDigit(Peek())) {
            ++FPosition;
        }
        if (Peek() == '.') {
            ++FPosition;
            if (!IsDigit(Peek())) {
                Take();
                Fail("not JSON: a number without digits after its point");
            }
            while (IsDigit(Peek())) {
                ++FPosition;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FPosition;
            if (Peek() == '+' || Peek() == '-') {
                ++FPosition;
            }
            if (!IsDigit(Peek())) {
                Take();
                Fail("not JSON: a number without digits in its exponent");
            }
            while (IsDigit(Peek())) {
                ++FPosition;
            }
        }
    }

    // Arrays and objects are handled by SkipValue; this covers strings, literals and numbers, and
    // text that has ended.
    void SkipScalar() {
        bool overflowed = false;
        switch (Peek()) {
        case '"':
            ReadString(nullptr, 0, overflowed);
            break;
        case 't':
            ExpectLiteral("true");
            break;
        case 'f':
            ExpectLiteral("false");
            break;
        case 'n':
            ExpectLiteral("null");
            break;
        case kEnd:
            Take();
            break;
        default:
            if (Peek() == '-' || IsDigit(Peek())) {
                SkipNumber();
            } else {
                Fail("not JSON: expected a value");
            }
        }
    }

    void SkipKey() {
        SkipSpace();
        bool overflowed = false;
        ReadString(nullptr, 0, overflowed);
        SkipSpace();
        Expect(':', "not JSON: expected : after a key");
    }

    // Any value the format does not define, however nested, with a stack of its own.
    void SkipValue() {
        // Each open array or object pushes the byte that closes it, so nesting uses heap memory,
        // not the call stack, and is limited to kSavedMaxDepth levels.
        std::vector<char> closers;
        for (;;) {
            SkipSpace();
            const int c = Peek();
            if (c == '{' || c == '[') {
                ++FPosition;
                // A container that is not empty and is an object needs its first key read before
                // its first value; the outer loop then reads that value.
                if (closers.size() >= kSavedMaxDepth) {
                    Fail("values nested more than " + std::to_string(kSavedMaxDepth) +
                         " levels deep");
                }
                closers.push_back(c == '{' ? '}' : ']');
                SkipSpace();
                if (Peek() != static_cast<unsigned char>(closers.back())) {
                    if (closers.back() == '}') {
                        SkipKey();
                    }
                    continue;
                }
                ++FPosition;
                closers.pop_back();
            } else {
                SkipScalar();
            }
            // After a value, closes as many containers as are ending. A comma goes back to read
            // the next value, skipping the key first inside an object. The skip is done once no
            // container is left open.
            for (;;) {
                if (closers.empty()) {
                    return;
                }
                SkipSpace();
                const int next = Peek();
                if (next == ',') {
                    ++FPosition;
                    if (closers.back() == '}') {
                        SkipKey();
                    }
                    break;
                }
                if (next == static_cast<unsigned char>(closers.back())) {
                    ++FPosition;
                    closers.pop_back();
                    continue;
                }
                if (next == kEnd) {
                    Take();
                }
                Fail(std::string("not JSON: expected , or ") + closers.back());
            }
        }
    }

    // A name must be non-empty and no longer than kSavedNameMaxBytes. Below the root it must also
    // be a single path element, not ".", "..", or anything holding '/'. The root may be any such
    // name, a full path included.
    void ReadName(TSavedEntry& entry, bool isRoot) {
        SkipSpace();
        const auto start = Offset();
        bool overflowed = false;
        ReadString(&entry.Name, kSavedNameMaxBytes, overflowed);
        if (overflowed) {
            throw TSavedScanError(start, "a name longer than " +
                                             std::to_string(kSavedNameMaxBytes) + " bytes");
        }
        const auto& name = entry.Name;
        if (name.empty()) {
            throw TSavedScanError(start, "an empty name");
        }
        if (name.find('\0') != std::string::npos) {
            throw TSavedScanError(start, "a name holds a zero character");
        }
        // Only the first 64 bytes of the name go into the message.
        if (!isRoot && (name == "." || name == ".." || name.find('/') != std::string::npos)) {
            throw TSavedScanError(start, "the name \"" + name.substr(0, 64) +
                                             "\" is not the name of one entry");
        }
    }

    // The object that describes one entry: a file, or a folder at the head of its array.
    void ReadInfo(TSavedEntry& entry, bool isRoot) {
        // Resets the entry, so fields not present in this object keep their defaults. A key that
        // appears twice takes its later value.
        SkipSpace();
        const auto start = Offset();
        Expect('{', "expected the { that describes an entry");
        entry = TSavedEntry{};
        bool named = false;
        SkipSpace();
        if (Peek() == '}') {
            ++FPosition;
            throw TSavedScanError(start, "an entry without a name");
        }
        std::string key;
        for (;;) {
            SkipSpace();
            bool longKey = false;
            ReadString(&key, kKeyMaxBytes, longKey);
            SkipSpace();
            Expect(':', "not JSON: expected : after a key");
            SkipSpace();
            // A key longer than kKeyMaxBytes cannot match a known key, so its value is skipped
            // like any unknown one.
            if (longKey) {
                SkipValue();
            } else if (key == "name") {
                ReadName(entry, isRoot);
                named = true;
            } else if (key == "asize") {
                entry.ApparentSize = static_cast<std::int64_t>(
                    ReadWhole(std::numeric_limits<std::int64_t>::max(), "asize"));
            } else if (key == "dsize") {
                entry.AllocatedSize = static_cast<std::int64_t>(
                    ReadWhole(std::numeric_limits<std::int64_t>::max(), "dsize"));
            } else if (key == "dev") {
                entry.Device = ReadWhole(std::numeric_limits<std::uint64_t>::max(), "dev");
                entry.HasDevice = true;
            } else if (key == "ino") {
                entry.Inode = ReadWhole(std::numeric_limits<std::uint64_t>::max(), "ino");
            } else if (key == "nlink") {
                entry.Links = static_cast<std::uint32_t>(
                    ReadWhole(std::numeric_limits<std::uint32_t>::max(), "nlink"));
                // nlink and hlnkc only ever set HardLinked, never clear it, whichever comes first.
                entry.HardLinked = entry.HardLinked || entry.Links > 1;
            } else if (key == "hlnkc") {
                entry.HardLinked = ReadFlag("hlnkc") || entry.HardLinked;
            } else if (key == "read_error") {
                entry.ReadError = ReadFlag("read_error");
            } else if (key == "notreg") {
                entry.NotRegular = ReadFlag("notreg");
            } else if (key == "excluded") {
                // Older writers wrote true, newer ones the reason ("otherfs", "pattern", ...).
                if (Peek() == '"') {
                    // Any string counts as excluded, whatever the reason it names.
                    bool overflowed = false;
                    ReadString(nullptr, 0, overflowed);
                    entry.Excluded = true;
                } else {
                    entry.Excluded = ReadFlag("excluded");
                }
            } else {
                SkipValue();
            }
            SkipSpace();
            if (Peek() == '}') {
                ++FPosition;
                break;
            }
            Expect(',', "not JSON: expected , or } in an entry");
        }
        if (!named) {
            throw TSavedScanError(start, "an entry without a name");
        }
    }

    // A sink refuses an entry by throwing TSavedScanRefusal; this rethrows it as a TSavedScanError
    // at the current offset, which is just past that entry's object.
    template <typename TCall>
    void Hand(TCall&& call) {
        try {
            call();
        } catch (const TSavedScanRefusal& refusal) {
            Fail(refusal.Reason);
        }
    }

    // The depth is checked before the folder's object is read; depth 0 marks the root, whose name
    // may be a path.
    void OpenFolder(TSavedEntry& entry, std::size_t& depth) {
        if (depth >= kSavedMaxDepth) {
            Fail("folders nested more than " + std::to_string(kSavedMaxDepth) + " levels deep");
        }
        ReadInfo(entry, depth == 0);
        ++depth;
        // Depth is raised before the sink is called, so the ] that closes this folder is always
        // matched by a FolderClosed.
        Hand([&] { FSink.FolderOpened(entry); });
    }

    // The tree: a folder is an array of its own entry and then its items, each a file's object
    // or a folder's array. Kept on a counter, not the call stack, however deep it goes.
    void ReadTree() {
        // One entry is reused for every read, and ReadInfo resets it. For
        // [{"name":"/"},{"name":"a"},[{"name":"d"}]], the sink gets FolderOpened(/), ItemRead(a),
        // FolderOpened(d), FolderClosed, FolderClosed.
        TSavedEntry entry;
        std::size_t depth = 0;
        Expect('[', "expected the [ that starts the scanned folder");
        OpenFolder(entry, depth);
        while (depth > 0) {
            SkipSpace();
            // Each step either closes the current folder or, after a comma, reads one member: a
            // '[' opens a subfolder, anything else must be a file's object.
            const int c = Take();
            if (c == ']') {
                --depth;
                Hand([&] { FSink.FolderClosed(); });
                continue;
            }
            if (c != ',') {
                --FPosition;
                Fail("not JSON: expected , or ] in a folder");
            }
            SkipSpace();
            if (Peek() == '[') {
                ++FPosition;
                OpenFolder(entry, depth);
            } else {
                ReadInfo(entry, false);
                Hand([&] { FSink.ItemRead(entry); });
            }
        }
    }

    ISavedScanInput& FInput;
    ISavedScanSink& FSink;
    // Holds the current piece of input; bytes from FPosition up to FEnd are still unread.
    std::array<char, kBufferSize> FBuffer{};
    std::size_t FPosition = 0;
    std::size_t FEnd = 0;
    std::uint64_t FConsumed = 0;
    // Set once Read has returned 0.
    bool FAtEnd = false;
};

} // namespace

// The parser lives only for this call. The returned offset is the length of the text, since a
// successful Run has consumed it all.
std::uint64_t ReadSavedScan(ISavedScanInput& input, ISavedScanSink& sink) {
    TParser parser(input, sink);
    parser.Run();
    return parser.Offset();
}

} // namespace korvane
