// makeseed: writes one fuzz seed from what the content tools made, so that a
// fuzz target starts from valid files in the shape its input takes.
//   makeseed <output> <part>...
// Parts are appended in order:
//   --byte N            one byte (the switch byte most targets read first)
//   --file PATH         a whole file
//   --head PATH N       the first N bytes of a file (all of it when shorter)
//   --resource PATH I   the I-th compiled resource of a file, header and data
//   --data PATH I       only the data of that resource
//   --chunks PATH       every resource's data as a u16 length and its bytes
//   --crc               the CRC-32 of everything after the first byte, as a save file ends
//   --record NAME       a fresh network record as the game writes it: profile,
//                       entity, playerblock, owner, header or input
//   --packet NAME       a framed packet as the game sends it: plain, reliable,
//                       compressed, input or hello
//   --connection END    the datagrams one end of a live link writes while it
//                       talks to the other: server, client, or wrap (a server
//                       whose sequences cross 2^32)
//   --codec NAME        a coded body of fuzz/CodecFixtures.h: snapshot-full,
//                       snapshot-delta, snapshot-unknownbase; input-one and
//                       input-many after their u8 length
//   --repeat N TEXT     TEXT N times over, "\n" in it a line end: deeply
//                       nested definition text without a file of megabytes

#include "core/StringUtils.h"
#include "core/files/Resource.h"
#include "fuzz/CodecFixtures.h"
#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "game/world/SnapshotRecords.h"
#include "net/NetConnection.h"
#include "net/Packet.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Returns 1 so that main can print and leave in one statement. Main opens the output only after
// the last part, so an error up to then leaves an older output file as it was.
int Error(const std::string& message)
{
    std::fprintf(stderr, "makeseed: %s\n", message.c_str());
    return 1;
}

// Base 0 lets the text choose its own base: "16", "0x10" and "020" all give 16. The limit itself
// is allowed, and value is written only on success.
bool ParseNumber(const char* text, std::uint64_t limit, std::uint64_t& value)
{
    // strtoull sets errno on overflow but never clears it, so an old error would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 0);
    // end == text means that no digits were found, as with an empty text, and *end catches a tail
    // as in "12x". The minus sign needs its own test because strtoull accepts "-1" and wraps it to
    // the largest value.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || parsed > limit)
        return false;
    value = parsed;
    return true;
}

// Replaces whatever bytes held. An empty file is a success with no bytes.
bool ReadFile(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// R brings its size as kSize and its layout in Write. The buffer starts uninitialised and goes
// into the seed whole, so Write has to fill every byte of it.
template <class R>
void AppendRecord(Bytes& seed, const R& record)
{
    unsigned char bytes[R::kSize];
    record.Write(bytes);
    seed.insert(seed.end(), bytes, bytes + R::kSize);
}

// Each record is default-constructed and written by its own type, so a seed follows a changed
// layout once the tool is rebuilt. An unknown name leaves the seed alone.
bool AppendNamedRecord(Bytes& seed, const std::string& name)
{
    if (name == "profile")
        AppendRecord(seed, SProfileData());
    else if (name == "entity")
        AppendRecord(seed, SNetEntityState());
    else if (name == "playerblock")
        AppendRecord(seed, SNetPlayerBlock());
    else if (name == "owner")
        AppendRecord(seed, SNetOwnerEntry());
    else if (name == "header")
        AppendRecord(seed, SSnapshotHeader());
    else if (name == "input")
        AppendRecord(seed, SPlayerInput());
    else
        return false;
    return true;
}

// The prefix picks the fixture function and the rest is passed on: "snapshot-delta" asks
// SnapshotBody for "delta". An empty body counts as a failure.
bool AppendCodecBody(Bytes& seed, const std::string& name)
{
    const std::string snapshot = "snapshot-";
    const std::string input = "input-";
    if (name.rfind(snapshot, 0) == 0) {
        const std::vector<std::uint8_t> body = CodecFixtures::SnapshotBody(name.c_str() + snapshot.size());
        seed.insert(seed.end(), body.begin(), body.end());
        return !body.empty();
    }
    if (name.rfind(input, 0) == 0) {
        const std::vector<std::uint8_t> body = CodecFixtures::InputBody(name.c_str() + input.size());
        // The length goes in front as one byte, so 255 is the longest body it can describe. The
        // test comes before the first push_back, so a refused body leaves no lone length in the
        // seed.
        if (body.empty() || body.size() > 255)
            return false;
        seed.push_back(static_cast<unsigned char>(body.size()));
        seed.insert(seed.end(), body.begin(), body.end());
        return true;
    }
    return false;
}

// The message only points at the payload, so the payload must live until the writer has taken the
// message. The temporaries in the "plain" case do, since they last to the end of the whole
// expression. Message id and fragment fields keep their defaults for the caller to set.
SPacketMessage SeedMessage(ENetMessage kind, const Bytes& payload, std::uint8_t classBits = 0)
{
    SPacketMessage message;
    message.wireId = GetWireId(kind);
    message.classBits = classBits;
    message.payload = payload.data();
    message.length = static_cast<std::uint16_t>(payload.size());
    return message;
}

// "hello" is written directly as a control packet; the other names collect messages in a body that
// the sender then frames. False covers an unknown name, a message the writer refused and a packet
// that could not be framed, and in each case the seed is unchanged.
bool AppendNamedPacket(Bytes& seed, const std::string& name)
{
    Bytes packet(kMaxDatagramBytes);
    std::size_t size = 0;
    if (name == "hello") {
        size = WriteControlPacket(kControlLocalHello, nullptr, 0, packet.data(), packet.size());
    } else {
        // Runs of six equal bytes with values 0 to 6: bytes 0 to 5 are 0, bytes 6 to 11 are 1, and
        // byte 42 is 0 again. Such repetition gives a compressor something to shrink.
        Bytes snapshot(600);
        for (std::size_t i = 0; i < snapshot.size(); ++i)
            snapshot[i] = static_cast<unsigned char>((i / 6) % 7);
        const Bytes command = {3, 0, 'g', 'o'};
        const Bytes input(12, 0x40);
        // The messages are gathered here before framing, so this buffer has the size of a decoded
        // body and not of a datagram.
        Bytes body(kMaxDecodedBody);
        CPacketWriter writer(body.data(), body.size());
        SPacketMessage reliable = SeedMessage(ENetMessage::LOGIC_COMMAND, command, kMessageReliable);
        reliable.messageId = 17;
        const Bytes piece(snapshot.begin(), snapshot.begin() + 90);
        // One fragment of a group of two. Its partner is not in the packet, so this packet alone
        // cannot complete group 4.
        SPacketMessage fragment = SeedMessage(ENetMessage::SERVER_SNAPSHOT, piece, kMessageReliable | kMessageFragment);
        fragment.messageId = 18;
        fragment.fragmentGroup = 4;
        fragment.fragmentIndex = 1;
        fragment.fragmentCount = 2;
        // The && chains stop at the first message the writer refuses, and added then rejects the
        // whole packet instead of framing it with a message short.
        bool added = true;
        if (name == "plain")
            added = writer.Add(SeedMessage(ENetMessage::REWARD_GOLD, {1, 0, 0, 0})) &&
                    writer.Add(SeedMessage(ENetMessage::HIDE_CHALLENGE_WINDOWS, {}));
        else if (name == "reliable")
            added = writer.Add(reliable) && writer.Add(fragment);
        else if (name == "compressed")
            added = writer.Add(SeedMessage(ENetMessage::SERVER_SNAPSHOT, snapshot)) && writer.Add(reliable);
        else if (name == "input")
            added = writer.Add(SeedMessage(ENetMessage::CLIENT_INPUT, input)) && writer.Add(reliable);
        else
            return false;
        CPacketSender sender;
        SGamePacketHeader header;
        header.sequence = 41;
        header.ack = 40;
        header.ackBits = 0xFFu;
        if (!added || !sender.Init())
            return false;
        size = sender.FrameGame(header, writer.GetData(), writer.GetSize(), packet.data(), packet.size());
    }
    if (size == 0)
        return false;
    // The buffer has the size of the largest datagram; only the bytes really written go into the
    // seed.
    seed.insert(seed.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(size));
    return true;
}

// Two ends over a perfect link for a few steps; what the named end wrote, one
// datagram after the other.
bool AppendConnection(Bytes& seed, const std::string& end)
{
    // Checked before anything is built, because the tests below take every name other than
    // "client" for a server.
    if (end != "server" && end != "client" && end != "wrap")
        return false;
    const bool serverWrites = end != "client";
    SConnectionSetup writerSetup;
    // The direction is that of the datagrams an end receives, so a writing server gets ToServer.
    // The peer must get the opposite one.
    writerSetup.towards = serverWrites ? ENetDirection::ToServer : ENetDirection::ToClient;
    // Four short of 2^32: an end that numbers its packets one by one uses up 0xFFFFFFFC to
    // 0xFFFFFFFF and crosses with its fifth.
    writerSetup.firstSequence = end == "wrap" ? 0xFFFFFFFCu : 1;
    SConnectionSetup peerSetup;
    peerSetup.towards = serverWrites ? ENetDirection::ToClient : ENetDirection::ToServer;
    CNetConnection writer;
    CNetConnection peer;
    if (!writer.Init(writerSetup) || !peer.Init(peerSetup))
        return false;
    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    Bytes big(3000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>((i / 5) % 11);
    Bytes packet(kMaxDatagramBytes);
    // A made-up clock passed to both ends, so the exchange does not depend on how fast the machine
    // runs.
    std::int64_t nowNs = 0;
    for (int step = 0; step < 6; ++step) {
        // The step number comes first, so the commands of different steps can be told apart in the
        // seed.
        const Bytes command = {static_cast<unsigned char>(step), 0, 'g', 'o'};
        writer.QueueReliable(logic, command.data(), command.size());
        peer.QueueReliable(logic, command.data(), command.size());
        if (serverWrites) {
            writer.QueueChannel2(GetWireId(ENetMessage::LOGIC_COMMAND_2), command.data(), command.size());
            // Steps 0, 2 and 4 queue the 3000 bytes, so packets with and without new snapshot data
            // both occur.
            if (step % 2 == 0)
                writer.QueueUnreliable(GetWireId(ENetMessage::SERVER_SNAPSHOT), big.data(), big.size());
        } else {
            const Bytes input(12, static_cast<unsigned char>(step));
            writer.QueueUnreliable(GetWireId(ENetMessage::CLIENT_INPUT), input.data(), input.size());
        }
        // A size of 0 means there is nothing more to send now. At most four datagrams leave per
        // step, and whatever is still queued waits for a later step.
        for (int i = 0; i < 4; ++i) {
            const std::size_t size = writer.BuildPacket(nowNs, packet.data(), packet.size());
            if (size == 0)
                break;
            // The datagrams are joined with no length between them. Each one is also delivered, so
            // that the peer's answer reflects it.
            seed.insert(seed.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(size));
            peer.ReceiveDatagram(nowNs, packet.data(), size);
        }
        // The peer's answer goes back to the writer but not into the seed, which holds one
        // direction only.
        if (const std::size_t size = peer.BuildPacket(nowNs, packet.data(), packet.size()))
            writer.ReceiveDatagram(nowNs, packet.data(), size);
        // 30 ms in nanoseconds, so the six steps run at 0, 30, 60, 90, 120 and 150 ms.
        nowNs += 30 * 1000000LL;
    }
    return true;
}

// dataSize leaves out the header: the data starts at offset + kResourceHeaderBytes and the next
// resource follows right after it.
struct SSpan {
    std::size_t offset = 0; // of the header
    std::size_t dataSize = 0;
};

// The resources of a compiled file, one after the other; false when one runs past the end.
bool ListResources(const Bytes& file, std::vector<SSpan>& spans)
{
    // An empty file is a valid chain of no resources. Each round moves on by at least a header, so
    // the loop also ends when resources have no data.
    for (std::size_t at = 0; at < file.size();) {
        if (file.size() - at < kResourceHeaderBytes)
            return false;
        // The data size is a little-endian 32-bit number at byte 12 of the header. The test above
        // makes sure that the header is there to read.
        const std::size_t dataSize = ReadLittleEndian32(file.data() + at + 12);
        // Compared with what is left, not by adding to the position, so a huge size cannot
        // overflow. The header test has already ensured that the subtraction does not go below
        // zero.
        if (dataSize > file.size() - at - kResourceHeaderBytes)
            return false;
        spans.push_back({at, dataSize});
        at += kResourceHeaderBytes + dataSize;
    }
    return true;
}

} // namespace

// Builds the seed in memory from left to right and writes it at the end. Each part takes its
// values with ++i, so the loop's own step lands on the next part name.
int main(int argc, char** argv)
{
    if (argc < 3)
        return Error("usage: makeseed <output> <part>... (parts are listed in fuzz/seeds/MakeSeed.cpp)");
    Bytes seed;
    for (int i = 2; i < argc; ++i) {
        const std::string part = argv[i];
        // A new part needs an entry here, its number of values below and a branch of its own.
        // Without a branch that ends in continue, its first value is read as a file path.
        static const char* const kParts[] = {"--byte", "--file", "--head", "--resource", "--data", "--chunks", "--crc", "--record", "--packet", "--connection", "--codec", "--repeat"};
        if (std::find(std::begin(kParts), std::end(kParts), part) == std::end(kParts))
            return Error("unknown part " + part);
        // Two values is the fallback, which --head, --resource, --data and --repeat use.
        const int values = part == "--crc" ? 0 : (part == "--byte" || part == "--file" || part == "--chunks" || part == "--record" || part == "--packet" || part == "--connection" || part == "--codec") ? 1 : 2;
        // For "makeseed out --byte", argc is 3 and i is 2, so 2 + 1 reaches argc and the missing
        // value is reported. After this test the ++i reads below stay inside argv.
        if (i + values >= argc)
            return Error(part + " needs " + std::to_string(values) + " value(s)");
        std::uint64_t number = 0;
        if (part == "--repeat") {
            if (!ParseNumber(argv[++i], 1u << 20, number))
                return Error("--repeat needs a count up to 2^20");
            std::string text = argv[++i];
            // The two characters backslash and n become one line end, and the search resumes just
            // after it. A count of 0 appends nothing, yet the text must still be given.
            for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
                text.replace(at, 2, "\n");
            for (std::uint64_t n = 0; n < number; ++n)
                seed.insert(seed.end(), text.begin(), text.end());
            continue;
        }
        if (part == "--byte") {
            if (!ParseNumber(argv[++i], 255, number))
                return Error("--byte needs 0 to 255");
            seed.push_back(static_cast<unsigned char>(number));
            continue;
        }
        if (part == "--record") {
            const std::string name = argv[++i];
            if (!AppendNamedRecord(seed, name))
                return Error("unknown record " + name);
            continue;
        }
        if (part == "--packet") {
            const std::string name = argv[++i];
            if (!AppendNamedPacket(seed, name))
                return Error("unknown packet " + name);
            continue;
        }
        if (part == "--connection") {
            const std::string name = argv[++i];
            if (!AppendConnection(seed, name))
                return Error("unknown connection end " + name);
            continue;
        }
        if (part == "--codec") {
            const std::string name = argv[++i];
            if (!AppendCodecBody(seed, name))
                return Error("unknown codec body " + name);
            continue;
        }
        if (part == "--crc") {
            // Covers only what has been appended so far, so --crc belongs after the parts it
            // protects. After --byte 2 and a file of 10 bytes it sums those 10, and the seed grows
            // from 11 to 15 bytes. With nothing after the first byte it sums zero bytes.
            const std::size_t from = seed.empty() ? 0 : 1;
            unsigned char crc[4];
            WriteLittleEndian32(crc, Crc32(seed.data() + from, seed.size() - from, kCrc32Start));
            seed.insert(seed.end(), crc, crc + 4);
            continue;
        }
        // The parts that remain all take a path as their first value.
        const std::string path = argv[++i];
        Bytes file;
        if (!ReadFile(path, file))
            return Error("cannot read " + path);
        if (values == 2 && !ParseNumber(argv[++i], 0xFFFFFFFFu, number))
            return Error(part + " needs a number after the path");
        std::vector<SSpan> spans;
        // These three need the whole file to be a valid chain, even when only one resource is
        // wanted; --file and --head take any bytes.
        const bool compiled = part == "--resource" || part == "--data" || part == "--chunks";
        if (compiled && !ListResources(file, spans))
            return Error(path + " is not a chain of compiled resources");
        if (part == "--file") {
            seed.insert(seed.end(), file.begin(), file.end());
        } else if (part == "--head") {
            // The minimum is taken in 64 bits before the cast, so a number beyond the file's size
            // simply means the whole file.
            seed.insert(seed.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(number, file.size())));
        } else if (part == "--resource" || part == "--data") {
            // Resources count from 0, so a file with three takes 0 to 2, and an empty file has
            // none to give.
            if (number >= spans.size())
                return Error(path + " has no resource " + std::to_string(number));
            const SSpan& span = spans[number];
            // Both parts end at the same byte; --data only starts later, behind the header.
            const std::size_t from = span.offset + (part == "--data" ? kResourceHeaderBytes : 0);
            const std::size_t to = span.offset + kResourceHeaderBytes + span.dataSize;
            seed.insert(seed.end(), file.begin() + static_cast<std::ptrdiff_t>(from),
                        file.begin() + static_cast<std::ptrdiff_t>(to));
        } else if (part == "--chunks") {
            for (const SSpan& span : spans) {
                // The length is 16 bits wide: 65536 would be cut to 0 and its bytes then read as
                // further chunks. A resource without data is kept as a length of 0.
                if (span.dataSize > 0xFFFF)
                    return Error(path + " has a resource too large for a chunk");
                unsigned char length[2];
                WriteLittleEndian16(length, static_cast<std::uint16_t>(span.dataSize));
                seed.insert(seed.end(), length, length + 2);
                const auto start = file.begin() + static_cast<std::ptrdiff_t>(span.offset + kResourceHeaderBytes);
                seed.insert(seed.end(), start, start + static_cast<std::ptrdiff_t>(span.dataSize));
            }
        }
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    // Closed before the test because buffered bytes may reach the disk only now, and a failure
    // such as a full disk then shows in the stream's state.
    out.close();
    if (!out)
        return Error(std::string("cannot write ") + argv[1]);
    return 0;
}
